// The data files of the payroll: their records, field by field, and keys.
// The twelve files of the payroll come first; after them the files of the
// withholding for Forms W-4 from 2020 on, then the legal names and submitter
// of the W-2 e-file and the direct deposit files (a directory without them
// opens and computes as before: they are created empty at start-up).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/field.h"
#include "data/record_file.h"

namespace pay {

// Company record and payroll parameters: one record, record number 1.
struct PrmRec {
  Text<25> CONM;
  Text<30> ADD1;
  Text<15> CITY;
  Text<2> STATE;
  Text<10> ZIP;
  Text<10> EMPIDNO;
  Decimal<5, 3> FUTARATE;
  Long FUTALIMIT;
  Decimal<5, 3> SUTARATE;
  Long SUTALIMIT;
  Decimal<5, 3> FICARATE;
  Long FICALIMIT;
  Decimal<5, 3> MEDICRATE;
  Long MEDILIMIT;
  Short SALPERIOD;
  Text<15> PASWRD;
  Text<1> RESERVED;
};

// Tax names.
struct TxpRec {
  Text<3> TAXTYPE;
  Decimal<7, 2> AMTEXEMP;
  Decimal<7, 2> STDDEDM;
  Decimal<7, 2> STDDEDS;
};

// Tax brackets.
struct TaxRec {
  Text<3> TAXTYPE;
  Text<1> FSTATUS;
  Long LOWLIMIT;
  Long UPRLIMIT;
  Decimal<5, 3> TAXRATE;
};

// Earning and deduction categories.
struct AdjRec {
  Text<8> NM;
  Text<1> DEDUCTADD;
  Text<1> TAXABLE;
};

// Employee cards.
struct MstRec {
  Text<3> CD;
  Text<30> NM;
  Text<30> ADD1;
  Text<15> CITY;
  Text<2> MSTSTATE;
  Text<11> MSTZIP;
  Text<14> MSTPHONE;
  Text<15> DESIGNATION;
  Text<8> JOINDT;
  Text<11> SSNO;
  Text<1> FILESTAT;
  Short TAXEXEMPTS;
  Text<1> MTHHRLY;
  Text<1> EMPCONT;
  Decimal<11, 2> GROSS;
  Decimal<11, 2> GROSS_TODT;
  Text<1> RESIGNED;
  Text<1> SALPERIOD;
};

// Taxes withheld from each employee.
struct MtxRec {
  Text<3> CD;
  Text<3> TAXTYPE;
};

// Standing earnings and deductions of each employee.
struct MadRec {
  Text<3> CD;
  Text<8> ADJNM;
  Decimal<7, 2> ADJAMT;
  Text<1> DEDUCTADD;
};

// Pay checks.
struct TrnRec {
  Text<3> CD;
  Text<8> DT;
  Decimal<5, 2> HRSWRKD;
  Decimal<9, 2> SUTAEXEMPT;
  Decimal<9, 2> FUTAEXEMPT;
  Decimal<9, 2> FICAEXEMPT;
  Decimal<9, 2> MEDIEXEMPT;
  Decimal<11, 2> GROSS;
  Decimal<9, 2> TOTADD;
  Decimal<9, 2> TOTDED;
  Decimal<9, 2> NETAMT;
};

// Pay lines. EMPADJGRP is the group over CD and DT.
struct TadRec {
  Text<3> CD;
  Text<8> DT;
  Text<1> DEDUCTADD;
  Text<8> ADJNM;
  Decimal<9, 2> ADJAMT;
  std::string EMPADJGRP() const { return CD.str() + DT.str(); }
  void set_EMPADJGRP(std::string_view v) {
    CD = v.substr(0, std::min<size_t>(3, v.size()));
    DT = v.size() > 3 ? v.substr(3) : std::string_view();
  }
};

// Printer configuration: one record, record number 1.
struct CfgRec {
  Text<1> LASTPNTR;
  Text<20> PNTRA;
  Text<4> PORTA;
  Text<20> PNTRB;
  Text<4> PORTB;
  Text<20> PNTRC;
  Text<4> PORTC;
  Text<20> PNTRD;
  Text<4> PORTD;
};

// Printer definitions: a name and 35 control strings.
struct PrnRec {
  Text<20> ID;
  // HEX_GRP is the group over the 35 control strings.
  Text<40> SETUPX;
  Text<40> FINISHUPX;
  Text<10> PICAX, ELITEX, COND_BEGX, COND_ENDX, DBW_BEGX, DBW_ENDX, SUPER_BEGX, SUPER_ENDX, SUB_BEGX, SUB_ENDX,
      ENH_BEGX, ENH_ENDX, EMP_BEGX, EMP_ENDX, ITA_BEGX, ITA_ENDX, UTLX, NLQX, HSDX, UND_BEGX, UND_ENDX, CHR1X, CHR2X,
      CHR3X, CHR4X, USR1_BEGX, USR1_ENDX, USR2_BEGX, USR2_ENDX, USR3_BEGX, USR3_ENDX, USR4_BEGX, USR4_ENDX;
  std::string HEX_GRP() const;
  // Control string number n (1..35) without trailing blanks; empty otherwise.
  std::string control(int n) const;
};

// Port names.
struct PorRec {
  Text<4> NAME;
};

// An employee tax's Form W-4, keyed by employee and tax name. No record is
// the same as NEWFORM "N": a Form W-4 of 2019 or earlier, computed from the
// card's marital status and exemptions.
struct Mw4Rec {
  Text<3> CD;
  Text<3> TAXTYPE;
  Text<1> NEWFORM;       // "Y" 2020 or later, "N" 2019 or earlier
  Text<1> FSTATUS;       // S single or married filing separately, M jointly, H head of household
  Text<1> STEP2;         // "Y": the Step 2 box (multiple jobs) is checked
  Decimal<9, 2> STEP3;   // credits for dependents, yearly
  Decimal<9, 2> OTHINC;  // 4a other income, yearly
  Decimal<9, 2> DEDUCT;  // 4b deductions, yearly
  Decimal<7, 2> EXTRA;   // 4c extra withholding per pay period
};

// The withholding method of a tax name, and its Worksheet 1A line 1g
// amounts. No record is METHOD "A".
struct TxmRec {
  Text<3> TAXTYPE;
  Text<1> METHOD;         // "A" allowances, "P" annual percentage (W-4 2020+)
  Decimal<9, 2> LINE1GM;  // line 1g, married filing jointly, yearly
  Decimal<9, 2> LINE1GO;  // line 1g, the other statuses, yearly
};

// A row of an annual percentage method table: tax name, filing status
// (S, M, H), the Step 2 variant (N standard, Y checkbox), yearly wages over
// OVER and not over NOTOVER (0: no top) withhold TENTATIVE plus PERCENT of
// the wages over OVER.
struct TpcRec {
  Text<3> TAXTYPE;
  Text<1> FSTATUS;
  Text<1> STEP2;
  Long OVER;
  Long NOTOVER;
  Decimal<9, 2> TENTATIVE;
  Decimal<6, 3> PERCENT;
};

// The employee's legal name and address as the W-2 e-file carries them, keyed
// by employee code. No record: taken from the card (its name's last word is
// the last name, the rest first and middle) until the operator stores one.
struct LgnRec {
  Text<3> CD;
  Text<15> FIRST;
  Text<15> MIDDLE;
  Text<20> LAST;
  Text<4> SUFFIX;     // JR, SR, III ...
  Text<22> LOCATION;  // suite, apartment, attention line
  Text<22> DELIVERY;  // street or post office box
  Text<22> CITY;
  Text<2> STATE;
  Text<5> ZIP;
  Text<4> ZIP4;
};

// The submitter of the W-2 e-file: one record, record number 1. The name,
// address and EIN are the company's (PRM).
struct SubRec {
  Text<8> USERID;     // the user ID of the SSA's upload service
  Text<27> CONTACT;   // contact name
  Text<15> PHONE;     // contact phone
  Text<5> PHONEEXT;   // its extension
  Text<40> EMAIL;     // contact e-mail
  Text<1> RESUB;      // "Y": the file replaces one sent before
  Text<6> WFID;       // the wage file identifier of the file it replaces
  Text<1> KINDEMP;    // kind of employer: F, S, T, Y or N
  Text<2> STATECODE;  // the state's two-digit numeric code for the RS record; blank: none
  Text<20> STATEID;   // the employer's state account number
};

// The company's bank for direct deposit: one record, record number 1.
struct BnkRec {
  Text<9> DESTRTN;    // immediate destination: the bank's routing number
  Text<23> DESTNAME;  // the bank's name
  Text<10> ORIGIN;    // immediate origin, as the bank assigns it
  Text<10> COMPID;    // company identification, as the bank assigns it
  Text<16> COMPNAME;  // the company's name as the bank shows it
  Text<9> ODFI;       // the originating bank's routing number
  Text<1> BALANCE;    // "Y": the file carries a balancing debit
  Text<9> BALRTN;     // the company account's routing number, for that debit
  Text<17> BALACCT;   // the company account's number
  Text<1> BALTYPE;    // "C" checking, "S" savings
  Text<1> PRENOTES;   // "Y": a new or changed account is sent as a prenote first
};

// An employee's direct deposit accounts, keyed by employee code. The second
// account (when ACCT2 is not blank) takes AMT2 of each net pay, the first the
// rest. PRENOTE1/2 "Y": a prenote of that account is owed, and the employee
// is paid by paper check until a file has carried it; PNDT is the pay date of
// the file that carried the last prenote, whose checks are paper too.
struct DdaRec {
  Text<3> CD;
  Text<9> RTN1;
  Text<17> ACCT1;
  Text<1> TYPE1;  // "C" checking, "S" savings
  Text<1> PRENOTE1;
  Text<9> RTN2;
  Text<17> ACCT2;
  Text<1> TYPE2;
  Text<1> PRENOTE2;
  Decimal<9, 2> AMT2;
  Text<8> PNDT;
};

// The direct deposit files written, keyed by pay date: a second file for a
// pay date is written only when the operator says so.
struct AchRec {
  Text<8> DT;            // the pay date, as the checks store it
  Text<8> EFFDT;         // the effective entry date
  Text<8> WRITTEN;       // the day the file was written
  Text<1> FILEID;        // its file ID modifier: A, B ... for the files of one day
  Long ENTRIES;          // entries in the file
  Decimal<11, 2> TOTAL;  // its credits
};

// Field descriptions, for the data tool and the layout tests.
struct FieldDesc {
  const char* name;  // "MST:CD"
  enum Type { Text, Decimal, Long, Short, Group } type;
  size_t offset;
  size_t width;
  int digits = 0;
  int decimals = 0;
};

struct FileDesc {
  FileDef def;
  std::vector<FieldDesc> fields;
};

// The files in the order start-up opens them.
const std::vector<FileDesc>& file_catalog();
const FileDesc* find_file(const std::string& name);  // by prefix or file name, any case

// Text of a field's value for dumps: text as stored, numbers in decimal.
std::string field_value(const FieldDesc& f, const uint8_t* rec);

struct PrmFile : RecordFile<PrmRec> {
  PrmFile();
};
struct TxpFile : RecordFile<TxpRec> {
  TxpFile();
  Key TXPKEY{this, 0};
};
struct TaxFile : RecordFile<TaxRec> {
  TaxFile();
  Key KEY{this, 0};
};
struct AdjFile : RecordFile<AdjRec> {
  AdjFile();
  Key KEY{this, 0};
};
struct MstFile : RecordFile<MstRec> {
  MstFile();
  Key KEY{this, 0};
};
struct MtxFile : RecordFile<MtxRec> {
  MtxFile();
  Key MTXKEY{this, 0};
};
struct MadFile : RecordFile<MadRec> {
  MadFile();
  Key MADKEY{this, 0};
};
struct TrnFile : RecordFile<TrnRec> {
  TrnFile();
  Key KEY1{this, 0};
  Key KEY{this, 1};
};
struct TadFile : RecordFile<TadRec> {
  TadFile();
  Key TADKEY{this, 0};
  Key TADKEY1{this, 1};
  Key TADKEY2{this, 2};
  Key TADKEY3{this, 3};
};
struct CfgFile : RecordFile<CfgRec> {
  CfgFile();
};
struct PrnFile : RecordFile<PrnRec> {
  PrnFile();
  Key PNTR_KEY{this, 0};
};
struct PorFile : RecordFile<PorRec> {
  PorFile();
  Key PORT_KEY{this, 0};
};

struct Mw4File : RecordFile<Mw4Rec> {
  Mw4File();
  Key KEY{this, 0};
};
struct TxmFile : RecordFile<TxmRec> {
  TxmFile();
  Key KEY{this, 0};
};
struct TpcFile : RecordFile<TpcRec> {
  TpcFile();
  Key KEY{this, 0};
};
struct LgnFile : RecordFile<LgnRec> {
  LgnFile();
  Key KEY{this, 0};
};
struct SubFile : RecordFile<SubRec> {
  SubFile();
};
struct BnkFile : RecordFile<BnkRec> {
  BnkFile();
};
struct DdaFile : RecordFile<DdaRec> {
  DdaFile();
  Key KEY{this, 0};
};
struct AchFile : RecordFile<AchRec> {
  AchFile();
  Key KEY{this, 0};
};

// All the files of one station.
struct PayFiles {
  PrmFile PRM;
  TxpFile TXP;
  TaxFile TAX;
  AdjFile ADJ;
  MstFile MST;
  MtxFile MTX;
  MadFile MAD;
  TrnFile TRN;
  TadFile TAD;
  CfgFile CFG;
  PrnFile PRN;
  PorFile POR;
  Mw4File MW4;
  TxmFile TXM;
  TpcFile TPC;
  LgnFile LGN;
  SubFile SUB;
  BnkFile BNK;
  DdaFile DDA;
  AchFile ACH;
  // In start-up order.
  std::vector<DataFile*> all();
  void set_options(const FileOptions& o);
};

}  // namespace pay
