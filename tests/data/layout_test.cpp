// The record layouts, byte for byte, and the field types.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "data/files.h"

namespace pay {
namespace {

struct Expect {
  const char* name;
  size_t offset, width;
};

// Offsets and widths as the files are laid out on disk.
const std::map<std::string, std::pair<size_t, std::vector<Expect>>> kLayouts = {
    {"PRM",
     {138,
      {{"PRM:CONM", 0, 25},
       {"PRM:ADD1", 25, 30},
       {"PRM:CITY", 55, 15},
       {"PRM:STATE", 70, 2},
       {"PRM:ZIP", 72, 10},
       {"PRM:EMPIDNO", 82, 10},
       {"PRM:FUTARATE", 92, 3},
       {"PRM:FUTALIMIT", 95, 4},
       {"PRM:SUTARATE", 99, 3},
       {"PRM:SUTALIMIT", 102, 4},
       {"PRM:FICARATE", 106, 3},
       {"PRM:FICALIMIT", 109, 4},
       {"PRM:MEDICRATE", 113, 3},
       {"PRM:MEDILIMIT", 116, 4},
       {"PRM:SALPERIOD", 120, 2},
       {"PRM:PASWRD", 122, 15},
       {"(reserved)", 137, 1}}}},
    {"TXP", {15, {{"TXP:TAXTYPE", 0, 3}, {"TXP:AMTEXEMP", 3, 4}, {"TXP:STDDEDM", 7, 4}, {"TXP:STDDEDS", 11, 4}}}},
    {"TAX",
     {15,
      {{"TAX:TAXTYPE", 0, 3},
       {"TAX:FSTATUS", 3, 1},
       {"TAX:LOWLIMIT", 4, 4},
       {"TAX:UPRLIMIT", 8, 4},
       {"TAX:TAXRATE", 12, 3}}}},
    {"ADJ", {10, {{"ADJ:NM", 0, 8}, {"ADJ:DEDUCTADD", 8, 1}, {"ADJ:TAXABLE", 9, 1}}}},
    {"MST",
     {158,
      {{"MST:CD", 0, 3},
       {"MST:NM", 3, 30},
       {"MST:ADD1", 33, 30},
       {"MST:CITY", 63, 15},
       {"MST:MSTSTATE", 78, 2},
       {"MST:MSTZIP", 80, 11},
       {"MST:MSTPHONE", 91, 14},
       {"MST:DESIGNATION", 105, 15},
       {"MST:JOINDT", 120, 8},
       {"MST:SSNO", 128, 11},
       {"MST:FILESTAT", 139, 1},
       {"MST:TAXEXEMPTS", 140, 2},
       {"MST:MTHHRLY", 142, 1},
       {"MST:EMPCONT", 143, 1},
       {"MST:GROSS", 144, 6},
       {"MST:GROSS_TODT", 150, 6},
       {"MST:RESIGNED", 156, 1},
       {"MST:SALPERIOD", 157, 1}}}},
    {"MTX", {6, {{"MTX:CD", 0, 3}, {"MTX:TAXTYPE", 3, 3}}}},
    {"MAD", {16, {{"MAD:CD", 0, 3}, {"MAD:ADJNM", 3, 8}, {"MAD:ADJAMT", 11, 4}, {"MAD:DEDUCTADD", 15, 1}}}},
    {"TRN",
     {55,
      {{"TRN:CD", 0, 3},
       {"TRN:DT", 3, 8},
       {"TRN:HRSWRKD", 11, 3},
       {"TRN:SUTAEXEMPT", 14, 5},
       {"TRN:FUTAEXEMPT", 19, 5},
       {"TRN:FICAEXEMPT", 24, 5},
       {"TRN:MEDIEXEMPT", 29, 5},
       {"TRN:GROSS", 34, 6},
       {"TRN:TOTADD", 40, 5},
       {"TRN:TOTDED", 45, 5},
       {"TRN:NETAMT", 50, 5}}}},
    {"TAD",
     {25,
      {{"TAD:EMPADJGRP", 0, 11},
       {"TAD:CD", 0, 3},
       {"TAD:DT", 3, 8},
       {"TAD:DEDUCTADD", 11, 1},
       {"TAD:ADJNM", 12, 8},
       {"TAD:ADJAMT", 20, 5}}}},
    {"CFG",
     {97,
      {{"CFG:LASTPNTR", 0, 1},
       {"CFG:PNTRA", 1, 20},
       {"CFG:PORTA", 21, 4},
       {"CFG:PNTRB", 25, 20},
       {"CFG:PORTB", 45, 4},
       {"CFG:PNTRC", 49, 20},
       {"CFG:PORTC", 69, 4},
       {"CFG:PNTRD", 73, 20},
       {"CFG:PORTD", 93, 4}}}},
    {"POR", {4, {{"POR:NAME", 0, 4}}}},
};

TEST(Layout, EveryFieldAtItsOffsetWithItsWidth) {
  for (const auto& [prefix, want] : kLayouts) {
    const FileDesc* fd = find_file(prefix);
    ASSERT_NE(fd, nullptr) << prefix;
    EXPECT_EQ(fd->def.record_length, want.first) << prefix;
    ASSERT_EQ(fd->fields.size(), want.second.size()) << prefix;
    for (size_t i = 0; i < want.second.size(); ++i) {
      EXPECT_STREQ(fd->fields[i].name, want.second[i].name);
      EXPECT_EQ(fd->fields[i].offset, want.second[i].offset) << want.second[i].name;
      EXPECT_EQ(fd->fields[i].width, want.second[i].width) << want.second[i].name;
    }
  }
}

// Every byte of every file's record belongs to a described field (groups
// aside), so the data tool's dump and check see the whole record: a field
// added to a record and forgotten in the catalog leaves a gap.
TEST(Layout, TheCatalogDescribesEveryByteOfEveryRecord) {
  for (const FileDesc& fd : file_catalog()) {
    std::vector<int> owners(fd.def.record_length, 0);
    for (const FieldDesc& f : fd.fields) {
      if (f.type == FieldDesc::Group) continue;
      ASSERT_LE(f.offset + f.width, owners.size()) << f.name;
      for (size_t b = f.offset; b < f.offset + f.width; ++b) ++owners[b];
    }
    for (size_t b = 0; b < owners.size(); ++b)
      if (owners[b] == 0) ADD_FAILURE() << fd.def.prefix << ": byte " << b << " is in no field";
  }
}

TEST(Layout, PrinterDefinitionHas35ControlStringsInOrder) {
  const FileDesc* fd = find_file("QZMPNTR.DAT");
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->def.record_length, 430u);
  ASSERT_EQ(fd->fields.size(), 37u);  // ID, HEX_GRP and 35 strings
  EXPECT_STREQ(fd->fields[2].name, "PRN:SETUPX");
  EXPECT_EQ(fd->fields[2].offset, 20u);
  EXPECT_EQ(fd->fields[3].offset, 60u);
  EXPECT_STREQ(fd->fields[36].name, "PRN:USR4_ENDX");
  EXPECT_EQ(fd->fields[36].offset, 420u);
  PrnRec p{};
  p.COND_BEGX = "\x1b\x0f";
  p.USR4_ENDX = "X";
  EXPECT_EQ(p.control(5), "\x1b\x0f");  // trailing blanks removed
  EXPECT_EQ(p.control(35), "X");
  p.UND_BEGX = std::string("\x1b-\0", 3);  // ends in a byte 0, which stays
  EXPECT_EQ(p.control(22), std::string("\x1b-\0", 3));
  EXPECT_EQ(p.control(0), "");
  EXPECT_EQ(p.control(36), "");
  EXPECT_EQ(p.HEX_GRP().size(), 410u);
}

TEST(Layout, KeysAsDeclared) {
  struct K {
    const char* file;
    const char* key;
    bool unique, all;
    int parts;
  };
  const K keys[] = {{"TXP", "TXP:TXPKEY", true, false, 1},   {"TAX", "TAX:KEY", true, true, 3},
                    {"ADJ", "ADJ:KEY", true, false, 1},      {"MST", "MST:KEY", false, true, 1},
                    {"MTX", "MTX:MTXKEY", true, false, 2},   {"MAD", "MAD:MADKEY", false, false, 2},
                    {"TRN", "TRN:KEY1", true, true, 2},      {"TRN", "TRN:KEY", true, true, 2},
                    {"TAD", "TAD:TADKEY", false, false, 2},  {"TAD", "TAD:TADKEY1", false, false, 3},
                    {"TAD", "TAD:TADKEY2", false, false, 3}, {"TAD", "TAD:TADKEY3", false, false, 3},
                    {"PRN", "PRN:PNTR_KEY", true, false, 1}, {"POR", "POR:PORT_KEY", true, false, 1}};
  for (const auto& k : keys) {
    const FileDesc* fd = find_file(k.file);
    auto it = std::find_if(fd->def.keys.begin(), fd->def.keys.end(), [&](const KeyDef& d) { return d.name == k.key; });
    ASSERT_NE(it, fd->def.keys.end()) << k.key;
    EXPECT_EQ(it->unique, k.unique) << k.key;
    EXPECT_EQ(it->all_records, k.all) << k.key;
    EXPECT_EQ(int(it->parts.size()), k.parts) << k.key;
  }
  EXPECT_TRUE(find_file("PRM")->def.keys.empty());
  EXPECT_TRUE(find_file("CFG")->def.keys.empty());
}

TEST(Layout, ByteImageOfAnEmployeeCard) {
  MstRec m{};
  m.CD = "abc";
  m.TAXEXEMPTS = 2;
  m.GROSS = 52000.0;
  m.GROSS_TODT = -1.5;
  m.SALPERIOD = "W";
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&m);
  EXPECT_EQ(std::memcmp(b, "abc ", 4), 0);
  EXPECT_EQ(b[140], 2);
  EXPECT_EQ(b[141], 0);
  // 52000.00 in decimal(11,2): eleven digits 00005200000, then the sign C.
  const uint8_t gross[6] = {0x00, 0x00, 0x52, 0x00, 0x00, 0x0C};
  EXPECT_EQ(std::memcmp(b + 144, gross, 6), 0);
  const uint8_t todt[6] = {0x00, 0x00, 0x00, 0x00, 0x15, 0x0D};
  EXPECT_EQ(std::memcmp(b + 150, todt, 6), 0);
  EXPECT_EQ(b[157], 'W');
  // A new record: blank text, zero numbers.
  MstRec blank{};
  const uint8_t* z = reinterpret_cast<const uint8_t*>(&blank);
  EXPECT_EQ(z[0], ' ');
  EXPECT_EQ(z[140], 0);
  EXPECT_EQ(blank.GROSS.value(), 0.0);
  EXPECT_EQ(z[149], 0x0C);
}

TEST(Fields, StoringRoundsDecimalsAndCutsIntegers) {
  struct Case {
    double in;
    double dec2;  // into decimal(9,2)
    int lng;      // into a long
  };
  const Case cases[] = {
      {2166.666666, 2166.67, 2166},
      {1.005, 1.01, 1},
      {2.675, 2.68, 2},
      {-2.675, -2.68, -2},
      {0.004999, 0.0, 0},
      {62.0, 62.0, 62},
      {-0.5, -0.5, 0},
      {999.995, 1000.0, 999},
      {1e12, 9999999.99, 2147483647},
      {-7.9, -7.9, -7},
      // A double a hair below a half stands for the exact half.
      {2.674999999, 2.68, 2},
      {550.00 * 1.45 / 100, 7.98, 7},
  };
  for (const auto& c : cases) {
    Decimal<9, 2> d;
    d = c.in;
    EXPECT_DOUBLE_EQ(d.value(), c.dec2) << c.in;
    Long l;
    l = c.in;
    EXPECT_EQ(l.value(), c.lng) << c.in;
  }
  Decimal<5, 3> rate;
  rate = 6.2;
  EXPECT_EQ(rate.scaled(), 6200);
  rate = 0.0625;  // halves away from zero
  EXPECT_EQ(rate.scaled(), 63);
  Short s;
  s = 40000.0;  // clamped, not wrapped
  EXPECT_EQ(s.value(), 32767);
}

TEST(Fields, TextComparesPaddedWithBlanks) {
  EXPECT_EQ(compare_text("AB", "AB   "), 0);
  EXPECT_LT(compare_text("AB", "ABC"), 0);
  EXPECT_GT(compare_text("B", "ABC"), 0);
  Text<5> t;
  t = "toolongvalue";
  EXPECT_EQ(t.str(), "toolo");
  t = "ab";
  EXPECT_TRUE(t == "ab");
  EXPECT_EQ(t.str(), "ab   ");
  EXPECT_EQ(upper("a\x81z"), "A\x9AZ");
}

TEST(Fields, PackedDecimalReadsAllSignNibbles) {
  const uint8_t plus_f[3] = {0x12, 0x34, 0x5F};
  const uint8_t minus_b[3] = {0x12, 0x34, 0x5B};
  EXPECT_EQ(unpack_decimal(plus_f, 5), 12345);
  EXPECT_EQ(unpack_decimal(minus_b, 5), -12345);
  uint8_t out[3];
  pack_decimal(out, 5, -12345);
  EXPECT_EQ(out[2], 0x5D);
  pack_decimal(out, 5, 1234567);  // clamped to five digits
  EXPECT_EQ(unpack_decimal(out, 5), 99999);
}

}  // namespace
}  // namespace pay
