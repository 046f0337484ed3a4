// The tax tables as text: a file round-trips byte for byte, every kind of
// bad line is refused with its line number and changes nothing, and an
// import replaces the tax names of the file whole.
#include "data/tax_tables_text.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace pay {
namespace {

class TaxTablesTextTest : public ::testing::Test {
 protected:
  TaxTablesTextTest() {
    o.dir = dir.path();
    o.hold_wait = 0;  // a held record is reported at once
    for (DataFile* f : std::vector<DataFile*>{&txp, &tax, &txm, &tpc}) {
      f->set_options(o);
      f->create();
      f->open();
    }
  }
  std::string exported() {
    std::string text;
    Status st = export_tax_tables(files(), &text);
    EXPECT_TRUE(st.ok()) << st.text();
    return text;
  }
  int import(const std::string& text, std::string* why) {
    std::vector<std::string> replaced;
    Status st = import_tax_tables(files(), text, &replaced);
    *why = st.text();
    return st.code();
  }
  TaxTableFiles files() { return {txp, tax, txm, tpc}; }
  test::TempDir dir;
  FileOptions o;
  TxpFile txp;
  TaxFile tax;
  TxmFile txm;
  TpcFile tpc;
};

const char* const kHeading =
    "# Tax tables of the payroll, written by paydata tables export.\n"
    "#   name    TAX EXEMPT STD-SINGLE STD-MARRIED\n"
    "#   method  TAX A|P LINE1G-JOINTLY LINE1G-OTHERS\n"
    "#   bracket TAX S|M LOW UP RATE\n"
    "#   table   TAX S|M|H N|Y OVER NOT-OVER TENTATIVE PERCENT\n"
    "# An upper limit or NOT-OVER of 0 has no top. A: allowances; P: annual\n"
    "# percentage (Forms W-4 from 2020 on); table N standard, Y Step 2 box.\n";

// Lines 8 to 22 of the good file.
const char* const kBody =
    "\n"
    "name FED 4300.00 12400.00 24800.00\n"
    "method FED P 12900.00 8600.00\n"
    "bracket FED M 0 11900 0.000\n"
    "bracket FED M 11900 31650 10.000\n"
    "bracket FED S 0 3800 0.000\n"
    "bracket FED S 3800 0 10.000\n"
    "table FED H N 0 10050 0.00 0.000\n"
    "table FED H N 10050 24150 0.00 10.000\n"
    "table FED M Y 0 12400 0.00 0.000\n"
    "table FED M Y 22275 52525 987.50 12.000\n"
    "table FED S N 522200 0 156235.00 37.000\n"
    "\n"
    "name NYS 1000.00 7500.00 15550.00\n"
    "bracket NYS S 0 0 4.125\n";

TEST_F(TaxTablesTextTest, AGoodFileRoundTripsByteForByte) {
  const std::string good = std::string(kHeading) + kBody;
  std::string why;
  ASSERT_EQ(import(good, &why), 0) << why;
  EXPECT_EQ(exported(), good);
  // Typed by hand: comments, blanks, fewer decimals; read the same.
  const std::string typed =
      "# FED only\n"
      "name   FED 4300 12400 24800.0\n"
      "method FED P 12900 8600\n"
      "table  FED M Y 0 12400 0 0\n";
  ASSERT_EQ(import(typed, &why), 0) << why;
  const std::string after = exported();
  EXPECT_NE(after.find("\nname FED 4300.00 12400.00 24800.00\nmethod FED P 12900.00 8600.00\n"
                       "table FED M Y 0 12400 0.00 0.000\n\nname NYS"),
            std::string::npos)
      << after;  // FED replaced whole, NYS kept
}

TEST_F(TaxTablesTextTest, EachKindOfBadLineIsRefusedWithItsNumberAndChangesNothing) {
  std::string why;
  ASSERT_EQ(import(std::string(kHeading) + kBody, &why), 0) << why;
  const std::string before = exported();
  struct Case {
    const char* line;  // appended as line 23
    const char* reason;
  };
  const Case cases[] = {
      {"bracket XYZ S 0 0 1.000", "unknown tax name XYZ"},
      {"bracket NYS H 0 0 1.000", "unknown status \"H\""},
      {"table NYS Q N 0 0 0.00 1.000", "unknown status \"Q\""},
      {"table NYS S X 0 0 0.00 1.000", "unknown table \"X\""},
      {"method NYS Z 0 0", "unknown method \"Z\""},
      {"bracket NYS M 5000 9000 1.000\nbracket NYS M 8000 0 2.000", "overlaps the line before (up to 9000)"},
      {"bracket NYS M 5000 9000 1.000\nbracket NYS M 1000 2000 2.000", "out of order: 1000 after 5000"},
      {"bracket NYS M 5000 0 1.000\nbracket NYS M 9000 0 2.000", "overlaps the line before, which has no top"},
      {"bracket NYS M 5000 4000 1.000", "upper limit 4000 is not above 5000"},
      {"table NYS S N 0 0 0.00 100.500", "rate 100.500 is over 100"},
      {"bracket NYS M 0 0 100.000", "does not fit"},
      {"name ABC 1,000.00 0 0", "bad number \"1,000.00\""},
      {"name ABC 10.005 0 0", "bad number \"10.005\""},
      {"table NYS S N -5 0 0.00 1.000", "bad number \"-5\""},
      {"name ABC 100000.00 0 0", "bad number \"100000.00\""},
      {"name NYS 0 0 0", "tax name NYS named twice"},
      {"name ABC 0 0", "name takes 4 fields, not 3"},
      {"rate NYS 1", "unknown kind \"rate\""},
      {"name abc 0 0 0", "bad tax name \"abc\""},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(kHeading) + kBody + c.line + "\n";
    why.clear();
    EXPECT_EQ(import(text, &why), kTextRefused) << c.line;
    const int line = std::string(c.line).find('\n') == std::string::npos ? 23 : 24;
    EXPECT_EQ(why.rfind("line " + std::to_string(line) + ": ", 0), 0u) << c.line << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.line << ": " << why;
    EXPECT_EQ(exported(), before) << c.line;
  }
}

// A record held at another station, met by the export's walk of a file: the
// export fails with the file and its error, and hands back no text.
TEST_F(TaxTablesTextTest, AHeldRecordStopsTheExportWithItsError) {
  std::string why;
  ASSERT_EQ(import(std::string(kHeading) + kBody, &why), 0) << why;
  struct Case {
    int file;  // 0 TXP, 1 TAX, 2 TPC
    int skip;  // records before the held one, in key order
    const char* text;
  };
  const Case cases[] = {
      {0, 1, "TXP: RECORD NOT AVAILABLE"},  // the second tax name
      {1, 2, "TAX: RECORD NOT AVAILABLE"},  // the third bracket of FED
      {2, 1, "TPC: RECORD NOT AVAILABLE"},  // the second table row of FED
  };
  for (const Case& c : cases) {
    TxpFile other_txp;
    TaxFile other_tax;
    TpcFile other_tpc;
    DataFile* others[] = {&other_txp, &other_tax, &other_tpc};
    DataFile& other = *others[c.file];
    other.set_options(o);
    other.open();
    ASSERT_EQ(other.error(), 0) << c.text;
    other.set_start(Key{&other, 0});
    for (int i = 0; i < c.skip; ++i) other.next();
    other.hold();
    other.next();
    ASSERT_EQ(other.error(), 0) << c.text << ": " << other.error_text();
    std::string text = "untouched";
    Status st = export_tax_tables(files(), &text);
    EXPECT_EQ(st.code(), kNotAvailable) << c.text;
    EXPECT_EQ(st.text(), c.text);
    EXPECT_EQ(text, "untouched") << c.text;
    other.release();
  }
}

// A bracket or table row of a tax name in the file, held at another station
// (its form open there): the import is refused with its error before any
// tax name is changed, and every table stays whole.
TEST_F(TaxTablesTextTest, AHeldRecordRefusesTheImportBeforeAnyChange) {
  std::string why;
  ASSERT_EQ(import(std::string(kHeading) + kBody, &why), 0) << why;
  const std::string before = exported();
  struct Case {
    int file;  // 0 TAX, 1 TPC
    int skip;  // records before the held one, in key order
    const char* text;
  };
  const Case cases[] = {
      {0, 2, "TAX: RECORD NOT AVAILABLE"},  // the third bracket of FED
      {0, 4, "TAX: RECORD NOT AVAILABLE"},  // the bracket of NYS, the second tax name
      {1, 3, "TPC: RECORD NOT AVAILABLE"},  // the fourth table row of FED
  };
  for (const Case& c : cases) {
    TaxFile other_tax;
    TpcFile other_tpc;
    DataFile* others[] = {&other_tax, &other_tpc};
    DataFile& other = *others[c.file];
    other.set_options(o);
    other.open();
    ASSERT_EQ(other.error(), 0) << c.text;
    other.set_start(Key{&other, 0});
    for (int i = 0; i < c.skip; ++i) other.next();
    other.hold();
    other.next();
    ASSERT_EQ(other.error(), 0) << c.text << ": " << other.error_text();
    EXPECT_EQ(import(std::string(kHeading) + kBody, &why), kNotAvailable) << c.text;
    EXPECT_EQ(why, c.text);
    other.release();
    EXPECT_EQ(exported(), before) << c.text;
  }
}

}  // namespace
}  // namespace pay
