// The reconciliation over the fixture year (tax_fixture.h) with its cards'
// year-to-date gross set as storing the checks leaves it and without the
// checks of no card: every figure agrees. Then faults planted one at a time,
// each named with its employee and date (or its line), and records that
// cannot be read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "data/claims.h"
#include "data/range_cursor.h"
#include "data/record_format.h"
#include "frame/procedures.h"
#include "golden.h"
#include "output/report_file.h"
#include "platform/memory_console.h"
#include "reports/reconcile.h"
#include "reports/tax_common.h"
#include "tax_fixture.h"
#include "../data/test_util.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::TaxFixture;
using test::TempDir;

// A data directory of its own with the fixture's writers.
struct Books {
  Books() : s(con, dir.path()), fx(s) {
    fx.fast();
    open_data_files(s);
  }

  // The fixture year as a pay run leaves it: every card's year-to-date gross
  // is the gross of its stored checks, and every check has its card.
  void agreeing_year() {
    fx.company();
    fx.card("ABE", "Abe Adams", "E", "123-45-6789");
    fx.card("BEA", "Bea Brown", "E", "234-56-7890");
    fx.card("CAL", "Cal Carter", "C", "345-67-8901");
    fx.card("DAN", "Dan Dole", "E", "456-78-9012");
    fx.card("EVE", "Eve Evans", "E", "567-89-0123");
    for (int m = 1; m <= 12; ++m) {
      fx.employee_check("BEA", TaxFixture::date(m, 1), 1500);
      if (m == 4 || m == 10) fx.employee_check("DAN", TaxFixture::date(m, 1), 800, true);
      if (m == 2) fx.contractor_check(TaxFixture::date(2, 10), 50, 0, 0, 62.00);
      if (m == 8) fx.contractor_check(TaxFixture::date(8, 10), 0, 200, 124);
      fx.employee_check("ABE", TaxFixture::date(m, 15), 6000);
      fx.employee_check("BEA", TaxFixture::date(m, 15), 1500);
      if (m == 3) fx.employee_check("DAN", TaxFixture::date(3, 31), 800, true);
      if (m == 9) fx.employee_check("DAN", TaxFixture::date(9, 30), 800, true);
      if (m == 12) fx.employee_check("DAN", TaxFixture::date(12, 31), 800, true);
    }
    set_year_to_date();
  }

  void set_year_to_date() {
    std::map<std::string, double> gross;
    s.TRN.clear();
    auto checks = file_cursor(s.TRN, s.TRN.KEY);
    while (checks.next()) gross[s.TRN.CD.trimmed()] += s.TRN.GROSS.value();
    ASSERT_TRUE(checks.status().ok());
    for (const char* cd : {"ABE", "BEA", "CAL", "DAN", "EVE"}) set_card_ytd(cd, gross[cd]);
  }

  void set_card_ytd(const char* cd, double ytd) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.hold();
    s.MST.get(s.MST.KEY);
    ASSERT_EQ(s.MST.error(), 0) << cd;
    s.MST.GROSS_TODT = ytd;
    s.MST.put();
    ASSERT_EQ(s.MST.error(), 0) << cd;
  }

  // Runs `change` on the record of a pay line, read and written back.
  void change_line(const char* cd, const std::string& dt, const char* name, const std::function<void()>& change) {
    s.TAD.clear();
    auto lines = file_cursor(s.TAD, s.TAD.TADKEY1);
    int32_t rn = 0;
    while (lines.next())
      if (s.TAD.CD.trimmed() == cd && s.TAD.DT.str() == dt && s.TAD.ADJNM.trimmed() == name) rn = s.TAD.pointer();
    ASSERT_GT(rn, 0) << cd << dt << name;
    s.TAD.hold();
    s.TAD.get(rn);
    change();
    s.TAD.put();
    ASSERT_EQ(s.TAD.error(), 0);
  }

  void change_check(const char* cd, const std::string& dt, const std::function<void()>& change) {
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = dt;
    s.TRN.hold();
    s.TRN.get(s.TRN.KEY);
    ASSERT_EQ(s.TRN.error(), 0) << cd << dt;
    change();
    s.TRN.put();
    ASSERT_EQ(s.TRN.error(), 0);
  }

  std::string printed(int quarter) {
    const std::string name = "recon" + std::to_string(quarter) + ".prn";
    writer::Report rpt(REPORT_RECON, writer::Place{.dir = dir.path(), .device = [name] { return name; }});
    const Status st = print_recon(s, rpt, quarter);
    EXPECT_TRUE(st.ok()) << st.text();
    EXPECT_TRUE(rpt.close().ok());
    return test::read_file(dir.file(name));
  }

  TempDir dir;
  MemoryConsole con;
  Session s;
  TaxFixture fx;
};

class ReconcileTest : public ::testing::Test, public Books {};

// "what|employee|date" of every tie that does not agree.
std::vector<std::string> mismatches(const Reconciliation& r) {
  std::vector<std::string> out;
  for (const Tie& t : r.ties)
    if (t.agreement == Agreement::Mismatch) out.push_back(t.what + "|" + t.employee + "|" + t.date);
  return out;
}

TEST_F(ReconcileTest, TheFixtureYearAgreesEverywhere) {
  agreeing_year();
  const Reconciliation year = reconcile(s, 0);
  ASSERT_TRUE(year.status.ok()) << year.status.text();
  EXPECT_EQ(year.year, "26");
  EXPECT_EQ(mismatches(year), std::vector<std::string>{});
  EXPECT_EQ(year.roundings(), 0);
  // Every check of the year and every card was tied.
  EXPECT_EQ(year.checks, 24 + 12 + 2 + 5);
  EXPECT_EQ(year.cards, 5);
  // Four quarters of the 941, WRS-2 and SUTA/FUTA, the 940's quarters, the
  // W-3 twice: every form figure is there, beside a non-zero figure.
  EXPECT_EQ(year.ties.size(), 4u * (6 + 1 + 3) + 4 * 3 + 4 + 4);
  EXPECT_EQ(year.ties.front().section, "941, quarter 1 / the checks");
  EXPECT_EQ(year.ties.front().figure, 3 * (6000 + 2 * 1500) * 100 + 80000);

  const Reconciliation q3 = reconcile(s, 3);
  ASSERT_TRUE(q3.status.ok());
  EXPECT_EQ(mismatches(q3), std::vector<std::string>{});
  EXPECT_EQ(q3.ties.size(), 6u + 1 + 3);
  for (const Tie& t : q3.ties) EXPECT_NE(t.section.find("quarter 3"), std::string::npos) << t.section;
  EXPECT_EQ(q3.checks, 3 + 6 + 1 + 1);

  test::expect_golden("tests/reports/golden", "recon_year.prn", printed(0));
  const std::string q = printed(3);
  EXPECT_NE(q.find(" 7/01/26 To  9/30/26"), std::string::npos);
  EXPECT_EQ(q.substr(q.size() - 19), "All figures agree\r\n");
}

TEST_F(ReconcileTest, EachPlantedFaultIsNamed) {
  struct Case {
    const char* fault;
    std::function<void(Books&)> plant;
    std::vector<std::string> named;  // what|employee|date
  };
  const Case cases[] = {
      {"a check whose earning lines do not add up to its other earnings",
       [](Books& t) { t.fx.line("ABE", TaxFixture::date(5, 15), "E", "BONUS", 25.00); },
       {"Other earnings|ABE| 5/15/26"}},
      {"a FED line stored wrong: the 941 and the checks' FED lines agree, the check does not",
       [](Books& t) { t.change_line("ABE", TaxFixture::date(8, 15), "FED", [&] { t.s.TAD.ADJAMT = 702.00; }); },
       {"Deductions|ABE| 8/15/26", "Net pay|ABE| 8/15/26"}},
      {"a net pay a cent off",
       [](Books& t) {
         t.change_check("DAN", TaxFixture::date(10, 1), [&] { t.s.TRN.NETAMT = t.s.TRN.NETAMT.value() + 0.01; });
       },
       {"Net pay|DAN|10/01/26"}},
      {"a card's year-to-date gross a cent off",
       [](Books& t) { t.set_card_ytd("BEA", 36000.01); },
       {"Year-to-date|BEA|"}},
      {"a pay line of no stored check",
       [](Books& t) { t.fx.line("DAN", TaxFixture::date(6, 15), "E", "BONUS", 10.00); },
       {"1 pay line(s)|DAN| 6/15/26"}},
      {"a check of no card",
       [](Books& t) { t.fx.no_card_check(TaxFixture::date(1, 15)); },
       // The 940 takes the check (not a contractor's), the SUTA report does not.
       {"Payments / remuneration||", "Liability / FUTA contribution||", "Deductions|ZED| 1/15/26",
        "Net pay|ZED| 1/15/26", "Checks, no card|ZED|"}},
      {"a check's social security exempt part wrong",
       [](Books& t) { t.change_check("BEA", TaxFixture::date(2, 1), [&] { t.s.TRN.FICAEXEMPT = 100.00; }); },
       {"Line 6 / SO SEC lines x 2||", "Line 16 / FED + taxes x 2||", "Lines 6 / soc. security x 2||"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Books b;  // each fault alone in the agreeing year
    b.agreeing_year();
    c.plant(b);
    const Reconciliation r = reconcile(b.s, 0);
    ASSERT_TRUE(r.status.ok()) << r.status.text();
    EXPECT_EQ(mismatches(r), c.named);
  }
}

TEST_F(ReconcileTest, LinesOfACheckBeingCalculatedElsewhereAreNoFault) {
  agreeing_year();
  fx.line("DAN", TaxFixture::date(6, 15), "E", "BONUS", 10.00);
  Claims station(nullptr, dir.path());  // another station, calculating that check
  ASSERT_TRUE(station.take("DAN", TaxFixture::date(6, 15)).ok());
  EXPECT_EQ(mismatches(reconcile(s, 2)), std::vector<std::string>{});
  station.release("DAN", TaxFixture::date(6, 15));
  EXPECT_EQ(mismatches(reconcile(s, 2)), std::vector<std::string>{"1 pay line(s)|DAN| 6/15/26"});
}

TEST_F(ReconcileTest, MismatchesArePrintedWithTheirEmployeeAndDate) {
  agreeing_year();
  change_line("ABE", TaxFixture::date(8, 15), "FED", [&] { s.TAD.ADJAMT = 702.00; });
  fx.line("DAN", TaxFixture::date(6, 15), "E", "BONUS", 10.00);
  set_card_ytd("BEA", 36000.01);
  const std::string got = printed(2);
  test::expect_golden("tests/reports/golden", "recon_faults_q2.prn", got);
  // The check of August is not of the second quarter; the card is.
  EXPECT_EQ(got.find(" 8/15/26"), std::string::npos);
  EXPECT_NE(got.find("Figures that do not agree:      2"), std::string::npos);
}

TEST_F(ReconcileTest, TheQuarterWindowTakesZeroForTheYear) {
  struct Case {
    std::vector<int> keys;
    std::optional<int> quarter;
    int beeps;
  };
  const Case cases[] = {
      {{'0', kEnter}, 0, 0},     {{kEnter}, 0, 0},  // nothing typed is 0: the year
      {{'4', kEnter}, 4, 0},     {{'5', kEnter, '2', kEnter}, 2, 1},
      {{kEsc}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    MemoryConsole screen;
    Session st(screen, dir.path());
    bool shown = false;
    screen.then([&] { shown = test::at(screen, 7, 23, 33) == "Enter the quarter, 0 for the year"; });
    for (int k : c.keys) screen.push(k);
    EXPECT_EQ(ask_quarter(st, 6, 21, true), c.quarter) << c.keys.size();
    EXPECT_TRUE(shown);
    EXPECT_EQ(screen.beeps(), c.beeps) << c.keys.size();
  }
}

TEST_F(ReconcileTest, ADifferenceWithinACentPerCheckIsRounding) {
  // 333.33 a week: each check's social security rounds 20.666 up to 20.67,
  // the 941 rounds the quarter's product once.
  fx.company();
  fx.card("GUS", "Gus Green", "E", "678-90-1234");
  for (int d : {5, 12, 19}) fx.employee_check("GUS", TaxFixture::date(1, d), 333.33);
  set_card_ytd("GUS", 999.99);
  const Reconciliation r = reconcile(s, 1);
  ASSERT_TRUE(r.status.ok()) << r.status.text();
  EXPECT_EQ(mismatches(r), std::vector<std::string>{});
  std::vector<std::string> rounding;
  for (const Tie& t : r.ties)
    if (t.agreement == Agreement::Rounding) rounding.push_back(t.what + " " + std::to_string(t.difference()));
  // 3 x 333.33 x 12.4 % = 124.00 against 2 x 3 x 20.67 = 124.02; Medicare
  // 3 x 333.33 x 2.9 % = 29.00 against 2 x 3 x 4.83 = 28.98.
  EXPECT_EQ(rounding, (std::vector<std::string>{"Line 6 / SO SEC lines x 2 -2", "Line 6a / MEDI lines x 2 2"}));
}

TEST_F(ReconcileTest, ARecordThatCannotBeReadStopsTheReport) {
  struct Case {
    const char* what;
    bool damaged;  // else a card held by another station
    int code;
  };
  const Case cases[] = {{"held", false, kNotAvailable}, {"damaged", true, kDamagedRecord}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    MemoryConsole con1, con2;
    Session one(con1, d.path());
    FileOptions o = one.PRM.options();
    o.sync = false;
    o.hold_wait = 1;
    one.set_options(o);
    open_data_files(one);
    TaxFixture f(one);
    f.year();
    Session other(con2, d.path());
    if (c.damaged) {
      one.TAD.close();
      std::fstream file(one.TAD.path(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(4096 + std::streamoff(7 - 1) * format::slot_size_for(sizeof(TadRec)) + 8);
      file.put('#');
      file.close();
      one.TAD.open();
      ASSERT_EQ(one.TAD.error(), 0);
    } else {
      open_data_files(other);
      other.MST.clear();
      other.MST.CD = "DAN";
      other.MST.hold();
      other.MST.get(other.MST.KEY);
      ASSERT_EQ(other.MST.error(), 0);
    }
    const Reconciliation r = reconcile(one, 0);
    EXPECT_EQ(r.status.code(), c.code) << r.status.text();
    EXPECT_TRUE(r.ties.empty());
    writer::Report rpt(REPORT_RECON, writer::Place{.dir = d.path(), .device = [] { return std::string("none.prn"); }});
    EXPECT_EQ(print_recon(one, rpt, 0).code(), c.code);
    rpt.abandon();
    EXPECT_EQ(test::read_file(d.file("none.prn")), "");

    // The procedure shows the error and routes nothing.
    bool shown = false;
    con1.type("0").push(kEnter);
    con1.then([&] {
      const std::string screen = con1.text();
      shown = screen.find("The report could not be completed:") != std::string::npos;
      EXPECT_EQ(screen.find("Send report to:"), std::string::npos);
    });
    con1.push(kEnter);
    RPTRECON(one);
    EXPECT_TRUE(shown);
    EXPECT_EQ(con1.script_left(), 0u);
  }
}

}  // namespace
}  // namespace pay
