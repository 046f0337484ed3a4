// The sums and figures of the tax reports over the fixture year, and the
// rules at their edges: quarter dates, the combined rates, rounding, the
// year of the report, checks of another year, contractors and checks
// without a card.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/memory_console.h"
#include "reports/taxsums.h"
#include "tax_fixture.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TaxFixture;
using test::TempDir;

class TaxSumsTest : public ::testing::Test {
 protected:
  TaxSumsTest() : s(con, dir.path()), fx(s) {
    fx.fast();
    open_data_files(s);
  }
  // The year of the reports, read without a failure.
  std::string year() {
    std::string y;
    Status st = report_year(s, &y);
    EXPECT_TRUE(st.ok()) << st.text();
    return y;
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
  TaxFixture fx;
};

TEST_F(TaxSumsTest, QuarterDates) {
  struct Case {
    int q;
    const char* year;
    const char* start;
    const char* end;
    int m1, m3;
  };
  const Case cases[] = {
      {1, "93", " 1/01/93", " 3/31/93", 1, 3}, {2, "93", " 4/01/93", " 6/30/93", 4, 6},
      {3, "26", " 7/01/26", " 9/30/26", 7, 9}, {4, "93", "10/01/93", "12/31/93", 10, 12},
      {1, "  ", " 1/01/  ", " 3/31/  ", 1, 3},  // no checks: no year
  };
  for (const auto& c : cases) {
    Quarter q = quarter_of(c.q, c.year);
    EXPECT_EQ(q.start, c.start);
    EXPECT_EQ(q.end, c.end);
    EXPECT_EQ(q.m1, c.m1);
    EXPECT_EQ(q.m2, c.m1 + 1);
    EXPECT_EQ(q.m3, c.m3);
  }
}

TEST_F(TaxSumsTest, YearOfTheFirstStoredCheck) {
  EXPECT_EQ(year(), "  ");
  fx.employee_check("ABE", " 1/08/27", 100);  // stored first, sorts first by date too
  fx.employee_check("ABE", "12/31/26", 100);
  EXPECT_EQ(year(), "27");
  s.TRN.get(1);
  s.TRN.del();
  EXPECT_EQ(year(), "26");
}

TEST_F(TaxSumsTest, AFirstCheckThatCannotBeReadLeavesTheYearUnknown) {
  // Held at another station past the wait, or damaged on disk: the year is
  // an error, not the blanks of a file without checks (nor the year of the
  // next check).
  struct Case {
    const char* what;
    bool damaged;
    int code;
  };
  const Case cases[] = {{"held", false, kNotAvailable}, {"damaged", true, kDamagedRecord}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    MemoryConsole screen;
    Session st(screen, here.path());
    TaxFixture f(st);
    f.fast();
    open_data_files(st);
    FileOptions o = st.PRM.options();
    o.hold_wait = 1;
    st.set_options(o);
    f.employee_check("ABE", "12/31/26", 100);
    f.employee_check("ABE", " 1/08/27", 100);
    MemoryConsole other_con;
    Session other(other_con, here.path());
    open_data_files(other);
    if (c.damaged) {
      st.TRN.close();
      {
        std::fstream file(here.file("EMPTRN.DAT"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096 + 8);  // inside the first record
        file.put('#');
      }
      st.TRN.open();
    } else {
      other.TRN.hold();
      other.TRN.get(1);
      ASSERT_EQ(other.TRN.error(), 0);
    }
    std::string y = "xx";
    Status read = report_year(st, &y);
    EXPECT_EQ(read.code(), c.code);
    EXPECT_EQ(read.text().rfind("EMPTRN.DAT: ", 0), 0u) << read.text();
    EXPECT_EQ(y, "  ");
  }
}

TEST_F(TaxSumsTest, Return941OfTheThirdQuarter) {
  fx.year();
  Sums941 sums = sums_941(s, quarter_of(3, year()));
  ASSERT_TRUE(sums.status.ok());
  EXPECT_EQ(sums.employees, 3);  // ABE, BEA, DAN: not the contractor, not the check without a card
  Figures941 f = figures_941(sums, s.PRM);
  EXPECT_EQ(f.line2, 2780000);
  EXPECT_EQ(f.line3, 333600);
  EXPECT_EQ(f.line5, 333600);
  EXPECT_DOUBLE_EQ(f.rate_ss, 0.124);
  EXPECT_EQ(f.w1, 2380000);  // 4,000.00 above the social security base in September
  EXPECT_EQ(f.t1, 295120);
  EXPECT_DOUBLE_EQ(f.rate_med, 0.029);
  EXPECT_EQ(f.w2, 2780000);
  EXPECT_EQ(f.t2, 80620);
  EXPECT_EQ(f.line8, 375740);
  EXPECT_EQ(f.line10, 375740);
  EXPECT_EQ(f.line13, 0);
  EXPECT_EQ(f.line14, 709340);
  EXPECT_EQ(f.line16, 709340);
  EXPECT_EQ(f.month[0], 245700);
  EXPECT_EQ(f.month[1], 245700);
  EXPECT_EQ(f.month[2], 217940);
  EXPECT_EQ(f.total, 709340);
}

TEST_F(TaxSumsTest, RatesAndTheCentsOfRoundingEachMonth) {
  PrmRec prm{};
  prm.FICARATE = 6.2;
  prm.MEDICRATE = 1.45;
  Sums941 sums;
  for (auto& m : sums.month) m.gross = 10005;  // 100.05 a month
  Figures941 f = figures_941(sums, prm);
  EXPECT_DOUBLE_EQ(f.rate_ss, 0.1240);
  EXPECT_EQ(f.t1, 3722);  // 300.15 x .124 = 37.2186
  EXPECT_EQ(f.t2, 870);
  EXPECT_EQ(f.line16, 4592);
  // Each month alone: 12.41 + 2.90; the third takes up the cent.
  EXPECT_EQ(f.month[0], 1531);
  EXPECT_EQ(f.month[1], 1531);
  EXPECT_EQ(f.month[2], 1530);
  EXPECT_EQ(f.total, 4592);

  prm.FICARATE = 6.25;  // 12.5 %: kept with four decimals
  EXPECT_DOUBLE_EQ(figures_941(sums, prm).rate_ss, 0.125);
  prm.FICARATE = 6.123;  // 0.12246 -> .1225
  EXPECT_DOUBLE_EQ(figures_941(sums, prm).rate_ss, 0.1225);
}

TEST_F(TaxSumsTest, WageReportListsEmployeesWithWagesInTheQuarter) {
  fx.year();
  SumsWrs2 w = sums_wrs2(s, quarter_of(1, year()));
  ASSERT_TRUE(w.status.ok());
  ASSERT_EQ(w.lines.size(), 4u);  // no contractor, no EVE; the check without a card stays visible
  EXPECT_EQ(w.lines[0].cd, "ABE");
  EXPECT_EQ(w.lines[0].gross, 1800000);
  EXPECT_EQ(w.lines[0].ssno, "123-45-6789");
  EXPECT_EQ(w.lines[1].cd, "BEA");
  EXPECT_EQ(w.lines[1].gross, 900000);
  EXPECT_EQ(w.lines[2].cd, "DAN");
  EXPECT_EQ(w.lines[2].gross, 80000);  // 3/31 is in the first quarter, 4/01 is not
  EXPECT_EQ(w.lines[3].cd, "ZED");
  EXPECT_FALSE(w.lines[3].card);
  EXPECT_EQ(w.total, 2880000);
}

TEST_F(TaxSumsTest, UnemploymentCountsAndContractors) {
  fx.year();
  SumsSuta u = sums_suta(s, quarter_of(1, year()));
  ASSERT_TRUE(u.status.ok());
  // January ABE BEA ZED, February ABE BEA CAL, March ABE BEA DAN.
  EXPECT_EQ(u.employees[0], 3);
  EXPECT_EQ(u.employees[1], 3);
  EXPECT_EQ(u.employees[2], 3);
  FiguresSuta f = figures_suta(u, s.PRM);
  EXPECT_EQ(f.total, 2780000);  // employees only
  EXPECT_EQ(f.state_exceed, 0);
  EXPECT_EQ(f.state_contribution, 94520);
  // The contractor's 50.00 above the FUTA base is not part of the employees'
  // remuneration, so it is not taken off it.
  EXPECT_EQ(f.fed_exceed, 0);
  EXPECT_EQ(f.fed_subject, 2780000);
  EXPECT_EQ(f.fed_contribution, 22240);

  SumsSuta q3 = sums_suta(s, quarter_of(3, year()));
  FiguresSuta f3 = figures_suta(q3, s.PRM);
  EXPECT_EQ(f3.total, 2780000);
  EXPECT_EQ(f3.state_exceed, 1400000);  // ABE: 2,000 in July, 6,000 in August and September
  EXPECT_EQ(f3.fed_exceed, 1600000);
}

TEST_F(TaxSumsTest, EmployeePaidTwiceInMayOnceInJune) {
  fx.company();
  fx.card("ABE", "Abe Adams", "E", "123-45-6789");
  fx.employee_check("ABE", " 5/01/26", 100);
  fx.employee_check("ABE", " 5/15/26", 100);
  fx.employee_check("ABE", " 6/15/26", 100);
  fx.employee_check("ABE", " 4/15/25", 100);  // another year's April
  SumsSuta u = sums_suta(s, quarter_of(2, year()));
  EXPECT_EQ(u.employees[0], 0);
  EXPECT_EQ(u.employees[1], 1);
  EXPECT_EQ(u.employees[2], 1);
  EXPECT_EQ(u.gross, 30000);
}

TEST_F(TaxSumsTest, AnnualFutaReturn) {
  fx.year();
  Sums940 sums = sums_940(s, year());
  ASSERT_TRUE(sums.status.ok());
  Figures940 f = figures_940(sums, s.PRM);
  EXPECT_EQ(f.payments, 11400000);  // the check without a card counts, the contractor and 1/08/27 do not
  EXPECT_EQ(f.futa_exempt, 3400000);
  EXPECT_EQ(f.taxable, 8000000);
  EXPECT_EQ(f.liability[0], 23040);
  EXPECT_EQ(f.liability[1], 22240);
  EXPECT_EQ(f.liability[2], 10240);
  EXPECT_EQ(f.liability[3], 8480);
  EXPECT_EQ(f.futa_paid, 64000);
  EXPECT_EQ(f.futa_tax, 64000);
  EXPECT_EQ(f.balance_due, 0);
  EXPECT_EQ(f.overpayment, 0);
  EXPECT_EQ(f.suta_contributions, 278800);  // (114,000 - 32,000) x 3.4 %
}

TEST_F(TaxSumsTest, FutaPaidAgainstFutaTax) {
  PrmRec prm{};
  prm.FUTARATE = 0.8;
  struct Case {
    Cents gross[4];
    Cents paid, tax, over, due;
  };
  const Case cases[] = {
      // 62.56 a quarter: 0.50048 -> 0.50 each, 250.24 -> 2.00 in all: even.
      {{6256, 6256, 6256, 6256}, 200, 200, 0, 0},
      // 0.5625 -> 0.56 ... but 0.0625 x 4 = 0.25: quarters 0.56 x 4 = 2.24, year 2.25.
      {{7031, 7031, 7031, 7031}, 224, 225, 0, 1},
      // 0.7025 -> 0.70 x 4 = 2.80, but 0.7053 -> 0.71 x 4 = 2.84 against 2.82.
      {{8816, 8816, 8816, 8816}, 284, 282, 2, 0},
  };
  for (const auto& c : cases) {
    Sums940 sums;
    for (int k = 0; k < 4; ++k) sums.quarter[k].gross = c.gross[k];
    Figures940 f = figures_940(sums, prm);
    EXPECT_EQ(f.futa_paid, c.paid) << c.gross[0];
    EXPECT_EQ(f.futa_tax, c.tax) << c.gross[0];
    EXPECT_EQ(f.overpayment, c.over) << c.gross[0];
    EXPECT_EQ(f.balance_due, c.due) << c.gross[0];
  }
}

TEST_F(TaxSumsTest, WageStatementsOfTheYear) {
  fx.year();
  // A line of a check being calculated elsewhere, not stored: not counted.
  fx.line("ABE", " 2/20/26", "T", "FED", 999);
  SumsPeople w = sums_people(s, "E", year());
  ASSERT_TRUE(w.status.ok());
  ASSERT_EQ(w.people.size(), 4u);  // ABE BEA DAN EVE
  const PersonSums& abe = w.people[0];
  EXPECT_EQ(abe.card.CD.trimmed(), "ABE");
  EXPECT_EQ(abe.wages, 7200000);  // not the check of 1/08/27
  EXPECT_EQ(abe.fed, 864000);
  EXPECT_EQ(abe.so_sec, 310000);  // 6.2 % of the 50,000.00 base
  EXPECT_EQ(abe.medi, 104400);
  EXPECT_EQ(abe.state, 288000);
  EXPECT_EQ(abe.so_sec_wages, 5000000);  // the social security base
  EXPECT_EQ(abe.medi_wages, 7200000);
  const PersonSums& eve = w.people[3];
  EXPECT_EQ(eve.card.CD.trimmed(), "EVE");
  EXPECT_EQ(eve.wages + eve.fed + eve.so_sec + eve.medi + eve.state, 0);
  EXPECT_EQ(w.wages, 7200000 + 3600000 + 400000);

  SumsPeople c = sums_people(s, "C", year());
  ASSERT_EQ(c.people.size(), 1u);
  // What the contractor was paid, not what was left after withholding.
  EXPECT_EQ(c.people[0].wages, 200000 + 200000);  // the gross pay of both checks
  EXPECT_EQ(c.people[0].fed, 20000);
  EXPECT_EQ(c.people[0].so_sec, 12400 + 6200);  // "SO SEC" as calculated and "FICA" as typed
  EXPECT_EQ(c.people[0].medi, 0);
  EXPECT_EQ(c.fed, 20000);
  EXPECT_EQ(c.wages, 400000);
  EXPECT_EQ(c.so_sec, 18600);
}

TEST_F(TaxSumsTest, SocialSecurityAndMedicareWagesLeaveOutTheExemptParts) {
  fx.company();
  fx.card("ANN", "Ann Able", "E", "111-22-3333");
  fx.card("BEN", "Ben Baker", "E", "222-33-4444");
  fx.card("CID", "Cid Cole", "E", "333-44-5555");
  // Checks of the year with their exempt parts: none, social security only,
  // Medicare only, both (and one of the next year that does not count).
  struct Check {
    const char* cd;
    const char* dt;
    double gross, fica_exempt, medi_exempt;
  };
  const Check checks[] = {
      {"ANN", " 3/15/26", 1000.00, 0, 0},          {"BEN", " 3/15/26", 2000.00, 500.00, 0},
      {"BEN", " 9/15/26", 2000.00, 2000.00, 0},    {"CID", " 6/15/26", 3000.00, 0, 250.00},
      {"CID", "11/15/26", 3000.00, 100.00, 75.25}, {"CID", " 1/15/27", 3000.00, 3000.00, 3000.00},
  };
  for (const Check& c : checks) {
    s.TRN.clear();
    s.TRN.CD = c.cd;
    s.TRN.DT = c.dt;
    s.TRN.GROSS = c.gross;
    s.TRN.NETAMT = c.gross;
    s.TRN.FICAEXEMPT = c.fica_exempt;
    s.TRN.MEDIEXEMPT = c.medi_exempt;
    s.TRN.add();
    ASSERT_EQ(s.TRN.error(), 0);
  }
  struct Expected {
    const char* cd;
    Cents wages, so_sec_wages, medi_wages;
  };
  const Expected people[] = {
      {"ANN", 100000, 100000, 100000},
      {"BEN", 400000, 150000, 400000},
      {"CID", 600000, 590000, 567475},
  };
  SumsPeople w = sums_people(s, "E", "26");
  ASSERT_TRUE(w.status.ok()) << w.status.text();
  ASSERT_EQ(w.people.size(), std::size(people));
  Cents so_sec_wages = 0, medi_wages = 0;
  for (size_t i = 0; i < std::size(people); ++i) {
    const PersonSums& p = w.people[i];
    EXPECT_EQ(p.card.CD.trimmed(), people[i].cd);
    EXPECT_EQ(p.wages, people[i].wages) << people[i].cd;
    EXPECT_EQ(p.so_sec_wages, people[i].so_sec_wages) << people[i].cd;
    EXPECT_EQ(p.medi_wages, people[i].medi_wages) << people[i].cd;
    so_sec_wages += people[i].so_sec_wages;
    medi_wages += people[i].medi_wages;
  }
  EXPECT_EQ(w.so_sec_wages, so_sec_wages);
  EXPECT_EQ(w.medi_wages, medi_wages);
}

TEST_F(TaxSumsTest, LiabilityAcrossAYearEnd) {
  fx.year();
  Liability l = tax_liability(s, "12/01/26", " 1/31/27");
  ASSERT_TRUE(l.status.ok());
  EXPECT_EQ(l.federal, 356940);
  EXPECT_EQ(l.state, 63200);
  EXPECT_EQ(l.city, 800);  // NYC; DIS in none
  // A blank start reads from the first line; the end is a date, not a text.
  Liability all = tax_liability(s, "", "12/31/26");
  Liability year = tax_liability(s, " 1/01/26", "12/31/26");
  EXPECT_EQ(all.federal, year.federal);
  EXPECT_GT(year.federal, 0);
}

TEST_F(TaxSumsTest, OnePassReadsEachCheckOnce) {
  fx.year();
  const Quarter q = quarter_of(3, year());
  reset_records_read(s);
  sums_suta(s, q);
  // The quarter's 12 checks (ABE 3, BEA 6, CAL, DAN, ZED) with their 46 pay
  // lines, one card per employee (ZED has none), and at most one record past
  // the end of each stretch read.
  const uint64_t once = 12 + 46 + 4;
  EXPECT_GE(records_read(s), once);
  EXPECT_LE(records_read(s), once + 12);
}

TEST_F(TaxSumsTest, ARecordHeldElsewhereStopsTheSumInsteadOfShorteningIt) {
  fx.year();
  MemoryConsole other_con;
  Session other(other_con, dir.path());
  open_data_files(other);
  FileOptions o = s.PRM.options();
  o.hold_wait = 1;  // a hundredth of a second
  s.set_options(o);
  other.MST.clear();
  other.MST.CD = "BEA";
  other.MST.hold();
  other.MST.get(other.MST.KEY);
  ASSERT_EQ(other.MST.error(), 0);
  Sums941 sums = sums_941(s, quarter_of(3, year()));
  EXPECT_EQ(sums.status.code(), kNotAvailable);
  EXPECT_EQ(sums_people(s, "E", "26").status.code(), kNotAvailable);
  other.MST.release();
  EXPECT_TRUE(sums_941(s, quarter_of(3, "26")).status.ok());
}

}  // namespace
}  // namespace pay
