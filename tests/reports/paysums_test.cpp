// The shared sums of the pay reports: which checks and lines count, dates as
// dates, every local tax, each record read once.
#include "reports/paysums.h"

#include <gtest/gtest.h>

#include <fstream>

#include "company.h"
#include "data/range_cursor.h"
#include "data/record_format.h"
#include "platform/memory_console.h"
#include "../data/test_util.h"

namespace pay {
namespace {

class PaySumsTest : public ::testing::Test {
 protected:
  PaySumsTest() : s(con, dir.path()) {
    open_data_files(s);
    test::fixture_company(s);
  }
  // "CD mm/dd/yy" of every check the period yields, in the order given.
  std::vector<std::string> checks(const Period& p) {
    std::vector<std::string> out;
    EXPECT_TRUE((for_each_check(s, p, [&](const CheckSums& c) { out.push_back(c.code + " " + c.trn.DT.str()); })).ok());
    return out;
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(PaySumsTest, DatesCompareAsDates) {
  struct Case {
    const char *from, *to;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"12/01/26",
       "12/31/26",
       {"AH 12/04/26", "BS 12/04/26", "AH 12/18/26", "BS 12/18/26", "CC 12/18/26", "AH 12/31/26"}},
      // Across the year end, and no check of another year's December.
      {"12/10/26", " 1/31/27", {"AH 12/18/26", "BS 12/18/26", "CC 12/18/26", "AH 12/31/26", "AH  1/08/27"}},
      {"12/18/26", "12/18/26", {"AH 12/18/26", "BS 12/18/26", "CC 12/18/26"}},
      {"11/01/26", "11/30/26", {"AH 11/27/26"}},
      {"12/01/25", "12/31/25", {"AH 12/19/25"}},
      {"12/19/26", "12/30/26", {}},
      {"12/31/26", "12/01/26", {}},  // an end before the start
  };
  for (const auto& c : cases) EXPECT_EQ(checks(Period::between(c.from, c.to)), c.want) << c.from << "-" << c.to;
  EXPECT_EQ(checks(Period::year(2026)).size(), 7u);
  EXPECT_EQ(checks(Period::all()).size(), 9u);
  EXPECT_EQ(checks(Period::year_to("12/18/26")),
            (std::vector<std::string>{"AH 11/27/26", "AH 12/04/26", "BS 12/04/26", "AH 12/18/26", "BS 12/18/26",
                                      "CC 12/18/26"}));
}

TEST_F(PaySumsTest, ACheckWithItsLinesEveryLocalTaxCounted) {
  std::vector<CheckSums> got;
  ASSERT_TRUE((for_each_check(s, Period::day("12/18/26"), [&](const CheckSums& c) { got.push_back(c); })).ok());
  ASSERT_EQ(got.size(), 3u);
  const CheckSums& ah = got[0];
  EXPECT_EQ(ah.code, "AH");
  EXPECT_EQ(ah.date, 20261218);
  ASSERT_EQ(ah.deductions.size(), 5u);
  EXPECT_EQ(ah.deductions[0].name, "401K");
  EXPECT_EQ(ah.deductions[4].name, "LOAN");
  ASSERT_EQ(ah.earnings.size(), 2u);
  EXPECT_EQ(ah.taxes.size(), 6u);
  EXPECT_EQ(ah.so_sec, 3286);
  EXPECT_EQ(ah.medi, 769);
  EXPECT_EQ(ah.fed, 5530);
  EXPECT_EQ(ah.state, 2140);
  EXPECT_EQ(ah.local, 980 + 245);
  ASSERT_EQ(ah.locals.size(), 2u);
  EXPECT_EQ(ah.base(), 50000);
  EXPECT_EQ(ah.regular(), 48000);  // gross after the pre-tax deduction, without earnings
  EXPECT_EQ(ah.earnings_total() - ah.deductions_total() - ah.taxes_total() + ah.base(), ah.trn.NETAMT.scaled());
  EXPECT_EQ(got[1].dis, 120);
  EXPECT_EQ(got[1].local, 0);
  // The lines of the calculation in progress ("BT") belong to no check.
  for (const auto& c : got) EXPECT_NE(c.code, "BT");
}

TEST_F(PaySumsTest, TotalsPerEmployeeAndPeriod) {
  std::map<std::string, PaySums> by;
  ASSERT_TRUE((sums_by_employee(s, Period::between("12/01/26", "12/31/26"), &by)).ok());
  ASSERT_EQ(by.size(), 3u);
  const PaySums& ah = by["AH"];
  EXPECT_EQ(ah.checks, 3);
  EXPECT_EQ(ah.base, 147500);
  EXPECT_EQ(ah.line("health"), 4500);
  EXPECT_EQ(ah.line("SO SEC"), 3286 + 2821 + 3100);
  EXPECT_EQ(ah.local, 980 + 245 + 840);
  EXPECT_EQ(ah.taxes.at("YONK"), 245);

  PaySums all;
  ASSERT_TRUE(sums_of_period(s, Period::between("12/01/26", "12/31/26"), &all).ok());
  PaySums again;
  for (const auto& [cd, e] : by) again.add(e);
  EXPECT_EQ(all.checks, 6);
  EXPECT_EQ(all.net, again.net);
  EXPECT_EQ(all.dis, 240);
  EXPECT_EQ(all.earnings.at("BONUS"), 15000);
  EXPECT_EQ(all.other, 16225);
  EXPECT_EQ(all.regular + all.other, all.gross);
}

TEST_F(PaySumsTest, EachRecordReadOnce) {
  // A period of one month reads that month's checks and lines (of every
  // year), and in each file the one record after them that ends the month.
  s.TRN.reset_stats();
  s.TAD.reset_stats();
  PaySums p;
  ASSERT_TRUE(sums_of_period(s, Period::between("11/01/26", "11/30/26"), &p).ok());
  EXPECT_EQ(s.TRN.stats().records_read, 1u + 1);
  EXPECT_EQ(s.TAD.stats().records_read, 3u + 1);

  // A year: every check and line of the file once.
  s.TRN.reset_stats();
  s.TAD.reset_stats();
  ASSERT_TRUE(sums_of_period(s, Period::year(2026), &p).ok());
  EXPECT_EQ(s.TRN.stats().records_read, uint64_t(s.TRN.records()));
  EXPECT_EQ(s.TAD.stats().records_read, uint64_t(s.TAD.records()));
}

TEST_F(PaySumsTest, AMonthWrittenWithALeadingZeroIsStillFound) {
  test::check(s, "ZZ", "03/05/26", 0, 100.00, {{"T", "FED", 10.00}});
  test::check(s, "ZZ", " 3/06/26", 0, 100.00, {{"T", "FED", 10.00}});
  std::map<std::string, PaySums> by;
  ASSERT_TRUE(sums_by_employee(s, Period::between(" 3/01/26", " 3/31/26"), &by).ok());
  EXPECT_EQ(by["ZZ"].checks, 2);
  EXPECT_EQ(by["ZZ"].fed, 2000);
}

// The record number of a pay line of the fixture company.
int32_t line_record(Session& s, const char* cd, const char* dt, const char* name) {
  s.TAD.clear();
  s.TAD.DT = dt;
  s.TAD.CD = cd;
  RangeCursor c(s.TAD, s.TAD.TADKEY1, [&] { return s.TAD.DT == dt && s.TAD.CD == cd; });
  while (c.next())
    if (s.TAD.ADJNM == name) return s.TAD.pointer();
  return 0;
}

TEST(PaySumsFaultTest, APayLineThatCannotBeReadEndsTheSumsWithItsError) {
  // The second deduction of the third check of December: read after two
  // whole checks and in the middle of the third one's lines.
  struct Case {
    const char* what;
    bool damaged;  // else held by another station
    int code;
  };
  const Case cases[] = {{"held", false, kNotAvailable}, {"damaged", true, kDamagedRecord}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    MemoryConsole con, con2;
    Session s(con, dir.path());
    FileOptions o = s.PRM.options();
    o.sync = false;
    o.hold_wait = 0;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
    const int32_t health = line_record(s, "AH", "12/18/26", "HEALTH");
    ASSERT_GT(health, 0);
    Session other(con2, dir.path());
    if (c.damaged) {
      s.TAD.close();
      std::fstream f(s.TAD.path(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(4096 + std::streamoff(health - 1) * format::slot_size_for(sizeof(TadRec)) + 8);
      f.put('#');
      f.close();
      s.TAD.open();
      ASSERT_EQ(s.TAD.error(), 0);
    } else {
      open_data_files(other);
      other.TAD.hold();
      other.TAD.get(health);
      ASSERT_EQ(other.TAD.error(), 0);
    }

    const Period december = Period::between("12/01/26", "12/31/26");
    std::vector<std::string> handed;
    Status st =
        for_each_check(s, december, [&](const CheckSums& k) { handed.push_back(k.code + " " + k.trn.DT.str()); });
    EXPECT_EQ(st.code(), c.code);
    EXPECT_EQ(st.text().rfind(s.TAD.def().file_name + ": ", 0), 0u) << st.text();
    // Never the check with a line left out, nor any after it.
    EXPECT_EQ(handed, (std::vector<std::string>{"AH 12/04/26", "BS 12/04/26"}));
    PaySums sums;
    EXPECT_EQ(sums_of_period(s, december, &sums).code(), c.code);
    std::map<std::string, PaySums> by;
    EXPECT_EQ(sums_by_employee(s, december, &by).code(), c.code);
  }
}

}  // namespace
}  // namespace pay
