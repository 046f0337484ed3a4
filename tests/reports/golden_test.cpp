// Stubs, checks, slips and the salary summary of the fixture company against
// checked-in report files. PAY_REGOLD=1 rewrites the expected files; read
// each rewritten file against the layouts before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "company.h"
#include "data/dates.h"
#include "golden.h"
#include "platform/memory_console.h"
#include "reports/mthlyrpt.h"
#include "reports/stubs.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::read_file;

void expect_golden(const std::string& name, const std::string& got) {
  test::expect_golden("tests/reports/golden", name, got);
}

class ReportsGoldenTest : public ::testing::Test {
 protected:
  ReportsGoldenTest() : s(con, dir.path()) {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
  }
  // Writes a report with `body` into a file of its own and returns the bytes.
  std::string written(const writer::ReportDef& def, const std::function<Status(writer::Report&)>& body) {
    writer::Report r(def, writer::Place{.dir = dir.path(), .device = [] { return std::string("out.prn"); }});
    EXPECT_TRUE((body(r)).ok());
    EXPECT_TRUE(r.close().ok());
    return read_file(dir.file("out.prn"));
  }
  std::string stubs(bool dot_matrix, int samples) {
    return written(stub_report(), [&](writer::Report& r) {
      return write_stubs(s, r, "12/18/26", {.dot_matrix = dot_matrix, .samples = samples});
    });
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(ReportsGoldenTest, LaserChecks) {
  const std::string got = stubs(false, 0);
  expect_golden("stubs_laser.prn", got);
  // One form feed per check, none else.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\f'), 3);
}

TEST_F(ReportsGoldenTest, DotMatrixChecksWithAnAlignmentSample) {
  const std::string got = stubs(true, 1);
  expect_golden("stubs_dotmatrix.prn", got);
  // The sample and each check take exactly 42 lines; no form feed.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 4 * 42);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\f'), 0);
  // Every check starts a page of its own, with the page header's lone CR.
  size_t at = 0;
  for (int page = 0; page < 4; ++page) {
    EXPECT_EQ(got.substr(at, 7), "\r\r\n\r\n\r\n") << page;
    for (int n = 0; n < 42; ++n) at = got.find('\n', at) + 1;
  }
  EXPECT_EQ(got.substr(at), "\r");
}

TEST_F(ReportsGoldenTest, LongWordsContinueOnTheNextLineAndANegativeNetIsVoid) {
  test::check(s, "AH", "12/24/26", 0, 7777777.77, {});
  test::check(s, "BS", "12/24/26", 0, 100.00, {{"D", "LOAN", 150.00}});
  const std::string got =
      written(stub_report(), [&](writer::Report& r) { return write_stubs(s, r, "12/24/26", {.dot_matrix = true}); });
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 2 * 42);
  // The words line and the one below it, each 70 columns from column 9.
  const std::string line1 = "Seven Million Seven Hundred Seventy-Seven Thousand Seven Hundred";
  const std::string line2 = "Seventy-Seven and 77/100";
  const std::string words = "\r\n" + std::string(8, ' ') + line1 + std::string(70 - line1.size(), ' ') + "\r\n" +
                            std::string(8, ' ') + line2 + std::string(70 - line2.size(), ' ') + "\r\n";
  EXPECT_NE(got.find(words), std::string::npos);
  // The largest net a check holds still ends at column 78.
  EXPECT_NE(got.find("12/24/26" + std::string(6, ' ') + "$7,777,777.77\r\n"), std::string::npos);
  EXPECT_NE(got.find("-$50.00\r\n"), std::string::npos);
  EXPECT_NE(got.find("\r\n        VOID "), std::string::npos);
}

TEST_F(ReportsGoldenTest, LargeAmountsKeepABlankBetweenTheStubsColumns) {
  // A monthly salary of 12,500.00 with a year of checks before the stub's:
  // years to date in the thousands and the ten thousands, currents above
  // 1,000.00, and the health plan of 200.00 that reached 2,350.00.
  test::employee(s, "EB", "ERIN BIGSALARY", "567-89-0123", "A", 150000.00, "M");
  for (int m = 1; m <= 12; ++m) {
    const bool last = m == 12;
    const std::string dt = last ? "12/18/26" : format_date(26, m, 15);
    test::check(s, "EB", dt.c_str(), 0, 12500.00,
                {{"D", "401K", 1000.00, true},
                 {"D", "HEALTH", m == 6 ? 150.00 : 200.00},
                 {"T", "SO SEC", 775.00},
                 {"T", "MEDI", 181.25},
                 {"T", "FED", last ? 1250.00 : 1000.00},
                 {"T", "NYS", 500.00}});
  }
  const std::string got =
      written(stub_report(), [&](writer::Report& r) { return write_stubs(s, r, "12/18/26", {.dot_matrix = false}); });
  // Its sheet, the last of the pay date's: from the form feed before it.
  const size_t at = got.find("ERIN BIGSALARY");
  ASSERT_NE(at, std::string::npos);
  const std::string stub = got.substr(got.rfind('\f', at) + 1);
  expect_golden("stubs_large.prn", stub);
  EXPECT_EQ(got.find("200.002350.00"), std::string::npos);
  EXPECT_NE(stub.find("HEALTH   200.00  2,350.00\r\n"), std::string::npos);
}

TEST_F(ReportsGoldenTest, PaySlips) {
  const std::string got = written(slip_report(), [&](writer::Report& r) { return write_slips(s, r, "12/18/26"); });
  expect_golden("slips.prn", got);
  // Each slip is a sheet of its own that starts with the page header (an
  // empty line), which never lands inside a slip.
  size_t b = 0;
  int sheets = 0;
  for (size_t f = got.find('\f'); f != std::string::npos; b = f + 1, f = got.find('\f', b), ++sheets) {
    const std::string sheet = got.substr(b, f - b);
    EXPECT_EQ(sheet.rfind("\r\n       MOM AND POP SHOP", 0), 0u) << sheets;
  }
  EXPECT_EQ(sheets, 3);
  EXPECT_EQ(got.substr(b), "\r");
}

TEST_F(ReportsGoldenTest, TheReportsPrintFromTheirFiguresAlone) {
  // Everything read and summed first; then printed with every data file
  // closed, byte for byte as when read and printed in one go.
  SalarySummary summary;
  std::vector<Stub> stubs;
  std::vector<Slip> slips;
  ASSERT_TRUE(build_summary(s, "12/01/26", "12/31/26", &summary).ok());
  ASSERT_TRUE(build_stubs(s, "12/18/26", &stubs).ok());
  ASSERT_TRUE(build_slips(s, "12/18/26", &slips).ok());
  for (DataFile* f : s.all()) f->close();
  expect_golden("summary_dec.prn", written(summary_report(), [&](writer::Report& r) {
                  print_summary(r, summary);
                  return Status();
                }));
  expect_golden("stubs_laser.prn", written(stub_report(), [&](writer::Report& r) {
                  print_stubs(r, stubs, {});
                  return Status();
                }));
  expect_golden("slips.prn", written(slip_report(), [&](writer::Report& r) {
                  print_slips(r, slips);
                  return Status();
                }));
}

TEST_F(ReportsGoldenTest, SalarySummaryOfAMonth) {
  expect_golden("summary_dec.prn", written(summary_report(), [&](writer::Report& r) {
                  return write_summary(s, r, "12/01/26", "12/31/26");
                }));
}

TEST_F(ReportsGoldenTest, SalarySummaryHeadingsGoOntoThePageOfTheirLines) {
  // The first page of 53 lines holds the column headings (5), an entry of 4
  // lines per employee and the totals block (23): with six employees the
  // "Earnings :" heading would be its last line; with four employees and
  // three earning categories, "Deductions :" would.
  struct Case {
    int employees;
    bool third_category;
    const char* heading;
  };
  const Case cases[] = {{6, false, "Earnings     :"}, {4, true, "Deductions  :"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    test::TempDir d;
    MemoryConsole screen;
    Session ss(screen, d.path());
    FileOptions o = ss.PRM.options();
    o.sync = false;
    ss.set_options(o);
    open_data_files(ss);
    test::fixture_company(ss);
    if (c.third_category) test::category(ss, "OVERTIME", "E");
    const char* more[][2] = {{"DA", "DAN ADAMS"}, {"EA", "EVA ALLEN"}, {"FA", "FRED ARNOLD"}};
    for (int i = 0; i < c.employees - 3; ++i) {
      test::employee(ss, more[i][0], more[i][1], "111-22-3333", "H", 10.00, "W");
      test::check(ss, more[i][0], "12/11/26", 40, 400.00, {{"T", "FED", 40.00}});
    }
    writer::Report r(summary_report(), writer::Place{.dir = d.path(), .device = [] { return std::string("s.prn"); }});
    ASSERT_TRUE((write_summary(ss, r, "12/01/26", "12/31/26")).ok());
    ASSERT_TRUE(r.close().ok());
    const std::string got = read_file(d.file("s.prn"));
    if (c.employees == 6) expect_golden("summary_break.prn", got);
    // The heading starts the second page, right under the page header, with
    // the first line it heads.
    const size_t second = got.find('\f');
    ASSERT_NE(second, std::string::npos);
    const size_t at = got.find(c.heading);
    EXPECT_GT(at, second);
    EXPECT_EQ(got.find("to  12/31/26\r\n", second) + 14, at);
    const size_t next = got.find("\r\n", at) + 2;
    EXPECT_EQ(got.compare(next, 4, "    "), 0);  // a category line, not the footer
  }
}

TEST_F(ReportsGoldenTest, SalarySummaryAcrossAYearEndWithManyCategories) {
  // Twelve earning categories: all of them are printed.
  for (int i = 1; i <= 11; ++i) test::category(s, ("EXTRA" + std::to_string(i)).c_str(), "E");
  test::check(s, "BS", " 1/01/27", 0, 1000.00, {{"E", "EXTRA11", 33.00}, {"T", "FED", 120.00}});
  // Only other pay: no entry, but in the totals.
  test::employee(s, "DO", "DORA OTHERPAY", "456-78-9012", "H", 10.00, "W");
  test::check(s, "DO", "12/20/26", 0, 0.00, {{"E", "BONUS", 40.00}});
  const std::string got =
      written(summary_report(), [&](writer::Report& r) { return write_summary(s, r, "12/15/26", " 1/15/27"); });
  expect_golden("summary_year_end.prn", got);
  EXPECT_NE(got.find("\r\n    EXTRA11" + std::string(17, ' ') + "33.00\r\n"), std::string::npos);
  EXPECT_EQ(got.find("DORA"), std::string::npos);
}

}  // namespace
}  // namespace pay
