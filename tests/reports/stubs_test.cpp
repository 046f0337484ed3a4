// What a stub shows for a stored check: totals that equal the check, the
// "OTHER" rows, year to date up to the pay date, the regular pay.
#include "reports/stubs.h"

#include <gtest/gtest.h>

#include <optional>

#include "company.h"
#include "platform/memory_console.h"
#include "../data/test_util.h"

namespace pay {
namespace {

class StubsTest : public ::testing::Test {
 protected:
  StubsTest() : s(con, dir.path()) {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
  }
  // The stub of one check, with the year to date as STUBRPT counts it.
  Stub stub_of(const std::string& code, const std::string& date) {
    std::map<std::string, PaySums> ytd;
    EXPECT_TRUE((sums_by_employee(s, Period::year_to(date), &ytd)).ok());
    Stub out;
    bool found = false;
    EXPECT_TRUE(for_each_check(s, Period::day(date), [&](const CheckSums& c) {
                  if (c.code != code) return;
                  std::optional<MstRec> card;
                  EXPECT_TRUE(read_card(s, c.trn.CD.view(), &card).ok());
                  out = make_stub(c, card ? &*card : nullptr, ytd[c.code], "NYS");
                  found = true;
                }).ok());
    EXPECT_TRUE(found) << code << date;
    return out;
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(StubsTest, EveryStubAddsUpToItsCheck) {
  int n = 0;
  ASSERT_TRUE(for_each_check(s, Period::all(), [&](const CheckSums& c) {
                const Stub st = make_stub(c, nullptr, PaySums{}, "NYS");
                Cents lines_d = 0, lines_t = 0, lines_e = 0;
                for (const auto& l : c.deductions) lines_d += l.amount;
                for (const auto& l : c.taxes) lines_t += l.amount;
                for (const auto& l : c.earnings) lines_e += l.amount;
                SCOPED_TRACE(c.code + " " + c.trn.DT.str());
                EXPECT_EQ(st.earnings - st.taxes - st.deducted, c.trn.NETAMT.scaled());
                EXPECT_EQ(st.net, c.trn.NETAMT.scaled());
                EXPECT_EQ(st.deducted, lines_d);
                EXPECT_EQ(st.taxes, lines_t);
                EXPECT_EQ(st.earnings - st.regular.amount, lines_e);
                EXPECT_LE(st.additions.size(), 3u);
                EXPECT_LE(st.deductions.size(), 4u);
                ++n;
              }).ok());
  EXPECT_EQ(n, 9);
}

TEST_F(StubsTest, MoreLinesThanRowsEndInOther) {
  const Stub st = stub_of("AH", "12/18/26");
  ASSERT_EQ(st.deductions.size(), 4u);
  EXPECT_EQ(st.deductions[0].name, "401K");
  EXPECT_EQ(st.deductions[2].name, "DENTAL");
  EXPECT_EQ(st.deductions[3].name, "OTHER");
  EXPECT_EQ(st.deductions[3].current, 750 + 1000);  // UNION and LOAN
  EXPECT_EQ(st.deductions[3].ytd, 750 + 1000);
  ASSERT_EQ(st.additions.size(), 2u);  // two fit in three rows
  EXPECT_EQ(st.additions[1].name, "TIPS");
  // Two local taxes: one "OTHER" row with both.
  ASSERT_TRUE(st.other_tax);
  EXPECT_EQ(st.other.name, "OTHER");
  EXPECT_EQ(st.other.current, 980 + 245);
  EXPECT_EQ(st.other.ytd, 980 + 245 + 840);
  // A single other tax keeps its name.
  const Stub bs = stub_of("BS", "12/18/26");
  ASSERT_TRUE(bs.other_tax);
  EXPECT_EQ(bs.other.name, "DIS");
  EXPECT_EQ(bs.other.current, 120);
  EXPECT_FALSE(stub_of("CC", "12/18/26").other_tax);
}

TEST_F(StubsTest, YearToDateUpToAndIncludingThePayDate) {
  // Not the check of 12/31/26 nor that of the year before.
  const Stub st = stub_of("AH", "12/18/26");
  EXPECT_EQ(st.so_sec.ytd, 3100 + 2821 + 3286);
  EXPECT_EQ(st.fed.ytd, 5200 + 4700 + 5530);
  EXPECT_EQ(st.state.ytd, 1815 + 2140);
  EXPECT_EQ(st.deductions[1].ytd, 3000);  // HEALTH
  EXPECT_EQ(st.gross_ytd, 50000 + 45500 + 54225);
  // The first check of a year starts again.
  const Stub jan = stub_of("AH", " 1/08/27");
  EXPECT_EQ(jan.so_sec.ytd, 3224);
  EXPECT_EQ(jan.gross_ytd, 52000);
}

TEST_F(StubsTest, RegularPayFromTheCheck) {
  struct Case {
    const char* pay;
    double rate, hours, base;
    RegularPay want;  // the amount in cents
  };
  const Case cases[] = {
      {"H", 12.50, 40, 500.00, {40, 12.50, 50000}}, {"A", 26000, 0, 1000.00, {0, 0, 100000}},
      {"A", 26000, 40, 1000.00, {0, 0, 100000}},     // a salary's hours show no rate
      {"H", 13.00, 40, 500.00, {40, 12.50, 50000}},  // the card changed since the check
      {"H", 12.50, 0, 0.00, {0, 12.50, 0}},
  };
  for (const auto& c : cases) {
    CheckSums check;
    check.trn.HRSWRKD = c.hours;
    check.trn.NETAMT = c.base;
    MstRec card{};
    card.MTHHRLY = c.pay;
    card.GROSS = c.rate;
    const RegularPay got = regular_pay(check, &card);
    EXPECT_DOUBLE_EQ(got.hours, c.want.hours) << c.pay << c.rate;
    EXPECT_DOUBLE_EQ(got.rate, c.want.rate) << c.pay << c.rate;
    EXPECT_EQ(got.amount, c.want.amount) << c.pay << c.rate;
  }
  // No card: the check's own wages, no rate.
  CheckSums check;
  check.trn.HRSWRKD = 40;
  check.trn.NETAMT = 500;
  const RegularPay none = regular_pay(check, nullptr);
  EXPECT_EQ(none.amount, 50000);
  EXPECT_DOUBLE_EQ(none.rate, 0);
}

}  // namespace
}  // namespace pay
