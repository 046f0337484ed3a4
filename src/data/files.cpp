#include "data/files.h"

#include <cstdio>

namespace pay {

namespace {

template <typename T>
struct TypeOf;
template <size_t N>
struct TypeOf<Text<N>> {
  static constexpr FieldDesc::Type type = FieldDesc::Text;
  static constexpr int digits = 0, decimals = 0;
};
template <int T, int D>
struct TypeOf<Decimal<T, D>> {
  static constexpr FieldDesc::Type type = FieldDesc::Decimal;
  static constexpr int digits = T, decimals = D;
};
template <>
struct TypeOf<Long> {
  static constexpr FieldDesc::Type type = FieldDesc::Long;
  static constexpr int digits = 0, decimals = 0;
};
template <>
struct TypeOf<Short> {
  static constexpr FieldDesc::Type type = FieldDesc::Short;
  static constexpr int digits = 0, decimals = 0;
};

#define FLD(R, P, f)                                                                                      \
  FieldDesc {                                                                                             \
    P ":" #f, TypeOf<decltype(R::f)>::type, offsetof(R, f), sizeof(R::f), TypeOf<decltype(R::f)>::digits, \
        TypeOf<decltype(R::f)>::decimals                                                                  \
  }
#define TXT_PART(R, f) \
  KeyPart { KeyPart::Text, uint16_t(offsetof(R, f)), uint16_t(sizeof(R::f)), 0 }
#define LONG_PART(R, f) \
  KeyPart { KeyPart::Long, uint16_t(offsetof(R, f)), 4, 0 }

std::vector<FileDesc> make_catalog() {
  std::vector<FileDesc> c;
  c.push_back({{"PRM", "PRMPAY.DAT", sizeof(PrmRec), {}},
               {FLD(PrmRec, "PRM", CONM), FLD(PrmRec, "PRM", ADD1), FLD(PrmRec, "PRM", CITY), FLD(PrmRec, "PRM", STATE),
                FLD(PrmRec, "PRM", ZIP), FLD(PrmRec, "PRM", EMPIDNO), FLD(PrmRec, "PRM", FUTARATE),
                FLD(PrmRec, "PRM", FUTALIMIT), FLD(PrmRec, "PRM", SUTARATE), FLD(PrmRec, "PRM", SUTALIMIT),
                FLD(PrmRec, "PRM", FICARATE), FLD(PrmRec, "PRM", FICALIMIT), FLD(PrmRec, "PRM", MEDICRATE),
                FLD(PrmRec, "PRM", MEDILIMIT), FLD(PrmRec, "PRM", SALPERIOD), FLD(PrmRec, "PRM", PASWRD),
                FieldDesc{"(reserved)", FieldDesc::Text, 137, 1}}});
  c.push_back({{"TXP", "TAXPRM.DAT", sizeof(TxpRec), {{"TXP:TXPKEY", {TXT_PART(TxpRec, TAXTYPE)}, true, false}}},
               {FLD(TxpRec, "TXP", TAXTYPE), FLD(TxpRec, "TXP", AMTEXEMP), FLD(TxpRec, "TXP", STDDEDM),
                FLD(TxpRec, "TXP", STDDEDS)}});
  c.push_back(
      {{"TAX",
        "TAXFILE.DAT",
        sizeof(TaxRec),
        {{"TAX:KEY", {TXT_PART(TaxRec, TAXTYPE), TXT_PART(TaxRec, FSTATUS), LONG_PART(TaxRec, LOWLIMIT)}, true, true}}},
       {FLD(TaxRec, "TAX", TAXTYPE), FLD(TaxRec, "TAX", FSTATUS), FLD(TaxRec, "TAX", LOWLIMIT),
        FLD(TaxRec, "TAX", UPRLIMIT), FLD(TaxRec, "TAX", TAXRATE)}});
  c.push_back({{"ADJ", "ADJFILE.DAT", sizeof(AdjRec), {{"ADJ:KEY", {TXT_PART(AdjRec, NM)}, true, false}}},
               {FLD(AdjRec, "ADJ", NM), FLD(AdjRec, "ADJ", DEDUCTADD), FLD(AdjRec, "ADJ", TAXABLE)}});
  c.push_back({{"MST", "MSTEMP.DAT", sizeof(MstRec), {{"MST:KEY", {TXT_PART(MstRec, CD)}, false, true}}},
               {FLD(MstRec, "MST", CD), FLD(MstRec, "MST", NM), FLD(MstRec, "MST", ADD1), FLD(MstRec, "MST", CITY),
                FLD(MstRec, "MST", MSTSTATE), FLD(MstRec, "MST", MSTZIP), FLD(MstRec, "MST", MSTPHONE),
                FLD(MstRec, "MST", DESIGNATION), FLD(MstRec, "MST", JOINDT), FLD(MstRec, "MST", SSNO),
                FLD(MstRec, "MST", FILESTAT), FLD(MstRec, "MST", TAXEXEMPTS), FLD(MstRec, "MST", MTHHRLY),
                FLD(MstRec, "MST", EMPCONT), FLD(MstRec, "MST", GROSS), FLD(MstRec, "MST", GROSS_TODT),
                FLD(MstRec, "MST", RESIGNED), FLD(MstRec, "MST", SALPERIOD)}});
  c.push_back({{"MTX",
                "MSTTAX.DAT",
                sizeof(MtxRec),
                {{"MTX:MTXKEY", {TXT_PART(MtxRec, CD), TXT_PART(MtxRec, TAXTYPE)}, true, false}}},
               {FLD(MtxRec, "MTX", CD), FLD(MtxRec, "MTX", TAXTYPE)}});
  c.push_back(
      {{"MAD",
        "MSTADJ.DAT",
        sizeof(MadRec),
        {{"MAD:MADKEY", {TXT_PART(MadRec, CD), TXT_PART(MadRec, DEDUCTADD)}, false, false}}},
       {FLD(MadRec, "MAD", CD), FLD(MadRec, "MAD", ADJNM), FLD(MadRec, "MAD", ADJAMT), FLD(MadRec, "MAD", DEDUCTADD)}});
  c.push_back({{"TRN",
                "EMPTRN.DAT",
                sizeof(TrnRec),
                {{"TRN:KEY1", {TXT_PART(TrnRec, CD), TXT_PART(TrnRec, DT)}, true, true},
                 {"TRN:KEY", {TXT_PART(TrnRec, DT), TXT_PART(TrnRec, CD)}, true, true}}},
               {FLD(TrnRec, "TRN", CD), FLD(TrnRec, "TRN", DT), FLD(TrnRec, "TRN", HRSWRKD),
                FLD(TrnRec, "TRN", SUTAEXEMPT), FLD(TrnRec, "TRN", FUTAEXEMPT), FLD(TrnRec, "TRN", FICAEXEMPT),
                FLD(TrnRec, "TRN", MEDIEXEMPT), FLD(TrnRec, "TRN", GROSS), FLD(TrnRec, "TRN", TOTADD),
                FLD(TrnRec, "TRN", TOTDED), FLD(TrnRec, "TRN", NETAMT)}});
  const KeyPart grp{KeyPart::Text, 0, 11, 0};
  c.push_back(
      {{"TAD",
        "TRNADJ.DAT",
        sizeof(TadRec),
        {{"TAD:TADKEY", {grp, TXT_PART(TadRec, DEDUCTADD)}, false, false},
         {"TAD:TADKEY1", {TXT_PART(TadRec, DT), TXT_PART(TadRec, CD), TXT_PART(TadRec, DEDUCTADD)}, false, false},
         {"TAD:TADKEY2", {TXT_PART(TadRec, DT), TXT_PART(TadRec, CD), TXT_PART(TadRec, ADJNM)}, false, false},
         {"TAD:TADKEY3", {TXT_PART(TadRec, CD), TXT_PART(TadRec, ADJNM), TXT_PART(TadRec, DT)}, false, false}}},
       {FieldDesc{"TAD:EMPADJGRP", FieldDesc::Group, 0, 11}, FLD(TadRec, "TAD", CD), FLD(TadRec, "TAD", DT),
        FLD(TadRec, "TAD", DEDUCTADD), FLD(TadRec, "TAD", ADJNM), FLD(TadRec, "TAD", ADJAMT)}});
  c.push_back({{"CFG", "QZMCNFG.DAT", sizeof(CfgRec), {}},
               {FLD(CfgRec, "CFG", LASTPNTR), FLD(CfgRec, "CFG", PNTRA), FLD(CfgRec, "CFG", PORTA),
                FLD(CfgRec, "CFG", PNTRB), FLD(CfgRec, "CFG", PORTB), FLD(CfgRec, "CFG", PNTRC),
                FLD(CfgRec, "CFG", PORTC), FLD(CfgRec, "CFG", PNTRD), FLD(CfgRec, "CFG", PORTD)}});
  c.push_back({{"PRN", "QZMPNTR.DAT", sizeof(PrnRec), {{"PRN:PNTR_KEY", {TXT_PART(PrnRec, ID)}, true, false}}},
               {FLD(PrnRec, "PRN", ID),         FieldDesc{"PRN:HEX_GRP", FieldDesc::Group, 20, 410},
                FLD(PrnRec, "PRN", SETUPX),     FLD(PrnRec, "PRN", FINISHUPX),
                FLD(PrnRec, "PRN", PICAX),      FLD(PrnRec, "PRN", ELITEX),
                FLD(PrnRec, "PRN", COND_BEGX),  FLD(PrnRec, "PRN", COND_ENDX),
                FLD(PrnRec, "PRN", DBW_BEGX),   FLD(PrnRec, "PRN", DBW_ENDX),
                FLD(PrnRec, "PRN", SUPER_BEGX), FLD(PrnRec, "PRN", SUPER_ENDX),
                FLD(PrnRec, "PRN", SUB_BEGX),   FLD(PrnRec, "PRN", SUB_ENDX),
                FLD(PrnRec, "PRN", ENH_BEGX),   FLD(PrnRec, "PRN", ENH_ENDX),
                FLD(PrnRec, "PRN", EMP_BEGX),   FLD(PrnRec, "PRN", EMP_ENDX),
                FLD(PrnRec, "PRN", ITA_BEGX),   FLD(PrnRec, "PRN", ITA_ENDX),
                FLD(PrnRec, "PRN", UTLX),       FLD(PrnRec, "PRN", NLQX),
                FLD(PrnRec, "PRN", HSDX),       FLD(PrnRec, "PRN", UND_BEGX),
                FLD(PrnRec, "PRN", UND_ENDX),   FLD(PrnRec, "PRN", CHR1X),
                FLD(PrnRec, "PRN", CHR2X),      FLD(PrnRec, "PRN", CHR3X),
                FLD(PrnRec, "PRN", CHR4X),      FLD(PrnRec, "PRN", USR1_BEGX),
                FLD(PrnRec, "PRN", USR1_ENDX),  FLD(PrnRec, "PRN", USR2_BEGX),
                FLD(PrnRec, "PRN", USR2_ENDX),  FLD(PrnRec, "PRN", USR3_BEGX),
                FLD(PrnRec, "PRN", USR3_ENDX),  FLD(PrnRec, "PRN", USR4_BEGX),
                FLD(PrnRec, "PRN", USR4_ENDX)}});
  c.push_back({{"POR", "QZMPORT.DAT", sizeof(PorRec), {{"POR:PORT_KEY", {TXT_PART(PorRec, NAME)}, true, false}}},
               {FLD(PorRec, "POR", NAME)}});
  c.push_back({{"MW4",
                "EMPW4.DAT",
                sizeof(Mw4Rec),
                {{"MW4:KEY", {TXT_PART(Mw4Rec, CD), TXT_PART(Mw4Rec, TAXTYPE)}, true, false}}},
               {FLD(Mw4Rec, "MW4", CD), FLD(Mw4Rec, "MW4", TAXTYPE), FLD(Mw4Rec, "MW4", NEWFORM),
                FLD(Mw4Rec, "MW4", FSTATUS), FLD(Mw4Rec, "MW4", STEP2), FLD(Mw4Rec, "MW4", STEP3),
                FLD(Mw4Rec, "MW4", OTHINC), FLD(Mw4Rec, "MW4", DEDUCT), FLD(Mw4Rec, "MW4", EXTRA)}});
  c.push_back({{"TXM", "TAXMTH.DAT", sizeof(TxmRec), {{"TXM:KEY", {TXT_PART(TxmRec, TAXTYPE)}, true, false}}},
               {FLD(TxmRec, "TXM", TAXTYPE), FLD(TxmRec, "TXM", METHOD), FLD(TxmRec, "TXM", LINE1GM),
                FLD(TxmRec, "TXM", LINE1GO)}});
  c.push_back(
      {{"TPC",
        "TAXPCT.DAT",
        sizeof(TpcRec),
        {{"TPC:KEY",
          {TXT_PART(TpcRec, TAXTYPE), TXT_PART(TpcRec, FSTATUS), TXT_PART(TpcRec, STEP2), LONG_PART(TpcRec, OVER)},
          true,
          true}}},
       {FLD(TpcRec, "TPC", TAXTYPE), FLD(TpcRec, "TPC", FSTATUS), FLD(TpcRec, "TPC", STEP2), FLD(TpcRec, "TPC", OVER),
        FLD(TpcRec, "TPC", NOTOVER), FLD(TpcRec, "TPC", TENTATIVE), FLD(TpcRec, "TPC", PERCENT)}});
  c.push_back(
      {{"LGN", "EMPNAME.DAT", sizeof(LgnRec), {{"LGN:KEY", {TXT_PART(LgnRec, CD)}, true, false}}},
       {FLD(LgnRec, "LGN", CD), FLD(LgnRec, "LGN", FIRST), FLD(LgnRec, "LGN", MIDDLE), FLD(LgnRec, "LGN", LAST),
        FLD(LgnRec, "LGN", SUFFIX), FLD(LgnRec, "LGN", LOCATION), FLD(LgnRec, "LGN", DELIVERY),
        FLD(LgnRec, "LGN", CITY), FLD(LgnRec, "LGN", STATE), FLD(LgnRec, "LGN", ZIP), FLD(LgnRec, "LGN", ZIP4)}});
  c.push_back(
      {{"SUB", "SUBMIT.DAT", sizeof(SubRec), {}},
       {FLD(SubRec, "SUB", USERID), FLD(SubRec, "SUB", CONTACT), FLD(SubRec, "SUB", PHONE),
        FLD(SubRec, "SUB", PHONEEXT), FLD(SubRec, "SUB", EMAIL), FLD(SubRec, "SUB", RESUB), FLD(SubRec, "SUB", WFID),
        FLD(SubRec, "SUB", KINDEMP), FLD(SubRec, "SUB", STATECODE), FLD(SubRec, "SUB", STATEID)}});
  c.push_back({{"BNK", "BANKSET.DAT", sizeof(BnkRec), {}},
               {FLD(BnkRec, "BNK", DESTRTN), FLD(BnkRec, "BNK", DESTNAME), FLD(BnkRec, "BNK", ORIGIN),
                FLD(BnkRec, "BNK", COMPID), FLD(BnkRec, "BNK", COMPNAME), FLD(BnkRec, "BNK", ODFI),
                FLD(BnkRec, "BNK", BALANCE), FLD(BnkRec, "BNK", BALRTN), FLD(BnkRec, "BNK", BALACCT),
                FLD(BnkRec, "BNK", BALTYPE), FLD(BnkRec, "BNK", PRENOTES)}});
  c.push_back(
      {{"DDA", "EMPBANK.DAT", sizeof(DdaRec), {{"DDA:KEY", {TXT_PART(DdaRec, CD)}, true, false}}},
       {FLD(DdaRec, "DDA", CD), FLD(DdaRec, "DDA", RTN1), FLD(DdaRec, "DDA", ACCT1), FLD(DdaRec, "DDA", TYPE1),
        FLD(DdaRec, "DDA", PRENOTE1), FLD(DdaRec, "DDA", RTN2), FLD(DdaRec, "DDA", ACCT2), FLD(DdaRec, "DDA", TYPE2),
        FLD(DdaRec, "DDA", PRENOTE2), FLD(DdaRec, "DDA", AMT2), FLD(DdaRec, "DDA", PNDT)}});
  c.push_back({{"ACH", "ACHLOG.DAT", sizeof(AchRec), {{"ACH:KEY", {TXT_PART(AchRec, DT)}, true, false}}},
               {FLD(AchRec, "ACH", DT), FLD(AchRec, "ACH", EFFDT), FLD(AchRec, "ACH", WRITTEN),
                FLD(AchRec, "ACH", FILEID), FLD(AchRec, "ACH", ENTRIES), FLD(AchRec, "ACH", TOTAL)}});
  return c;
}

const FileDef& def_of(const char* prefix) { return find_file(prefix)->def; }

}  // namespace

const std::vector<FileDesc>& file_catalog() {
  static const std::vector<FileDesc> catalog = make_catalog();  // immutable
  return catalog;
}

const FileDesc* find_file(const std::string& name) {
  std::string n = upper(name);
  auto slash = n.rfind('/');
  if (slash != std::string::npos) n = n.substr(slash + 1);
  for (const auto& f : file_catalog())
    if (n == f.def.prefix || n == f.def.file_name || n + ".DAT" == f.def.file_name) return &f;
  return nullptr;
}

std::string field_value(const FieldDesc& f, const uint8_t* rec) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case FieldDesc::Text:
    case FieldDesc::Group: return std::string(reinterpret_cast<const char*>(p), f.width);
    case FieldDesc::Long: {
      Long v;
      std::memcpy(v.b.data(), p, 4);
      return std::to_string(v.value());
    }
    case FieldDesc::Short: {
      Short v;
      std::memcpy(v.b.data(), p, 2);
      return std::to_string(v.value());
    }
    case FieldDesc::Decimal: {
      int64_t v = unpack_decimal(p, f.digits);
      std::string digits = std::to_string(v < 0 ? -v : v);
      const size_t d = size_t(f.decimals);
      if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
      std::string out = v < 0 ? "-" : "";
      out.append(digits, 0, digits.size() - d);
      if (d) out.append(".").append(digits, digits.size() - d, d);
      return out;
    }
  }
  return {};
}

std::string PrnRec::HEX_GRP() const { return std::string(reinterpret_cast<const char*>(this) + 20, 410); }

std::string PrnRec::control(int n) const {
  if (n < 1 || n > 35) return {};
  const char* base = reinterpret_cast<const char*>(this) + 20;
  size_t off = n == 1 ? 0 : n == 2 ? 40 : 80 + size_t(n - 3) * 10;
  size_t w = n <= 2 ? 40 : 10;
  // Only the blanks that fill the field go: a control string may end in a
  // byte 0 (ESC W 0), which the printer takes as its argument.
  std::string_view field(base + off, w);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

PrmFile::PrmFile() : RecordFile(def_of("PRM")) {}
TxpFile::TxpFile() : RecordFile(def_of("TXP")) {}
TaxFile::TaxFile() : RecordFile(def_of("TAX")) {}
AdjFile::AdjFile() : RecordFile(def_of("ADJ")) {}
MstFile::MstFile() : RecordFile(def_of("MST")) {}
MtxFile::MtxFile() : RecordFile(def_of("MTX")) {}
MadFile::MadFile() : RecordFile(def_of("MAD")) {}
TrnFile::TrnFile() : RecordFile(def_of("TRN")) {}
TadFile::TadFile() : RecordFile(def_of("TAD")) {}
CfgFile::CfgFile() : RecordFile(def_of("CFG")) {}
PrnFile::PrnFile() : RecordFile(def_of("PRN")) {}
PorFile::PorFile() : RecordFile(def_of("POR")) {}
Mw4File::Mw4File() : RecordFile(def_of("MW4")) {}
TxmFile::TxmFile() : RecordFile(def_of("TXM")) {}
TpcFile::TpcFile() : RecordFile(def_of("TPC")) {}
LgnFile::LgnFile() : RecordFile(def_of("LGN")) {}
SubFile::SubFile() : RecordFile(def_of("SUB")) {}
BnkFile::BnkFile() : RecordFile(def_of("BNK")) {}
DdaFile::DdaFile() : RecordFile(def_of("DDA")) {}
AchFile::AchFile() : RecordFile(def_of("ACH")) {}

std::vector<DataFile*> PayFiles::all() {
  return {&PRM, &TXP, &TAX, &ADJ, &MST, &MTX, &MAD, &TRN, &TAD, &CFG,
          &PRN, &POR, &MW4, &TXM, &TPC, &LGN, &SUB, &BNK, &DDA, &ACH};
}

void PayFiles::set_options(const FileOptions& o) {
  for (auto* f : all()) f->set_options(o);
}

}  // namespace pay
