// The data files of the payroll: their records, field by field, and keys.
// The twelve files of the payroll come first; after them the files of the
// withholding for Forms W-4 from 2020 on (a directory without them opens and
// computes as before: they are created empty at start-up).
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
  // In start-up order.
  std::vector<DataFile*> all();
  void set_options(const FileOptions& o);
};

}  // namespace pay
