// Pay lines belong to exactly one check: the calculation claim between
// stations, the lines of a dead station, storing a check so that a stop at
// any point leaves all of it or none, and the salary entry form around them.
#include <gtest/gtest.h>

#include <map>

#include "../data/counting_env.h"
#include "../data/fault_env.h"
#include "../data/test_util.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "platform/memory_console.h"
#include "screen_util.h"

namespace pay {
namespace {

using test::CountingEnv;
using test::FaultEnv;
using test::TempDir;

constexpr const char* kDate = "12/22/26";

// A company with two salaried employees (52,000.00 a year, weekly): JD with a
// standing taxable bonus, AB without.
void company(Session& s) {
  fixture::company(s, {.fica_limit = 106800, .suta_limit = 0, .futa_limit = 0});
  fixture::category(s, "BONUS", "E", "Y");
  for (const char* cd : {"JD", "AB"}) fixture::employee(s, cd);
  fixture::standing(s, "JD", "BONUS", "E", 10.0);
}

int32_t card_of(Session& s, const char* cd) {
  s.MST.clear();
  s.MST.CD = cd;
  s.MST.get(s.MST.KEY);
  return s.MST.error() ? 0 : s.MST.pointer();
}

// A station in the middle of a check: the claim taken, the lines written.
void calculate(Session& st, CheckState& c, const char* cd, const char* dt = kDate) {
  c.employee = card_of(st, cd);
  st.TRN.clear();
  st.TRN.CD = cd;
  st.TRN.DT = dt;
  ASSERT_EQ(calculate_check(st, c), 0);
}

struct Lines {
  int count = 0;
  int64_t earned = 0, deducted = 0;  // cents
};
Lines lines_of(Session& s, const char* cd, const char* dt = kDate) {
  Lines l;
  s.TAD.clear();
  s.TAD.CD = cd;
  s.TAD.DT = dt;
  s.TAD.set(s.TAD.TADKEY);
  for (s.TAD.next(); s.TAD.error() == 0 && s.TAD.CD == cd && s.TAD.DT == dt; s.TAD.next()) {
    ++l.count;
    (s.TAD.DEDUCTADD == "E" ? l.earned : l.deducted) += s.TAD.ADJAMT.scaled();
  }
  return l;
}

// The stored check of the pair, if any, adds up: its lines make its totals
// and the card's year-to-date gross is the sum of the stored checks.
void expect_whole(Session& s, const char* cd, const char* dt = kDate) {
  s.TRN.clear();
  s.TRN.CD = cd;
  s.TRN.DT = dt;
  s.TRN.get(s.TRN.KEY1);
  ASSERT_EQ(s.TRN.error(), 0) << "no stored check of " << cd;
  const TrnRec t = s.TRN.rec();
  Lines l = lines_of(s, cd, dt);
  EXPECT_EQ(l.earned, t.TOTADD.scaled()) << cd;
  EXPECT_EQ(l.deducted, t.TOTDED.scaled()) << cd;
  int64_t year = 0;
  s.TRN.clear();
  s.TRN.CD = cd;
  s.TRN.set(s.TRN.KEY1);
  for (s.TRN.next(); s.TRN.error() == 0 && s.TRN.CD == cd; s.TRN.next()) year += s.TRN.GROSS.scaled();
  s.MST.get(card_of(s, cd));
  EXPECT_EQ(s.MST.GROSS_TODT.scaled(), year) << cd;
}

class ClaimTest : public ::testing::Test {
 protected:
  ClaimTest() : s(con, dir.path()) {
    open_data_files(s);
    company(s);
    s.MEM.DT = kDate;
  }
  // A second station on the same directory.
  struct Station {
    explicit Station(const std::string& d) : s(con, d) {
      open_data_files(s);
      s.PRM.get(1);
      s.MEM.DT = kDate;
    }
    MemoryConsole con;
    Session s;
  };
  TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(ClaimTest, F2AfterChangingTheEmployeeNeverReachesAStoredCheck) {
  CheckState stored;
  calculate(s, stored, "AB");
  std::string why;
  ASSERT_EQ(store_check(s, stored, &why), 0) << why;
  const Lines ab = lines_of(s, "AB");
  // JD calculated, then back up to the employee, AB typed (paid on this date
  // already) and F2 pressed on the date.
  con.type("JD").push({kEnter, kEnter, kEnter});
  con.then([&] { ASSERT_EQ(lines_of(s, "JD").count, 3); });
  con.push({kUp, kUp, kUp}).type("AB").push(kEnter);
  con.push(kF2).then([&] {
    EXPECT_EQ(con.text().find("EARNINGS / DEDUCTIONS  IN  PAY OF"), std::string::npos);
    // Moving to another employee gave up JD's check.
    EXPECT_EQ(lines_of(s, "JD").count, 0);
  });
  con.push(kCtrlEsc);
  CALPAYFRM(s);
  EXPECT_EQ(lines_of(s, "AB").count, ab.count);
  expect_whole(s, "AB");
  EXPECT_EQ(s.TRN.records(), 1);
}

TEST_F(ClaimTest, LinesOfAStationThatDiedAreSweptByTheNextClaim) {
  {
    Station dead(dir.path());
    CheckState c;
    calculate(dead.s, c, "JD");
    ASSERT_EQ(lines_of(s, "JD").count, 3);
    // Its process ends without a word: the files close, the claim goes, the
    // lines stay.
  }
  // The next calculation of that employee and date: F2 lists only its own
  // three lines, and the check stored adds up.
  con.type("JD").push({kEnter, kEnter, kEnter});
  con.push(kF2).then([&] {
    EXPECT_NE(con.text().find("EARNINGS / DEDUCTIONS  IN  PAY OF"), std::string::npos);
    EXPECT_EQ(lines_of(s, "JD").count, 3);
  });
  con.push(kEsc).type("Y").push(kEnter).push(kEsc);
  CALPAYFRM(s);
  expect_whole(s, "JD");
  EXPECT_EQ(s.TAD.records(), 3);
}

TEST_F(ClaimTest, SecondStationOnTheSamePairIsToldAndTheFirstCheckStaysWhole) {
  Station first(dir.path());
  CheckState c;
  calculate(first.s, c, "JD");
  // This station asks for the same employee and date: told, back to the
  // employee field, nothing written.
  con.type("JD").push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find(kBeingPaidElsewhere), std::string::npos);
    EXPECT_EQ(lines_of(s, "JD").count, 3);
  });
  // The cursor is on the employee again: another employee goes ahead.
  con.type("AB").push({kEnter, kEnter, kEnter}).then([&] {
    EXPECT_EQ(lines_of(s, "AB").count, 2);
    // The first station stores meanwhile.
    std::string why;
    EXPECT_EQ(store_check(first.s, c, &why), 0) << why;
  });
  con.type("Y").push(kEnter);
  // JD once more: now paid.
  con.type("JD").push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("Already Paid This Employee"), std::string::npos);
  });
  con.push(kCtrlEsc);
  CALPAYFRM(s);
  expect_whole(s, "JD");
  expect_whole(s, "AB");
  EXPECT_EQ(s.TRN.records(), 2);
}

TEST_F(ClaimTest, EmployeeDeletedAtAnotherStationIsSaidOnTheForm) {
  Station other(dir.path());
  con.type("AB").push({kEnter, kEnter, kEnter}).then([&] {
    other.s.MST.get(card_of(other.s, "AB"));
    other.s.MST.del();
    ASSERT_EQ(other.s.MST.error(), 0);
  });
  con.type("Y").push(kEnter).then([&] {
    EXPECT_NE(con.text().find(kEmployeeDeleted), std::string::npos) << con.text();
    EXPECT_EQ(con.text().find("Program Stop"), std::string::npos);
    EXPECT_EQ(s.TRN.records(), 0);
    EXPECT_EQ(lines_of(s, "AB").count, 0);
  });
  // Back on the employee field.
  con.type("JD").push({kEnter, kEnter, kEnter}).type("Y").push(kEnter).push(kEsc);
  CALPAYFRM(s);
  expect_whole(s, "JD");
}

TEST_F(ClaimTest, LineWrittenThroughF2IsSpelledAsItsCategoryAndCarriesTheBar) {
  // Bar row of the pay-line list: the window is at row 8, column 29; its
  // list rows start at row 7, the bar at column 5.
  auto bar_text = [&] {
    for (int r = 8 + 7 - 1; r < 8 + 7 - 1 + 7; ++r)
      if (con.cell(r, 29 + 5 - 1).attr == colours::kBar) return test::at(con, r, 29 + 6 - 1, 8);
    return std::string("no bar");
  };
  con.type("AB").push({kEnter, kEnter, kEnter}).push(kF2);
  // Lines: MEDI, SO SEC (taxes). A bonus sorts before them, and replaces them.
  con.push(kIns).type("bonus").push(kEnter).type("50").push(kEnter);
  con.then([&] { EXPECT_EQ(bar_text(), "BONUS   "); });
  con.push(kEsc).type("Y").push(kEnter).push(kEsc);
  CALPAYFRM(s);
  expect_whole(s, "AB");
  s.TAD.clear();
  s.TAD.CD = "AB";
  s.TAD.DT = kDate;
  s.TAD.ADJNM = "BONUS";
  s.TAD.get(s.TAD.TADKEY2);
  ASSERT_EQ(s.TAD.error(), 0);
  EXPECT_EQ(s.TAD.ADJNM.str(), "BONUS   ");
}

TEST(StoringACheck, FourSyncsOneForEachFileItWritesAndOneForTheCardsOldImage) {
  TempDir dir;
  CountingEnv env;
  MemoryConsole con;
  Session s(con, dir.path(), &env);
  open_data_files(s);
  company(s);
  // A first check makes every key file dirty once; the second is the steady state.
  for (const char* dt : {"12/15/26", kDate}) {
    CheckState c;
    calculate(s, c, "JD", dt);
    env.syncs = 0;
    std::string why;
    ASSERT_EQ(store_check(s, c, &why), 0) << why;
  }
  // The check and its lines (one sync each), and the employee card, whose
  // rewrite first makes its old image durable so that a torn write can be
  // undone (two).
  EXPECT_EQ(env.syncs, 4);
  expect_whole(s, "JD");
}

// A stop (the station killed or the power cut) after each write of storing a
// check in turn: after the start-up that follows, the check is there whole or
// not at all, and the next claim finds no line that is not its own.
TEST(StoringACheck, StopAtAnyWriteLeavesAllOfTheCheckOrNone) {
  int mended_somewhere = 0, stored_somewhere = 0, absent_somewhere = 0;
  for (int writes = 0; writes < 40; ++writes) {
    SCOPED_TRACE("stopped after " + std::to_string(writes) + " writes");
    TempDir dir;
    FaultEnv env;
    bool done;
    {
      MemoryConsole con;
      Session s(con, dir.path(), &env);
      open_data_files(s);
      company(s);
      CheckState c;
      calculate(s, c, "JD");
      env.fail_writes_after(writes);
      std::string why;
      done = store_check(s, c, &why) == 0;
      env.stop();
    }
    env.power_cut(writes % 3 * 0.5, unsigned(writes));
    MemoryConsole con;
    Session s(con, dir.path(), &env);
    open_data_files(s);
    mended_somewhere += repair_year_to_date(s);
    s.TRN.clear();
    s.TRN.CD = "JD";
    s.TRN.DT = kDate;
    s.TRN.get(s.TRN.KEY1);
    if (s.TRN.error() == 0) {
      ++stored_somewhere;
      expect_whole(s, "JD");
    } else {
      ++absent_somewhere;
      EXPECT_FALSE(done) << "a check reported stored is gone";
      s.MST.get(card_of(s, "JD"));
      EXPECT_EQ(s.MST.GROSS_TODT.scaled(), 0);
      CheckState c;
      ASSERT_EQ(claim_check(s, c, "JD", kDate), 0);
      EXPECT_EQ(lines_of(s, "JD").count, 0);
    }
    if (done && writes > 0) break;
  }
  EXPECT_GT(stored_somewhere, 0);
  EXPECT_GT(absent_somewhere, 0);
  EXPECT_GT(mended_somewhere, 0) << "no stop fell between the check and the card";
}

TEST_F(ClaimTest, StoredCheckIsNotDeletedWhileAnotherStationWorksOnIt) {
  CheckState c;
  calculate(s, c, "JD");
  std::string why;
  ASSERT_EQ(store_check(s, c, &why), 0) << why;
  const int32_t check = s.TRN.pointer();
  Station other(dir.path());
  CheckState theirs;
  ASSERT_EQ(claim_check(other.s, theirs, "JD", kDate), 0);
  s.TRN.get(check);
  EXPECT_EQ(delete_check(s, &why), kNotAvailable);
  EXPECT_EQ(why, kBeingPaidElsewhere);
  expect_whole(s, "JD");
  release_claim(other.s, theirs);
  s.TRN.get(check);
  EXPECT_EQ(delete_check(s, &why), 0) << why;
  EXPECT_EQ(s.TRN.records(), 0);
  EXPECT_EQ(s.TAD.records(), 0);
  s.MST.get(card_of(s, "JD"));
  EXPECT_EQ(s.MST.GROSS_TODT.scaled(), 0);
  EXPECT_FALSE(s.claims.holds("JD", kDate));
}

TEST_F(ClaimTest, ShortCardIsMendedUnlessTheEmployeeIsBeingPaid) {
  // A check stored whose card was never updated.
  s.TRN.clear();
  s.TRN.CD = "jd";
  s.TRN.DT = " 1/05/26";
  s.TRN.GROSS = 1234.56;
  s.TRN.add();
  Station other(dir.path());
  CheckState c;
  ASSERT_EQ(claim_check(other.s, c, "JD", kDate), 0);
  EXPECT_EQ(repair_year_to_date(s), 0);  // JD is being paid elsewhere
  release_claim(other.s, c);
  // The next calculation mends the card before it reads the year to date.
  CheckState mine;
  calculate(s, mine, "JD");
  s.MST.get(card_of(s, "JD"));
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 1234.56);
  EXPECT_EQ(repair_year_to_date(s), 0);  // nothing left to mend
}

}  // namespace
}  // namespace pay
