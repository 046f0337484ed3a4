// The tax reports as printed, over the fixture year (tax_fixture.h): each
// compared byte for byte with its checked-in file under
// tests/reports/golden/. PAY_REGOLD=1 rewrites the files; read a rewritten
// file against the report's layout before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "frame/procedures.h"
#include "golden.h"
#include "output/report_file.h"
#include "platform/memory_console.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"
#include "tax_fixture.h"
#include "../data/test_util.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::TaxFixture;
using test::TempDir;

using test::read_file;

void expect_golden(const std::string& name, const std::string& got) {
  test::expect_golden("tests/reports/golden", name, got);
}

class TaxReportsTest : public ::testing::Test {
 protected:
  TaxReportsTest() : s(con, dir.path()), fx(s) {
    fx.fast();
    open_data_files(s);
  }
  // The report written into a file of its own, as the procedure writes it.
  std::string printed(const writer::ReportDef& def, const std::function<Status(writer::Report&)>& print) {
    const std::string name = "report" + std::to_string(++reports_) + ".prn";
    writer::Report rpt(def, writer::Place{.dir = dir.path(), .device = [name] { return name; }});
    Status st = print(rpt);
    EXPECT_TRUE(st.ok()) << st.text();
    EXPECT_TRUE(rpt.close().ok());
    return read_file(dir.file(name));
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
  TaxFixture fx;
  int reports_ = 0;
};

TEST_F(TaxReportsTest, FixtureYear) {
  fx.year();
  struct Case {
    const char* file;
    const writer::ReportDef* def;
    std::function<Status(writer::Report&)> print;
  };
  const Case cases[] = {
      {"941_q3.prn", &REPORT_941, [&](writer::Report& r) { return print_941(s, r, 3); }},
      {"wrs2_q1.prn", &REPORT_WRS2, [&](writer::Report& r) { return print_wrs2(s, r, 1); }},
      {"suta_q1.prn", &REPORT_SUTA, [&](writer::Report& r) { return print_suta(s, r, 1); }},
      {"940.prn", &REPORT_940, [&](writer::Report& r) { return print_940(s, r); }},
      {"w2_w3.prn", &REPORT_W2, [&](writer::Report& r) { return print_w2(s, r); }},
      {"1099_1093.prn", &REPORT_1099, [&](writer::Report& r) { return print_1099(s, r); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    expect_golden(c.file, printed(*c.def, c.print));
  }
  // The quarterly reports leave the quarter's dates for the next report.
  EXPECT_EQ(s.MEM.STDT.str(), " 1/01/26");
  EXPECT_EQ(s.MEM.ENDDT.str(), " 3/31/26");
}

TEST_F(TaxReportsTest, EveryStatementAndSummaryHasASheetOfItsOwn) {
  fx.year();
  fx.card("DEB", "Deb Drake", "C", "678-90-1234");  // a second contractor, without checks
  struct Case {
    const writer::ReportDef* def;
    std::function<Status(writer::Report&)> print;
    const char *statement, *summary;
    size_t statements;
  };
  const Case cases[] = {
      {&REPORT_W2, [&](writer::Report& r) { return print_w2(s, r); }, "(W2) Wage", "(W3) Wage", 4},
      {&REPORT_1099, [&](writer::Report& r) { return print_1099(s, r); }, "1099 -  Wage", "1093 - Wage", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string got = printed(*c.def, c.print);
    std::vector<std::string> sheets;
    size_t b = 0;
    for (size_t f = got.find('\f'); f != std::string::npos; b = f + 1, f = got.find('\f', b)) {
      sheets.push_back(got.substr(b, f - b));
    }
    sheets.push_back(got.substr(b));
    ASSERT_EQ(sheets.size(), c.statements + 1);
    for (size_t i = 0; i < sheets.size(); ++i) {
      const std::string& sheet = sheets[i];
      const char* title = i < c.statements ? c.statement : c.summary;
      // The title on the sheet's first line (after the header's CR), once.
      EXPECT_EQ(sheet.find(title), sheet.find_first_not_of(" \r")) << i;
      EXPECT_EQ(sheet.find(title), sheet.rfind(title)) << i;
      EXPECT_LE(std::count(sheet.begin(), sheet.end(), '\n'), c.def->page_length) << i;
    }
  }
}

TEST_F(TaxReportsTest, The941HoldsAQuarterOfTensOfMillions) {
  // A quarter's wages paid in three monthly checks, no part above a limit,
  // 12 % income tax withheld.
  fx.company();
  fx.card("ABE", "Abe Adams", "E", "123-45-6789");
  auto quarter_of_wages = [&](int q, double each) {
    for (int m = 3 * q - 2; m <= 3 * q; ++m) {
      const std::string dt = TaxFixture::date(m, 15);
      s.TRN.clear();
      s.TRN.CD = "ABE";
      s.TRN.DT = dt;
      s.TRN.GROSS = each;
      s.TRN.NETAMT = each;
      s.TRN.add();
      fx.line("ABE", dt, "T", "FED", round_to(each * 0.12, 2));
    }
    return printed(REPORT_941, [&](writer::Report& r) { return print_941(s, r, q); });
  };
  const std::string got = quarter_of_wages(3, 4992000.00);
  expect_golden("941_large.prn", got);
  EXPECT_NE(got.find("2.  Total wages of all employees" + std::string(35, ' ') + "14,976,000.00\r\n"),
            std::string::npos);
  EXPECT_EQ(std::count(got.begin(), got.end(), '*'), 2);  // the two of lines 6 and 6a, no figure cut
  // The largest quarter the fields hold: 99,999,999.99, every figure whole.
  const std::string most = quarter_of_wages(4, 33333333.33);
  EXPECT_NE(most.find(" 99,999,999.99\r\n"), std::string::npos);
  EXPECT_EQ(std::count(most.begin(), most.end(), '*'), 2);
}

TEST_F(TaxReportsTest, EmptyFilesGiveTheSummariesWithZeros) {
  fx.company();
  const std::string w2 = printed(REPORT_W2, [&](writer::Report& r) { return print_w2(s, r); });
  EXPECT_EQ(w2.find("(W2)"), std::string::npos);
  EXPECT_NE(w2.find("(W3) Wage And Tax Statement"), std::string::npos);
  EXPECT_NE(w2.find("Wages, tips, other compensation :          0.00"), std::string::npos);
  const std::string c = printed(REPORT_1099, [&](writer::Report& r) { return print_1099(s, r); });
  EXPECT_EQ(c.find("1099 -"), std::string::npos);
  EXPECT_NE(c.find("1093 - Wage And Tax Statement"), std::string::npos);
  // No check at all: no year; the quarter's dates keep their blank year.
  const std::string q = printed(REPORT_941, [&](writer::Report& r) { return print_941(s, r, 2); });
  EXPECT_EQ(s.MEM.STDT.str(), " 4/01/  ");
  EXPECT_NE(q.find("1.  Total number of employees" + std::string(50, ' ') + "0\r\n"), std::string::npos);
  EXPECT_NE(q.find("Total for quarter  =" + std::string(11, ' ') + "0.00\r\n"), std::string::npos);
}

TEST_F(TaxReportsTest, ADamagedFirstCheckPrintsNoReport) {
  // The year of the reports comes from the first check: unread, it is no
  // year of blanks (a report of zeros), but the reason nothing is printed.
  fx.year();
  s.TRN.close();
  {
    std::fstream f(dir.file("EMPTRN.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + 8);  // inside the first record
    f.put('#');
  }
  s.TRN.open();
  struct Case {
    const char* name;
    const writer::ReportDef* def;
    std::function<Status(writer::Report&)> print;
  };
  const Case cases[] = {
      {"941", &REPORT_941, [&](writer::Report& r) { return print_941(s, r, 3); }},
      {"WRS-2", &REPORT_WRS2, [&](writer::Report& r) { return print_wrs2(s, r, 1); }},
      {"SUTA", &REPORT_SUTA, [&](writer::Report& r) { return print_suta(s, r, 1); }},
      {"940", &REPORT_940, [&](writer::Report& r) { return print_940(s, r); }},
      {"W-2", &REPORT_W2, [&](writer::Report& r) { return print_w2(s, r); }},
      {"1099", &REPORT_1099, [&](writer::Report& r) { return print_1099(s, r); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writer::Report rpt(*c.def, writer::Place{.dir = dir.path(), .device = [] { return std::string("none.prn"); }});
    EXPECT_EQ(c.print(rpt).code(), kDamagedRecord);
    rpt.abandon();  // as the report's end does with a report not built
    EXPECT_EQ(read_file(dir.file("none.prn")), "");
  }
}

TEST_F(TaxReportsTest, ACardHeldElsewhereStopsTheStatementsInsteadOfPrintingThemShort) {
  // BEA's card is held by another station: the statements before it are
  // read, the rest are not. The error is shown, no report is routed or kept.
  fx.year();
  FileOptions o = s.PRM.options();
  o.hold_wait = 1;  // a hundredth of a second
  s.set_options(o);
  MemoryConsole other_con;
  Session other(other_con, dir.path());
  open_data_files(other);
  other.MST.clear();
  other.MST.CD = "BEA";
  other.MST.hold();
  other.MST.get(other.MST.KEY);
  ASSERT_EQ(other.MST.error(), 0);
  struct Case {
    const char* kind;
    void (*procedure)(Session&);
  };
  const Case cases[] = {{"E", W2_W3}, {"C", W1099_1093}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Status read = sums_people(s, c.kind, "26").status;
    EXPECT_EQ(read.code(), kNotAvailable);
    EXPECT_EQ(read.text(), "MSTEMP.DAT: RECORD NOT AVAILABLE");
    bool shown = false;
    con.then([&] {
      const std::string screen = con.text();
      shown = screen.find("The report could not be completed:") != std::string::npos &&
              screen.find("RECORD NOT AVAILABLE") != std::string::npos;
      EXPECT_EQ(screen.find("Send report to:"), std::string::npos);
    });
    con.push(kEnter);
    c.procedure(s);
    EXPECT_TRUE(shown);
    EXPECT_EQ(con.script_left(), 0u);
    EXPECT_FALSE(std::ifstream(report_path(s, s.MEM.DEVICE.view())).good());
  }
}

TEST_F(TaxReportsTest, QuarterWindow) {
  struct Case {
    std::vector<int> keys;
    std::optional<int> quarter;
    int beeps;
  };
  const Case cases[] = {
      {{'3', kEnter}, 3, 0},
      {{'5', kEnter, '4', kEnter}, 4, 1},  // outside 1 to 4: beeps and stays
      {{'0', kEnter, kEsc}, std::nullopt, 1},
      {{kEnter, kCtrlEsc}, std::nullopt, 1},  // nothing typed is 0
      {{kEsc}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    MemoryConsole screen;
    Session st(screen, dir.path());
    bool shown = false;
    screen.then([&] { shown = test::at(screen, 7, 23, 32) == "Enter the quarter for the report"; });
    for (int k : c.keys) screen.push(k);
    st.REQUEST = 2;
    std::optional<int> q = ask_quarter(st, 6, 21);
    EXPECT_TRUE(shown);
    EXPECT_EQ(q, c.quarter) << c.keys.size();
    EXPECT_EQ(screen.beeps(), c.beeps) << c.keys.size();
    EXPECT_EQ(st.REQUEST, q ? 0 : 2);
    EXPECT_EQ(screen.saved_count(), 0u);
  }
}

}  // namespace
}  // namespace pay
