// Pay lines belong to exactly one check: the calculation claim between
// stations, the lines of a dead station, storing a check so that a stop at
// any point leaves all of it or none, and the salary entry form around them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/check_lookup.h"
#include "pay/check_repair.h"
#include "pay/paycheck.h"
#include "platform/memory_console.h"
#include "screen_util.h"
#include "../data/counting_env.h"
#include "../data/fault_env.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::CountingEnv;
using test::FaultEnv;
using test::ForwardingFile;
using test::TempDir;

// A disk that fails on demand: syncs (fdatasync) from the n-th one counted
// from fail_syncs_from, that one alone or every one from there on, with
// ENOSPC as a full disk answers; and every read of the files whose names end
// with a suffix, with EIO (with `after_a_sync`, only once a sync has failed).
class FailingDiskEnv : public EnvWrapper {
 public:
  FailingDiskEnv() : EnvWrapper(posix_env()) {}
  void fail_syncs_from(int n, bool only_that_one) {
    syncs_ = 0;
    fail_from_ = n;
    only_one_ = only_that_one;
  }
  void fail_reads_of(std::string suffix, bool after_a_sync = false) {
    read_suffix_ = std::move(suffix);
    reads_after_sync_ = after_a_sync;
  }
  void heal() {
    fail_from_ = 0;
    read_suffix_.clear();
  }
  int failed_syncs = 0;
  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override { return wrap(p, base_->open(p, o), o); }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    return wrap(p, base_->open_or_create(p, o), o);
  }

 private:
  struct File : ForwardingFile {
    File(FailingDiskEnv* e, std::string p, std::unique_ptr<EnvFile> b)
        : ForwardingFile(std::move(b)), env(e), path(std::move(p)) {}
    IoStatus sync() override {
      if (env->fail_from_ > 0) {
        const int n = ++env->syncs_;
        if (n == env->fail_from_ || (n > env->fail_from_ && !env->only_one_)) {
          env->failed_syncs++;
          return IoStatus::Errno(ENOSPC, "fdatasync " + path);
        }
      }
      return ForwardingFile::sync();
    }
    bool unreadable() const {
      const std::string& x = env->read_suffix_;
      if (env->reads_after_sync_ && env->failed_syncs == 0) return false;
      return !x.empty() && path.size() >= x.size() && path.compare(path.size() - x.size(), x.size(), x) == 0;
    }
    IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (unreadable()) return IoStatus::Errno(EIO, "read " + path);
      return ForwardingFile::read(off, buf, n, got);
    }
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (unreadable()) return IoStatus::Errno(EIO, "read " + path);
      return ForwardingFile::read_fresh(off, buf, n, got);
    }
    FailingDiskEnv* env;
    std::string path;
  };
  IoStatus wrap(const std::string& p, IoStatus st, std::unique_ptr<EnvFile>* o) {
    if (st.ok()) *o = std::make_unique<File>(this, p, std::move(*o));
    return st;
  }
  int syncs_ = 0, fail_from_ = 0;
  bool only_one_ = false, reads_after_sync_ = false;
  std::string read_suffix_;
};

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
void calculate(Session& st, PayCheck& c, const char* cd, const char* dt = kDate) {
  c.set_employee(card_of(st, cd));
  st.TRN.clear();
  st.TRN.CD = cd;
  st.TRN.DT = dt;
  const Status st_calc = c.calculate();
  ASSERT_TRUE(st_calc.ok()) << st_calc.text();
}

// Stores the check, with the text of a failure.
::testing::AssertionResult stored(PayCheck& c) {
  const Status st = c.store();
  if (st.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << st.code() << " " << st.text();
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
  PayCheck paid_ab(s);
  calculate(s, paid_ab, "AB");
  std::string why;
  ASSERT_TRUE(stored(paid_ab));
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
    PayCheck c(dead.s);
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
  PayCheck c(first.s);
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
    EXPECT_TRUE(stored(c));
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

TEST(StoringACheck, FourSyncsOneForEachFileItWrites) {
  TempDir dir;
  CountingEnv env;
  MemoryConsole con;
  Session s(con, dir.path(), &env);
  open_data_files(s);
  company(s);
  // A first check makes every key file dirty once; the second is the steady state.
  for (const char* dt : {"12/15/26", kDate}) {
    PayCheck c(s);
    calculate(s, c, "JD", dt);
    env.syncs = 0;
    std::string why;
    ASSERT_TRUE(stored(c));
  }
  // The lines, the audit journal's announcement, the check and the employee
  // card, one sync each: the card's rewrite makes its journal entry durable
  // and its slot waits for the next sync of the file (a card a power cut
  // leaves short is mended at start-up); the audit entry that confirms the
  // check is durable with the next one written.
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
      PayCheck c(s);
      calculate(s, c, "JD");
      env.fail_writes_after(writes);
      std::string why;
      done = c.store().ok();
      env.stop();
    }
    env.power_cut(writes % 3 * 0.5, unsigned(writes));
    MemoryConsole con;
    Session s(con, dir.path(), &env);
    open_data_files(s);
    int mended = 0;
    repair_year_to_date(s, &mended);
    mended_somewhere += mended;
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
      PayCheck c(s);
      ASSERT_TRUE(c.claim("JD", kDate).ok());
      EXPECT_EQ(lines_of(s, "JD").count, 0);
    }
    if (done && writes > 0) break;
  }
  EXPECT_GT(stored_somewhere, 0);
  EXPECT_GT(absent_somewhere, 0);
  EXPECT_GT(mended_somewhere, 0) << "no stop fell between the check and the card";
}

TEST_F(ClaimTest, StoredCheckIsNotDeletedWhileAnotherStationWorksOnIt) {
  PayCheck c(s);
  calculate(s, c, "JD");
  std::string why;
  ASSERT_TRUE(stored(c));
  const int32_t check = s.TRN.pointer();
  Station other(dir.path());
  PayCheck theirs(other.s);
  ASSERT_TRUE(theirs.claim("JD", kDate).ok());
  s.TRN.get(check);
  EXPECT_EQ(delete_check(s), Status::Error(kNotAvailable, kBeingPaidElsewhere));
  expect_whole(s, "JD");
  theirs.abandon();
  s.TRN.get(check);
  const Status deleted = delete_check(s);
  EXPECT_TRUE(deleted.ok()) << deleted.text();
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
  PayCheck c(other.s);
  ASSERT_TRUE(c.claim("JD", kDate).ok());
  int mended = -1;
  repair_year_to_date(s, &mended);
  EXPECT_EQ(mended, 0);  // JD is being paid elsewhere
  c.abandon();
  // The next calculation mends the card before it reads the year to date.
  PayCheck mine(s);
  calculate(s, mine, "JD");
  s.MST.get(card_of(s, "JD"));
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 1234.56);
  repair_year_to_date(s, &mended);
  EXPECT_EQ(mended, 0);  // nothing left to mend
}

std::string base_name(const std::string& file) { return file.substr(0, file.find('.')); }

// Every pay line, counted by employee and date as stored.
std::map<std::string, int> all_lines(Session& s) {
  std::map<std::string, int> n;
  s.TAD.scan([&](int32_t, const uint8_t* rec) {
    TadRec l;
    std::memcpy(&l, rec, sizeof l);
    n[l.CD.str() + l.DT.str()]++;
  });
  EXPECT_EQ(s.TAD.error(), 0);
  return n;
}

// What start-up does to the data before the first station's work: cards
// short of their checks raised, lines of no check and no live claim deleted.
void start_up(Session& s) {
  const Status repaired = repair_year_to_date(s);
  EXPECT_EQ(repaired.text(), "");
  const Status swept = sweep_orphan_lines(s);
  EXPECT_EQ(swept.code(), 0) << swept.text();
}

// The pair's check is there with every one of its lines, or neither the
// check nor any line is; with `settled`, the card's year-to-date gross is
// also the sum of the stored checks. Whether the check is there.
bool expect_whole_or_none(Session& s, const char* cd, bool settled) {
  s.TRN.clear();
  s.TRN.CD = cd;
  s.TRN.DT = kDate;
  s.TRN.get(s.TRN.KEY1);
  const bool there = s.TRN.error() == 0;
  if (there) {
    const TrnRec t = s.TRN.rec();
    const Lines l = lines_of(s, cd);
    EXPECT_GT(l.count, 0) << "a stored check without its lines";
    EXPECT_EQ(l.earned, t.TOTADD.scaled());
    EXPECT_EQ(l.deducted, t.TOTDED.scaled());
  } else {
    EXPECT_EQ(s.TRN.error(), kRecordNotFound);
    EXPECT_EQ(lines_of(s, cd).count, 0) << "lines of no check";
  }
  if (settled) {
    s.MST.get(card_of(s, cd));
    EXPECT_EQ(s.MST.GROSS_TODT.scaled(), there ? s.TRN.GROSS.scaled() : 0);
  }
  return there;
}

// The salary entry form stores a check while a sync fails, the operator
// goes on past the program-stop window and leaves the form. Each sync of the
// store in turn fails: that one alone, every one from there on (a disk that
// stays full), or every one from there on with the checks unreadable from the
// first failure, so that a failed add cannot be read back until the operator
// has seen the program-stop window. After the form and after the next
// start-up the check is whole or absent, never a check without its lines,
// and the form said which.
TEST(StoringACheck, SyncFailingAtAnyOfItsSyncsLeavesTheWholeCheckOrNone) {
  enum Disk { kOneSyncFails, kStaysFull, kStaysFullChecksUnreadable };
  std::map<std::string, int> told;
  int stored = 0, absent = 0;
  for (Disk disk : {kOneSyncFails, kStaysFull, kStaysFullChecksUnreadable}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("disk " + std::to_string(disk) + ", sync " + std::to_string(n) + " fails");
      ASSERT_LT(n, 20) << "the store never got past its syncs";
      TempDir dir;
      FailingDiskEnv env;
      bool stops = false;
      {
        MemoryConsole con;
        Session s(con, dir.path(), &env);
        open_data_files(s);
        company(s);
        s.MEM.DT = kDate;
        con.type("JD").push({kEnter, kEnter, kEnter}).then([&] {
          ASSERT_EQ(lines_of(s, "JD").count, 3);
          env.fail_syncs_from(n, disk == kOneSyncFails);
          if (disk == kStaysFullChecksUnreadable) env.fail_reads_of("EMPTRN.DAT", true);
        });
        con.type("Y").push(kEnter);
        // Enter on each program-stop window, then Ctrl-Esc out of the form.
        std::function<void()> answer = [&] {
          if (con.text().find("Program Stop") != std::string::npos) {
            stops = true;
            env.fail_reads_of("");  // readable again by the time the operator goes on; still full
            con.push(kEnter).then([&] {
              for (const char* text : {kNotStored, kStoredCardLater, kLeftToStartUp})
                if (con.text().find(text) != std::string::npos) told[text]++;
              answer();
            });
          } else {
            con.push(kCtrlEsc);
          }
        };
        con.then(answer);
        CALPAYFRM(s);
        env.heal();
        if (env.failed_syncs == 0) {
          EXPECT_TRUE(expect_whole_or_none(s, "JD", true));
          break;  // past the last sync of the store
        }
        EXPECT_TRUE(stops) << "a store that failed said nothing";
        expect_whole_or_none(s, "JD", false);
      }
      MemoryConsole con;
      Session s(con, dir.path());
      open_data_files(s);
      start_up(s);
      (expect_whole_or_none(s, "JD", true) ? stored : absent)++;
    }
  }
  EXPECT_GT(stored, 0) << "no failure left a stored check";
  EXPECT_GT(absent, 0) << "no failure left nothing";
  EXPECT_GT(told[kNotStored], 0);
  EXPECT_GT(told[kStoredCardLater], 0);
  EXPECT_GT(told[kLeftToStartUp], 0);
}

// A year-to-date gross of 500.00 below the social security wage base. One
// station calculates a check (1,010.00) for one date; another station wants
// the same employee for another date. Whichever order the checks are then
// stored in, the employee's social security for the year is 6.2 % of the
// 500.00 left below the base, never 6.2 % of it twice.
TEST(PayingAnEmployee, NearTheWageBaseAtTwoStationsNoCheckUsesAStaleYearToDate) {
  constexpr const char* kOther = "12/29/26";
  for (bool later_date_first : {false, true}) {
    SCOPED_TRACE(later_date_first ? "the later date stored first" : "the first date stored first");
    TempDir dir;
    MemoryConsole con_a, con_b;
    Session a(con_a, dir.path()), b(con_b, dir.path());
    open_data_files(a);
    company(a);
    a.MST.get(card_of(a, "JD"));
    a.MST.GROSS_TODT = 106800 - 500.0;
    a.MST.put();
    ASSERT_EQ(a.MST.error(), 0);
    open_data_files(b);
    b.PRM.get(1);
    PayCheck ca(a), cb(b);
    calculate(a, ca, "JD", kDate);
    cb.set_employee(card_of(b, "JD"));
    b.TRN.clear();
    b.TRN.CD = "JD";
    b.TRN.DT = kOther;
    const Status calc = cb.calculate();
    const int rc = calc.code();
    const std::string& why = calc.text();
    if (rc == 0) {
      // Both calculated from the same year to date; the later date's station
      // stores first when later_date_first.
      EXPECT_TRUE(stored(later_date_first ? cb : ca));
      EXPECT_TRUE(stored(later_date_first ? ca : cb));
    } else {
      EXPECT_EQ(rc, kNotAvailable);
      EXPECT_EQ(why, kBeingPaidElsewhere);
      // Another employee is paid at the same time.
      PayCheck other(b);
      calculate(b, other, "AB", kOther);
      ASSERT_TRUE(stored(other));
      ASSERT_TRUE(stored(ca));
      calculate(b, cb, "JD", kOther);
      ASSERT_TRUE(stored(cb));
    }
    int64_t social = 0;
    a.TAD.clear();
    a.TAD.CD = "JD";
    a.TAD.set(a.TAD.TADKEY);
    for (a.TAD.next(); a.TAD.error() == 0 && a.TAD.CD == "JD"; a.TAD.next())
      if (a.TAD.ADJNM.trimmed() == "SO SEC") social += a.TAD.ADJAMT.scaled();
    EXPECT_EQ(social, 3100);  // 500.00 x 6.2 %
    EXPECT_EQ(a.TRN.records(), 3);
    a.MST.get(card_of(a, "JD"));
    EXPECT_DOUBLE_EQ(a.MST.GROSS_TODT.value(), 106800 - 500.0 + 2 * 1010.0);
  }
}

// The card's year-to-date gross moves between the calculation and "Y" (here
// rewritten at another station): the form stores nothing computed from the
// old one. It shows the check calculated again, and stores that on the next
// "Y".
TEST_F(ClaimTest, YearToDateMovedBeforeTheStoreIsRecalculatedAndShownFirst) {
  Station other(dir.path());
  con.type("JD").push({kEnter, kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("932.73"), std::string::npos) << con.text();  // net pay: 62.62 social security
    other.s.MST.hold();
    other.s.MST.get(card_of(other.s, "JD"));
    other.s.MST.GROSS_TODT = 106800 - 500.0;
    other.s.MST.put();
    ASSERT_EQ(other.s.MST.error(), 0);
  });
  con.type("Y").push(kEnter).then([&] {
    EXPECT_NE(con.text().find(kRecalculated), std::string::npos) << con.text();
    EXPECT_NE(con.text().find("964.35"), std::string::npos) << con.text();  // 31.00 social security
    EXPECT_EQ(s.TRN.records(), 0);
    EXPECT_EQ(lines_of(s, "JD").count, 3);
  });
  con.push(kEnter).push(kEsc);
  CALPAYFRM(s);
  s.TRN.clear();
  s.TRN.CD = "JD";
  s.TRN.DT = kDate;
  s.TRN.get(s.TRN.KEY1);
  ASSERT_EQ(s.TRN.error(), 0);
  EXPECT_EQ(s.TRN.NETAMT.scaled(), 96435);
  EXPECT_EQ(lines_of(s, "JD").deducted, s.TRN.TOTDED.scaled());
  s.MST.get(card_of(s, "JD"));
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 106800 - 500.0 + 1010.0);
}

// Lines of no stored check go at start-up, whichever employee and date they
// have and wherever they lie among the lines of stored checks; the lines of
// a stored check (in any case of its code) and of a check being calculated
// at a live station stay.
TEST_F(ClaimTest, StartUpSweepsTheLinesOfNoCheckAndNoLiveClaim) {
  auto stray = [&](const char* cd, const char* dt, int n) {
    for (int i = 0; i < n; ++i) {
      s.TAD.clear();
      s.TAD.CD = cd;
      s.TAD.DT = dt;
      s.TAD.DEDUCTADD = i % 2 ? "E" : "T";
      s.TAD.ADJNM = "LEFT";
      s.TAD.ADJAMT = 1.0 + i;
      s.TAD.add();
      ASSERT_EQ(s.TAD.error(), 0);
    }
  };
  for (const char* dt : {"12/08/26", "12/22/26"}) {
    PayCheck c(s);
    calculate(s, c, "JD", dt);
    std::string why;
    ASSERT_TRUE(stored(c));
  }
  stray("JD", " 1/05/26", 2);   // before every stored check of the employee
  stray("JD", "12/15/26", 3);   // between two of them
  stray("jd", "12/22/26", 1);   // a stored check's, in small letters
  stray("AA", "12/22/26", 2);   // an employee with no card
  stray("ZZZ", "12/31/26", 1);  // the last pair of the file
  Station working(dir.path());
  PayCheck theirs(working.s);
  calculate(working.s, theirs, "AB", "12/29/26");
  const Lines being_calculated = lines_of(s, "AB", "12/29/26");
  stray("AB", "12/30/26", 2);  // the same employee, another date: claimed with him

  std::string why;
  {
    const Status swept = sweep_orphan_lines(s);
    ASSERT_TRUE(swept.ok()) << swept.text();
  }
  std::map<std::string, int> expected = {{"JD 12/08/26", 3},
                                         {"JD 12/22/26", 3},
                                         {"jd 12/22/26", 1},
                                         {"AB 12/29/26", being_calculated.count},
                                         {"AB 12/30/26", 2}};
  EXPECT_EQ(all_lines(s), expected);
  expect_whole(s, "JD", "12/08/26");
  // Once the station has given up the employee, lines left of him are no
  // one's: the next sweep takes them too.
  theirs.abandon();
  stray("AB", "12/29/26", 1);
  {
    const Status swept = sweep_orphan_lines(s);
    ASSERT_TRUE(swept.ok()) << swept.text();
  }
  expected.erase("AB 12/29/26");
  expected.erase("AB 12/30/26");
  EXPECT_EQ(all_lines(s), expected);
}

// A read error in the sweep is reported with the file's name, never taken
// for the end of the lines or for a pair without a check; nothing whose
// check could not be read is deleted.
TEST(SweepingPayLines, ReadErrorIsReportedAndDeletesNothingUndecided) {
  for (const char* file : {"EMPTRN.DAT", "TRNADJ.DAT"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    FailingDiskEnv env;
    MemoryConsole con;
    Session s(con, dir.path(), &env);
    open_data_files(s);
    company(s);
    PayCheck c(s);
    calculate(s, c, "JD");
    std::string why;
    ASSERT_TRUE(stored(c));
    {
      Session dead(con, dir.path());
      open_data_files(dead);
      PayCheck lost(dead);
      calculate(dead, lost, "AB");
    }
    const int64_t lines = s.TAD.records();
    env.fail_reads_of(file);
    const Status swept = sweep_orphan_lines(s);
    EXPECT_NE(swept.code(), 0);
    EXPECT_EQ(swept.text().rfind(base_name(file) + ": ", 0), 0u) << swept.text();
    env.heal();
    EXPECT_EQ(s.TAD.records(), lines);
    const Status healed = sweep_orphan_lines(s);
    ASSERT_TRUE(healed.ok()) << healed.text();
    EXPECT_EQ(lines_of(s, "AB").count, 0);
    expect_whole(s, "JD");
  }
}

// A lookup that cannot read its file says so; it never answers "not there",
// which would let a paid date be paid again or a check go without the
// employee's standing adjustments.
TEST(ReadingForACheck, ReadErrorIsNeverTakenForAMissingRecord) {
  TempDir dir;
  FailingDiskEnv env;
  MemoryConsole con;
  Session s(con, dir.path(), &env);
  open_data_files(s);
  company(s);
  PayCheck paid(s);
  calculate(s, paid, "JD");
  std::string why;
  ASSERT_TRUE(stored(paid));

  // The paid date, with the checks unreadable.
  s.TRN.clear();
  s.TRN.CD = "JD";
  s.TRN.DT = kDate;
  env.fail_reads_of("EMPTRN.DAT");
  const Status unread = check_stored(s);
  EXPECT_NE(unread.code(), 0);
  EXPECT_NE(unread.code(), kRecordNotFound);
  EXPECT_EQ(unread.text().rfind("EMPTRN: FILE SYSTEM ERROR", 0), 0u) << unread.text();
  EXPECT_EQ(s.TRN.DT.str(), kDate);  // what was typed stays
  env.heal();
  EXPECT_TRUE(check_stored(s).ok());

  // JD's standing bonus or its category unreadable: no check without it.
  for (const char* file : {"MSTADJ.DAT", "ADJFILE.DAT"}) {
    SCOPED_TRACE(file);
    PayCheck c(s);
    c.set_employee(card_of(s, "JD"));
    s.TRN.clear();
    s.TRN.CD = "JD";
    s.TRN.DT = "12/29/26";
    env.fail_reads_of(file);
    const Status calc = c.calculate();
    env.heal();
    EXPECT_NE(calc.code(), 0);
    EXPECT_EQ(calc.text().rfind(base_name(file) + ": ", 0), 0u) << calc.text();
    c.abandon();
    EXPECT_EQ(lines_of(s, "JD", "12/29/26").count, 0);
  }
}

}  // namespace
}  // namespace pay
