// The CSV of a report: the rows its lines' parts make, the values as plain
// numbers, ISO dates and UTF-8 texts, the quoting, the "+" rule and errors.
#include "writer/csv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "data/fault_env.h"
#include "data/test_util.h"
#include "golden.h"

namespace pay::writer {
namespace {

using test::read_file;
using test::TempDir;

void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// A little stub: a page header and footer (never in the CSV), the
// employee and date as the context, a row of an earning and a deduction,
// the net as a single figure, and the report's total as its own. The pay
// row has a part without items, which makes no row.
const LineDef kPageHead{
    .rows = 1, .items = {{.col = 1, .name = "CONM", .width = 20, .csv = "Name"}}, .csv = {{CsvRole::Summary}}};
const LineDef kPageFoot{
    .rows = 1,
    .end = "\f",
    .items = {{.col = 1, .text = "Page"}, {.col = 6, .width = 2, .fmt = kCount, .shows = Shows::Pages}}};
const LineDef kHeading{.rows = 2,
                       .items = {{.row = 1, .col = 1, .text = "EMPLOYEE"},
                                 {.row = 2, .col = 1, .name = "NM", .width = 20, .csv = "Employee"},
                                 {.row = 2, .col = 22, .name = "DT", .width = 8, .csv = "Date", .date = true}},
                       .csv = {{CsvRole::Context}}};
const LineDef kPayRow{
    .rows = 1,
    .items = {{.col = 1, .text = "REG. PAY", .csv = "Name"},
              {.col = 10, .name = "HRS", .width = 6, .fmt = kAmount.blank_if_zero(), .csv = "Hours"},
              {.col = 17, .name = "AMT", .width = 8, .fmt = kMoney, .csv = "Amount"},
              {.col = 27, .name = "DEDNM", .width = 8, .csv = "Name", .part = 1},
              {.col = 36, .name = "DEDAMT", .width = 8, .fmt = kMoney, .csv = "Amount", .part = 1}},
    .csv = {{CsvRole::Row, "Earning"}, {CsvRole::Row, "Deduction", true}, {CsvRole::Row, "No items"}}};
const LineDef kNet{
    .rows = 1,
    .items = {{.col = 1, .text = "NET"}, {.col = 10, .name = "NET", .width = 9, .fmt = kMoney, .csv = "Net pay"}},
    .csv = {{CsvRole::Figures}}};
const LineDef kTotal{.rows = 1,
                     .items = {{.col = 1, .name = "TOTAL", .width = 9, .fmt = kMoney, .csv = "Total net"},
                               {.col = 11, .name = "COUNT", .width = 3, .fmt = kCount, .csv = "Checks"}},
                     .csv = {{CsvRole::Summary}}};
const ReportDef kStubs{.page_length = 4,
                       .header = &kPageHead,
                       .footer = &kPageFoot,
                       .csv = {"Employee", "Date", "Name", "Hours", "Amount"}};

class Csv : public ::testing::Test {
 protected:
  Place place(std::string device, std::string also = {}, Env* env = nullptr) {
    return Place{.env = env, .dir = dir.path(), .device = [device] { return device; }, .also = [also] { return also; }};
  }
  // Two stubs: the second one's deduction is unused and its figures
  // negative; its name holds a comma and a quote.
  static void print_stubs(Report& r) {
    r.header().set("CONM", "ACME, INC.");
    Line head(kHeading), pay(kPayRow), net(kNet), total(kTotal);
    r.print(head.set("NM", "  JANE DOE").set("DT", " 3/31/26"));
    r.print(pay.set("HRS", 40).set("AMT", 1234.5).set("DEDNM", "LOAN").set("DEDAMT", 50));
    r.print(net.set("NET", 1184.5));
    r.print(head.set("NM", "O'HARA, \"RED\"").set("DT", "12/31/49"));
    pay.clear();
    r.print(pay.set("AMT", -10.005));
    r.print(net.set("NET", -10.01));
    r.print(total.set("TOTAL", 1174.49).set("COUNT", 2));
  }
  TempDir dir;
};

TEST_F(Csv, TheLinesPartsMakeOneRectangleOfRows) {
  Report r(kStubs, place("stubs.csv"));
  print_stubs(r);
  ASSERT_TRUE(r.close().ok());
  // No page header, footer or break, though the text has three pages.
  EXPECT_EQ(read_file(dir.file("stubs.csv")),
            "Row,Employee,Date,Name,Hours,Amount,Value\r\n"
            "Earning,JANE DOE,2026-03-31,REG. PAY,40.00,1234.50,\r\n"
            "Deduction,JANE DOE,2026-03-31,LOAN,,50.00,\r\n"
            "Net pay,JANE DOE,2026-03-31,,,,1184.50\r\n"
            "Earning,\"O'HARA, \"\"RED\"\"\",2049-12-31,REG. PAY,0.00,-10.01,\r\n"
            "Net pay,\"O'HARA, \"\"RED\"\"\",2049-12-31,,,,-10.01\r\n"
            "Total net,,,,,,1174.49\r\n"
            "Checks,,,,,,2\r\n");
  EXPECT_GT(r.pages(), 1);
}

TEST_F(Csv, TheTextBesideItIsTheTextAlone) {
  {
    Report text(kStubs, place("alone.prn"));
    print_stubs(text);
    ASSERT_TRUE(text.close().ok());
  }
  Report both(kStubs, place("both.prn", "+both.csv"));
  print_stubs(both);
  ASSERT_TRUE(both.close().ok());
  EXPECT_EQ(both.also_path(), dir.file("both.csv"));
  EXPECT_EQ(read_file(dir.file("both.prn")), read_file(dir.file("alone.prn")));
  const std::string csv = read_file(dir.file("both.csv"));
  EXPECT_EQ(csv.rfind("Row,Employee,Date,Name,Hours,Amount,Value\r\n", 0), 0u);
  EXPECT_NE(csv.find("\r\nChecks,,,,,,2\r\n"), std::string::npos);
}

TEST_F(Csv, ValuesArePlainNumbersIsoDatesAndTrimmedUtf8Texts) {
  struct Case {
    const char* what;
    Format fmt;
    int width;
    bool date;
    std::variant<double, std::string> value;
    const char* want;
  };
  const Case cases[] = {
      {"money with thousands", kMoney, 6, false, 1234567.891, "1234567.89"},
      {"a negative amount", kMoney.with_dollar(), 10, false, -5.0, "-5.00"},
      {"a negative that rounds to zero", kMoney, 10, false, -0.004, "0.00"},
      {"a blank zero", kMoney.blank_if_zero(), 10, false, 0.0, "0.00"},
      {"a rate", kRate, 5, false, 0.062, "0.0620"},
      {"a count", kCount, 2, false, 12345.0, "12345"},
      {"a number given as text", kMoney, 10, false, std::string(" +12.5 "), "12.50"},
      {"a blank number", kAmount, 10, false, std::string("   "), "0.00"},
      {"a date field", kDate, 8, false, std::string(" 1/07/50"), "1950-01-07"},
      {"a text field's date", kText, 8, true, std::string("02/29/00"), "2000-02-29"},
      {"a blank date", kDate, 8, false, std::string("  /  /  "), ""},
      {"a text that is no date", kText, 8, true, std::string("XX/XX/XX"), "XX/XX/XX"},
      {"a zip", kZip, 10, false, std::string("122071234"), "12207-1234"},
      {"a centred name", kText, 12, false, std::string("   ANN  "), "ANN"},
      {"a text cut as it prints", kText, 4, false, std::string("ABCDEFG"), "ABCD"},
      {"code page 437", kText, 10, false, std::string("CAF\x82 \x9c"), "CAF\xC3\xA9 \xC2\xA3"},
      {"a control byte", kText, 10, false,
       std::string("A\x07"
                   "B"),
       "A B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineDef def{.rows = 1,
                      .items = {{.col = 1, .name = "V", .width = c.width, .fmt = c.fmt, .csv = "V", .date = c.date}},
                      .csv = {{CsvRole::Summary}}};
    Line l(def);
    if (const double* d = std::get_if<double>(&c.value)) {
      l.set("V", *d);
    } else {
      l.set("V", std::get<std::string>(c.value));
    }
    CsvTable t({});
    std::string out;
    t.rows(l, out);
    EXPECT_EQ(out, std::string("V,") + csv_field(c.want) + "\r\n");
  }
}

TEST_F(Csv, AFieldIsQuotedWhenItHoldsACommaAQuoteOrALineEnd) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\n", "\"lf\n\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& [field, want] : cases) EXPECT_EQ(csv_field(field), want) << field;
  EXPECT_TRUE(is_csv_name("/tmp/Figures.CSV"));
  EXPECT_FALSE(is_csv_name("figures.csv.prn"));
}

TEST_F(Csv, AppendingWritesTheHeaderRowOnlyIntoANewOrEmptyFile) {
  const LineDef l{.rows = 1,
                  .items = {{.col = 1, .name = "N", .width = 3, .fmt = kCount, .csv = "N"}},
                  .csv = {{CsvRole::Row, "R"}}};
  const ReportDef def{.csv = {"N"}};
  write_file(dir.file("empty.csv"), "");
  for (const char* name : {"+new.csv", "+empty.csv", "+new.csv", "fresh.csv", "+ fresh.csv"}) {
    Report r(def, place(name));
    r.print(Line(l).set("N", 7));
    ASSERT_TRUE(r.close().ok()) << name;
  }
  const std::string twice = "Row,N,Value\r\nR,7,\r\nR,7,\r\n";
  EXPECT_EQ(read_file(dir.file("new.csv")), twice);
  EXPECT_EQ(read_file(dir.file("empty.csv")), "Row,N,Value\r\nR,7,\r\n");
  EXPECT_EQ(read_file(dir.file("fresh.csv")), twice);
}

TEST_F(Csv, FaultsOfTheTablesAreFound) {
  const LineDef bad[] = {
      {.rows = 1, .items = {{.col = 1, .name = "A", .width = 2, .csv = "A"}}},  // a line not in the CSV
      {.rows = 1, .items = {{.col = 1, .name = "A", .width = 2, .csv = "A", .part = 1}}, .csv = {{}}},
      {.rows = 1, .items = {{.col = 1, .width = 2, .fmt = kCount, .shows = Shows::Pages, .csv = "Page"}}, .csv = {{}}},
      {.rows = 1,
       .items = {{.col = 1, .name = "A", .width = 2, .csv = "A"}, {.col = 5, .name = "B", .width = 2, .csv = "A"}},
       .csv = {{}}},
  };
  for (const LineDef& d : bad) EXPECT_THROW(Line{d}, std::invalid_argument);
  // A column the report does not have.
  const LineDef row{.rows = 1, .items = {{.col = 1, .name = "A", .width = 2, .csv = "Other"}}, .csv = {{}}};
  Report r({.csv = {"A"}}, place("x.csv"));
  EXPECT_THROW(r.print(Line(row)), std::invalid_argument);
}

TEST_F(Csv, TheSecondFilesErrorsAreTheReports) {
  {
    Report r(kStubs, place("device.prn", "no/such/dir/device.csv"));
    EXPECT_FALSE(r.open().ok());
    EXPECT_FALSE(r.close().ok());
  }
  test::FaultEnv env;
  env.before_write = [&env](const std::string& path, uint64_t) {
    if (is_csv_name(path)) env.fail_writes_after(0, ENOSPC);
  };
  Report r(kStubs, place("device.prn", "device.csv", &env));
  print_stubs(r);
  EXPECT_EQ(r.close().err, ENOSPC);
}

}  // namespace
}  // namespace pay::writer
