// The selection window of the stubs and the period window of the salary
// summary, on the in-memory console: their input rules and what reaches the
// report.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "company.h"
#include "output/report_file.h"
#include "platform/memory_console.h"
#include "reports/mthlyrpt.h"
#include "../data/test_util.h"

namespace pay {
namespace {

class ReportWindowsTest : public ::testing::Test {
 protected:
  ReportWindowsTest() : s(con, dir.path()) {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
    s.MEM.DT = "12/18/26";
  }
  // The report file as the routing window finds it; then Esc leaves it.
  void take_report() {
    con.then([&] {
      EXPECT_NE(con.text().find("Send report to:"), std::string::npos);
      std::ifstream in(report_path(s, s.MEM.DEVICE.view()), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      report = ss.str();
    });
    con.push(kEsc);
  }
  int count(const std::string& what) const {
    int n = 0;
    for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
    return n;
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
  std::string report;
};

TEST_F(ReportWindowsTest, StubsWindowRulesAndAlignmentSamples) {
  con.push(kEnter);            // the pay date: the payroll date
  con.type("x").push(kEnter);  // neither S nor C
  con.type("c").push(kEnter);
  con.type("q").push(kEnter);  // no printer type: back to L
  con.then([&] { EXPECT_EQ(con.row_text(13, 38, 1), "L"); });
  con.type("d").push(kEnter);
  con.type("y").push(kEnter);  // a sample, asked again
  con.then([&] { EXPECT_EQ(con.row_text(15, 54, 1), "N"); });
  con.type("y").push(kEnter);  // and another
  con.type("z").push(kEnter);  // neither Y nor N
  con.type("n").push(kEnter);
  take_report();
  STUBRPT(s);
  EXPECT_EQ(con.beeps(), 3);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(count("XXXXXXXXXXXXXXXXXXXXXXXXXXXXX"), 2);  // two samples, ahead of the checks
  EXPECT_LT(report.find("XXXXXXXXXXX"), report.find("ALICE HOURLY"));
  EXPECT_EQ(count("SOC. SEC. NO."), 5);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5 * 42);  // dot matrix
  EXPECT_EQ(s.MEM.STDT.str(), "12/18/26");
  EXPECT_EQ(s.MEM.DEVICE.trimmed().front() == '+', false);
}

TEST_F(ReportWindowsTest, SlipsAskNothingMore) {
  con.push(kEnter).type("s").push(kEnter);
  take_report();
  STUBRPT(s);
  EXPECT_EQ(count("Pay Stub of  :"), 3);
  EXPECT_EQ(count("SOC. SEC. NO."), 0);
}

TEST_F(ReportWindowsTest, LeavingTheStubsWindowPrintsNothing) {
  // A sample asked for, then Ctrl-Esc: no report, nothing routed.
  con.push(kEnter).type("c").push(kEnter).push(kEnter).type("y").push(kEnter).push(kCtrlEsc);
  STUBRPT(s);
  con.push(kEsc);  // Esc on the pay date
  STUBRPT(s);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_FALSE(std::ifstream(report_path(s, s.MEM.DEVICE.view())).good());
}

TEST_F(ReportWindowsTest, ADateWithoutChecksSaysSoAndRoutesNothing) {
  // Checks and slips alike: the same keys as before, the last one (Esc in
  // the routing window of the empty report) now closes the notice.
  for (const char* kind : {"c", "s"}) {
    MemoryConsole screen;
    Session st(screen, dir.path());
    open_data_files(st);
    st.MEM.DT = "12/25/26";
    screen.push(kEnter).type(kind).push(kEnter);
    if (std::string(kind) == "c") screen.push(kEnter).type("n").push(kEnter);
    bool shown = false;
    screen.then([&] {
      const std::string text = screen.text();
      shown = text.find("No Pay Checks On This Date") != std::string::npos;
      EXPECT_EQ(text.find("Send report to:"), std::string::npos) << kind;
    });
    screen.push(kEsc);
    STUBRPT(st);
    EXPECT_TRUE(shown) << kind;
    EXPECT_EQ(screen.script_left(), 0u) << kind;
    EXPECT_EQ(screen.saved_count(), 0u) << kind;  // every window closed
    EXPECT_FALSE(std::ifstream(report_path(st, st.MEM.DEVICE.view())).good()) << kind;
  }
}

TEST_F(ReportWindowsTest, AHeldRecordStopsTheReportInsteadOfPrintingItShort) {
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 5;  // a held record is reported at once
  s.set_options(quick);
  MemoryConsole con2;
  Session s2(con2, dir.path());
  open_data_files(s2);
  s2.TAD.hold();
  s2.TAD.get(1);  // a pay line of the first check of 12/18/26
  ASSERT_EQ(s2.TAD.error(), 0);
  con.push(kEnter).type("c").push(kEnter).push(kEnter).type("n").push(kEnter);
  con.then([&] {
    const std::string screen = con.text();
    EXPECT_NE(screen.find("The report could not be completed:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("RECORD NOT AVAILABLE"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Send report to:"), std::string::npos);
    EXPECT_FALSE(std::ifstream(report_path(s, s.MEM.DEVICE.view())).good());
  });
  con.push(kEnter);
  STUBRPT(s);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_FALSE(std::ifstream(report_path(s, s.MEM.DEVICE.view())).good());
  EXPECT_NE(s.MEM.DEVICE.view().front(), '+');
}

TEST_F(ReportWindowsTest, ARecordThatCannotBeReadInTheMiddleOfTheSumsPrintsNothing) {
  // Another station holds a pay line of the second check of 12/18/26 (read
  // after the first check's lines), or the card of that check's employee,
  // which the stubs and slips read after the sums.
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 0;
  s.set_options(quick);
  struct Case {
    const char* what;
    const char* keys;  // after the pay date or the start date
    bool card;         // else the pay line
  };
  const Case cases[] = {
      {"salary summary, a pay line", "m", false},
      {"stubs, a pay line", "c", false},
      {"stubs, a card", "c", true},
      {"slips, a card", "s", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsole con2;
    Session other(con2, dir.path());
    open_data_files(other);
    if (c.card) {
      other.MST.clear();
      other.MST.CD = "BS";
      other.MST.hold();
      other.MST.get(other.MST.KEY);
      ASSERT_EQ(other.MST.error(), 0);
    } else {
      other.TAD.clear();
      other.TAD.DT = "12/18/26";
      other.TAD.CD = "BS";
      other.TAD.set(other.TAD.TADKEY1);
      other.TAD.next();
      other.TAD.next();  // the second of its lines
      ASSERT_EQ(other.TAD.CD.trimmed(), "BS");
      other.TAD.hold();
      other.TAD.get(other.TAD.pointer());
      ASSERT_EQ(other.TAD.error(), 0);
    }
    const bool summary = std::string(c.keys) == "m";
    if (summary)
      con.type("120126").push(kEnter).push(kEnter);
    else if (std::string(c.keys) == "s")
      con.push(kEnter).type("s").push(kEnter);
    else
      con.push(kEnter).type("c").push(kEnter).push(kEnter).type("n").push(kEnter);
    bool shown = false;
    con.then([&] {
      const std::string screen = con.text();
      shown = screen.find("The report could not be completed:") != std::string::npos &&
              screen.find("RECORD NOT AVAILABLE") != std::string::npos;
      EXPECT_EQ(screen.find("Send report to:"), std::string::npos);
      EXPECT_FALSE(std::ifstream(report_path(s, s.MEM.DEVICE.view())).good());
    });
    con.push(kEnter);
    if (summary)
      MTHLYRPT(s);
    else
      STUBRPT(s);
    EXPECT_TRUE(shown);
    EXPECT_EQ(con.script_left(), 0u);
    EXPECT_FALSE(std::ifstream(report_path(s, s.MEM.DEVICE.view())).good());
    EXPECT_NE(s.MEM.DEVICE.view().front(), '+');
  }
}

TEST_F(ReportWindowsTest, SummaryProposesTheLastDayOfTheMonth) {
  struct Case {
    const char *start, *end;
  };
  const Case cases[] = {{" 1/01/93", " 1/31/93"}, {" 2/01/27", " 2/28/27"}, {" 2/10/28", " 2/29/28"},
                        {" 4/15/26", " 4/30/26"}, {"12/01/26", "12/31/26"}, {" 2/01/00", " 2/29/00"}};
  for (const auto& c : cases) EXPECT_EQ(last_day_of_month(c.start), c.end) << c.start;
  EXPECT_EQ(last_day_of_month("        "), "        ");

  con.type("120126").push(kEnter);
  con.then([&] { EXPECT_EQ(con.row_text(13, 48, 8), "12/31/26"); });
  // An end before the start is refused; then a period across the year end.
  con.push(kHome).type("113026").push(kEnter);
  con.then([&] { EXPECT_EQ(con.beeps(), 1); });
  con.push(kHome).type("011527").push(kEnter);
  take_report();
  MTHLYRPT(s);
  EXPECT_EQ(s.MEM.ENDDT.str(), " 1/15/27");
  EXPECT_NE(report.find("Salary Summary for the period 12/01/26 to   1/15/27"), std::string::npos);
  EXPECT_NE(report.find("Page #:   1"), std::string::npos);
}

}  // namespace
}  // namespace pay
