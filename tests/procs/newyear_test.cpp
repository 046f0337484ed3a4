// Starting a new year: the answers, what it empties and keeps, the
// closed-year folder, the other stations, a copy that fails, and a process
// killed at every step of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "fixtures/annual_tables.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "pay/year_close.h"
#include "platform/memory_console.h"
#include "procs/killing_env.h"
#include "procs/memory_dir.h"
#include "procs/screen_util.h"
#include "session/audit.h"

namespace pay {
namespace {

namespace fs = std::filesystem;
using TempDir = test::MemoryDir;

constexpr int kChecks = 3;  // weekly checks of each employee

// The year to close: two active employees and one who has left, each with
// paid checks, standing adjustments and taxes. Built and closed again, so
// that every test starts its own stations on it.
// Writes are not synced: the tests kill processes, they do not cut the power.
void no_sync(Session& s) {
  FileOptions o = s.PRM.options();
  o.sync = false;
  s.set_options(o);
}

void make_year(const std::string& dir) {
  MemoryConsole con;
  Session s(con, dir);
  no_sync(s);
  open_data_files(s);
  fixture::company(s, {.fica_limit = 53400, .suta_limit = 0, .futa_limit = 0});
  fixture::category(s, "UNION", "D", "Y");
  for (const char* cd : {"AB", "JD", "XY"}) {
    fixture::employee(s, cd, {.resigned = std::string(cd) == "XY" ? "N" : "Y"});
    fixture::standing(s, cd, "UNION", "D", 10);
    fixture::assign_tax(s, cd, "FED");
    fixture::w4_record(s, cd, "FED", {.new_form = true});
    s.LGN.clear();
    s.LGN.CD = cd;
    s.LGN.LAST = "LAST";
    s.LGN.add();
    s.DDA.clear();
    s.DDA.CD = cd;
    s.DDA.RTN1 = "021000021";
    s.DDA.ACCT1 = "12345";
    s.DDA.add();
    for (int w = 0; w < kChecks; ++w) {
      PayCheck c(s);
      c.set_employee(s.MST.pointer());
      s.TRN.clear();
      s.TRN.CD = cd;
      s.TRN.DT = "12/0" + std::to_string(1 + w) + "/26";
      (void)c.calculate();
      const Status stored = c.store();
      ASSERT_TRUE(stored.ok()) << stored.text();
      s.MST.get(c.employee());
    }
  }
  for (DataFile* f : s.all()) f->close();
}

struct YearState {
  int64_t checks = -1, lines = -1, cards = -1, standing = -1, taxes = -1, w4s = -1, names = -1, accounts = -1;
  double ytd = -1;  // of all cards
};

YearState state_of(Session& s) {
  YearState y;
  y.checks = s.TRN.records();
  y.lines = s.TAD.records();
  y.cards = s.MST.records();
  y.standing = s.MAD.records();
  y.taxes = s.MTX.records();
  y.w4s = s.MW4.records();
  y.names = s.LGN.records();
  y.accounts = s.DDA.records();
  y.ytd = 0;
  s.MST.set_start(s.MST.KEY);
  for (s.MST.next(); s.MST.error() == 0; s.MST.next()) y.ytd += s.MST.GROSS_TODT.value();
  return y;
}

// The year as make_year() leaves it, and as a new year must be.
bool old_year(const YearState& y) {
  return y.checks == 3 * kChecks && y.lines == 3 * kChecks * 3 && y.cards == 3 && y.ytd == 3 * kChecks * 1000.0 &&
         y.w4s == 3 && y.names == 3 && y.accounts == 3;
}
// The card that left goes with its Form W-4, its legal name and its accounts.
bool new_year(const YearState& y) {
  return y.checks == 0 && y.lines == 0 && y.cards == 2 && y.ytd == 0 && y.w4s == 2 && y.names == 2 && y.accounts == 2;
}

// A station on the directory, as the program starts one.
struct Station {
  explicit Station(const std::string& dir, Env* env = nullptr) : s(con, dir, env) {
    no_sync(s);
    sign_on_station(s);
    open_data_files(s);
    s.PRM.get(1);
    s.MEM.DT = "12/22/26";
  }
  MemoryConsole con;
  Session s;
};

TEST(NewYear, AnswersOtherThanYChangeNothing) {
  struct Case {
    std::vector<int> keys;
    bool starts;
  };
  const Case cases[] = {
      {{'y', kEnter}, true},  {{'Y', kEnter}, true}, {{kEnter}, false},   {{'n', kEnter}, false},
      {{' ', kEnter}, false}, {{kEsc}, false},       {{kCtrlEsc}, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    make_year(dir.path());
    Station st(dir.path());
    for (int k : c.keys) st.con.push(k);
    if (c.starts) st.con.push(kEnter);  // the closing note
    NEWYEAR(st.s);
    YearState y = state_of(st.s);
    EXPECT_TRUE(c.starts ? new_year(y) : old_year(y)) << c.keys.front();
    EXPECT_EQ(fs::exists(dir.file("YEAR-2026")), c.starts) << c.keys.front();
    EXPECT_EQ(st.con.script_left(), 0u);
  }
}

TEST(NewYear, EmptiesTheYearAndKeepsItInTheClosedYearFolder) {
  TempDir dir;
  make_year(dir.path());
  Station st(dir.path());
  st.con.type("y").push(kEnter).then(
      [&] { EXPECT_NE(st.con.text().find("The Old Year Is Kept In Folder YEAR-2026"), std::string::npos); });
  st.con.push(kEnter);
  NEWYEAR(st.s);
  Session& s = st.s;
  // The cards of those still active stay with 0 gross; the one who left is
  // gone, his standing adjustments and taxes stay.
  EXPECT_TRUE(new_year(state_of(s)));
  EXPECT_EQ(s.MAD.records(), 3);
  EXPECT_EQ(s.MTX.records(), 3);
  s.MST.clear();
  s.MST.CD = "XY";
  s.MST.get(s.MST.KEY);
  EXPECT_EQ(s.MST.error(), kRecordNotFound);
  // Both lists are empty: two beeps each and they close.
  PAYDTTBL(s);
  PAYCDTBL(s);
  EXPECT_EQ(st.con.beeps(), 1 + 4);  // the closing note beeps too
  EXPECT_FALSE(fs::exists(dir.file(kNewYearMark)));
  EXPECT_FALSE(fs::exists(dir.file(kNewYearStaging)));

  // The closed year is a data directory of its own: the program opens on it
  // with the old checks.
  Station old(dir.file("YEAR-2026"));
  EXPECT_TRUE(old_year(state_of(old.s)));
  EXPECT_FALSE(fs::exists(dir.file("YEAR-2026/YEAR-2026")));
  old.con.then([&] {
    EXPECT_EQ(test::at(old.con, 5, 3, 12), "12/01/26 AB ");
    EXPECT_EQ(test::at(old.con, 6, 3, 12), "12/01/26 JD ");
  });
  old.con.push(kEsc).push(kEsc).push(kEsc);
  PAYDTTBL(old.s);

  // A second new year in the same year gets a folder of its own, without
  // the first one inside.
  st.con.type("Y").push(kEnter).push(kEnter);
  NEWYEAR(s);
  EXPECT_TRUE(fs::exists(dir.file("YEAR-2026-2/MSTEMP.DAT")));
  EXPECT_FALSE(fs::exists(dir.file("YEAR-2026-2/YEAR-2026")));
}

// A second program on the data directory: another process.
TEST(NewYear, RefusedWhileAnotherStationIsSignedOn) {
  TempDir dir;
  make_year(dir.path());
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t kid = fork();
  if (kid == 0) {
    close(down[1]);
    Station other(dir.path());
    char c = 'u';
    if (write(up[1], &c, 1) != 1) _exit(1);
    if (read(down[0], &c, 1) < 0) _exit(1);  // until the parent lets go
    _exit(0);
  }
  close(down[0]);
  char c;
  ASSERT_EQ(read(up[0], &c, 1), 1);
  {
    Station st(dir.path());
    st.con.type("Y").push(kEnter).then(
        [&] { EXPECT_NE(st.con.text().find("1 Other Station Is Signed On"), std::string::npos); });
    st.con.push(kEnter);
    NEWYEAR(st.s);
    EXPECT_TRUE(old_year(state_of(st.s)));
    EXPECT_FALSE(fs::exists(dir.file("YEAR-2026")));
    // Once the other program has quit, the new year starts.
    close(down[1]);
    int status = 0;
    waitpid(kid, &status, 0);
    st.con.type("Y").push(kEnter).push(kEnter);
    NEWYEAR(st.s);
    EXPECT_TRUE(new_year(state_of(st.s)));
  }
}

// Creating files under the staging folder gives a full disk.
class FullDiskEnv : public EnvWrapper {
 public:
  FullDiskEnv() : EnvWrapper(posix_env()) {}
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    if (p.find(kNewYearStaging) != std::string::npos && ++copies > 3) return IoStatus::Errno(ENOSPC, "write " + p);
    return base_->open_or_create(p, o);
  }
  int copies = 0;
};

TEST(NewYear, ACopyThatFailsChangesNothing) {
  TempDir dir;
  make_year(dir.path());
  FullDiskEnv env;
  Station st(dir.path(), &env);
  st.con.type("Y").push(kEnter).then([&] {
    EXPECT_NE(st.con.text().find("Copy Failed: Nothing Was Changed"), std::string::npos);
    EXPECT_NE(st.con.text().find("No space left on device"), std::string::npos);
  });
  st.con.push(kEnter);
  NEWYEAR(st.s);
  EXPECT_TRUE(old_year(state_of(st.s)));
  for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_FALSE(e.is_directory()) << e.path();
  EXPECT_FALSE(fs::exists(dir.file(kNewYearMark)));
}

TEST(NewYear, KilledAtAnyStepTheNextStartLeavesOneWholeYear) {
  TempDir dir;
  make_year(dir.path());
  const std::string saved = dir.file("saved");
  fs::create_directory(saved);
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.is_regular_file()) fs::copy_file(e.path(), saved + "/" + e.path().filename().string());
  int completed_at = 0, old_years = 0, new_years = 0;
  for (int at = 1; completed_at == 0 && at < 2000; ++at) {
    // The year as it was, each time.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path() != saved) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(saved)) fs::copy_file(e.path(), dir.file(e.path().filename().string()));
    pid_t kid = fork();
    if (kid == 0) {
      test::KillingEnv env(at);
      Station st(dir.path(), &env);
      st.con.type("Y").push(kEnter).push(kEnter);
      env.arm();
      NEWYEAR(st.s);
      _exit(0);
    }
    int status = 0;
    waitpid(kid, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      completed_at = at;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The next start-up: one whole year, never a mix.
    Station next(dir.path());
    YearState y = state_of(next.s);
    ASSERT_TRUE(old_year(y) || new_year(y)) << "killed at change " << at << ": " << y.checks << " checks, " << y.lines
                                            << " lines, " << y.cards << " cards, " << y.ytd;
    EXPECT_EQ(y.standing, 3);
    EXPECT_EQ(y.taxes, 3);
    EXPECT_FALSE(fs::exists(dir.file(kNewYearMark)));
    EXPECT_FALSE(fs::exists(dir.file(kNewYearStaging)));
    if (new_year(y)) {
      ++new_years;
      Station closed(dir.file("YEAR-2026"));
      ASSERT_TRUE(old_year(state_of(closed.s))) << "killed at change " << at;
      // The audit trail: the year's whole in the closed year, a new chain
      // from its last checksum in the new one.
      std::vector<JournalEntry> old_trail, new_trail;
      ASSERT_TRUE(audit_journal(closed.s).read_all(&old_trail).ok());
      ASSERT_TRUE(audit_journal(next.s).read_all(&new_trail).ok());
      ASSERT_EQ(old_trail.size(), size_t(2 * 3 * kChecks)) << "killed at change " << at;
      ASSERT_EQ(new_trail.size(), 1u) << "killed at change " << at;
      EXPECT_EQ(new_trail[0].state, kChainStart);
      ASSERT_EQ(new_trail[0].changes.size(), 1u);
      EXPECT_EQ(new_trail[0].changes[0].after, old_trail.back().sum) << "killed at change " << at;
    } else {
      ++old_years;
      // The year was not decided: no copy of it is left to look closed.
      ASSERT_FALSE(fs::exists(dir.file("YEAR-2026"))) << "killed at change " << at;
    }
  }
  EXPECT_GT(completed_at, 1);
  EXPECT_GT(old_years, 0);
  EXPECT_GT(new_years, 0);
}

// What start-up finds under the marker's name and does not act on: the year
// stays whole and the file stays for the operator to look at.
TEST(NewYear, AMarkerNotWrittenByANewYearIsReportedNeverActedOn) {
  const std::string genuine = new_year_mark_text("YEAR-2026", "office pid 42", "2026-12-22 13:05:00");
  std::string tampered = genuine;
  tampered[tampered.find("pid 42") + 4] = '7';
  const std::string cases[] = {
      "EMPLOYEE LIST\r\nAB  Ann Baker\r\n\f",  // a report saved under the name
      "YEAR-2026\n",                           // a bare folder name
      tampered,                                // a line changed after it was written
      genuine.substr(0, genuine.size() - 1),   // cut short
      "",
  };
  for (const std::string& text : cases) {
    TempDir dir;
    make_year(dir.path());
    { std::ofstream(dir.file(kNewYearMark), std::ios::binary) << text; }
    MemoryConsole con;
    Session s(con, dir.path());
    no_sync(s);
    bool told = false;
    con.then([&] { told = con.text().find("NEWYEAR.RUN is not this program's: nothing done") != std::string::npos; });
    con.push(kEnter);
    sign_on_station(s);
    open_data_files(s);
    EXPECT_TRUE(told) << text;
    EXPECT_TRUE(old_year(state_of(s))) << text;
    EXPECT_TRUE(fs::exists(dir.file(kNewYearMark))) << text;
    EXPECT_FALSE(new_year_pending(s)) << text;
  }
}

// A marker of this program whose closed-year copy is gone empties nothing.
TEST(NewYear, AMarkerWithoutItsCopyEmptiesNothing) {
  TempDir dir;
  make_year(dir.path());
  { std::ofstream(dir.file(kNewYearMark)) << new_year_mark_text("YEAR-2026", "office pid 42", "2026-12-22 13:05:00"); }
  MemoryConsole con;
  Session s(con, dir.path());
  no_sync(s);
  con.then([&] { EXPECT_NE(con.text().find("copy YEAR-2026 is missing"), std::string::npos); });
  con.push(kEsc);
  EXPECT_THROW(sign_on_station(s), ProgramEnd);
  open_data_files(s);
  EXPECT_TRUE(old_year(state_of(s)));
}

// A card held at another station (a session that is not signed on) when the
// new year is started from the menu, or completed at start-up: the year is
// not emptied, and the card's file and error are shown.
TEST(NewYear, ACardThatCannotBeReadEmptiesNothing) {
  enum class From { kMenu, kStartUp };
  for (From from : {From::kMenu, From::kStartUp}) {
    const char* name = from == From::kMenu ? "menu" : "start-up";
    TempDir dir;
    make_year(dir.path());
    if (from == From::kStartUp) {
      // Decided and not completed: the closed year placed, the marker there.
      fs::create_directory(dir.file("YEAR-2026"));
      for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir.file("YEAR-2026/" + e.path().filename().string()));
      std::ofstream(dir.file(kNewYearMark)) << new_year_mark_text("YEAR-2026", "office pid 42", "2026-12-22 13:05:00");
    }
    MemoryConsole other_con;
    Session other(other_con, dir.path());
    open_data_files(other);
    other.MST.clear();
    other.MST.CD = "JD";
    other.MST.hold();
    other.MST.get(other.MST.KEY);
    ASSERT_EQ(other.MST.error(), 0) << other.MST.error_text();

    MemoryConsole con;
    Session s(con, dir.path());
    FileOptions quick = s.PRM.options();
    quick.sync = false;
    quick.hold_wait = 0;  // a held card is reported at once
    s.set_options(quick);
    bool told = false;
    auto shown = [&] {
      told = con.text().find("RECORD NOT AVAILABLE") != std::string::npos &&
             con.text().find(from == From::kMenu ? "Not Started: An Employee Card Cannot Be Read" : "MSTEMP") !=
                 std::string::npos;
    };
    if (from == From::kMenu) {
      sign_on_station(s);
      open_data_files(s);
      s.PRM.get(1);
      con.type("Y").push(kEnter).then(shown);
      con.push(kEnter);
      NEWYEAR(s);
      EXPECT_FALSE(fs::exists(dir.file("YEAR-2026"))) << name;
      EXPECT_FALSE(fs::exists(dir.file(kNewYearMark))) << name;
    } else {
      con.then(shown);
      con.push(kEsc);  // the program-stop window: quit
      EXPECT_THROW(sign_on_station(s), ProgramEnd) << name;
      EXPECT_TRUE(new_year_pending(s)) << name;
      open_data_files(s);
    }
    EXPECT_TRUE(told) << name << ": " << con.text();
    other.MST.release();
    EXPECT_TRUE(old_year(state_of(s))) << name;
  }
}

// A data file that is a link: the new year is not started, and what the link
// leads to keeps every check.
TEST(NewYear, ALinkedDataFileIsNotEmptied) {
  TempDir dir, elsewhere;
  make_year(dir.path());
  fs::rename(dir.file("EMPTRN.DAT"), elsewhere.file("EMPTRN.DAT"));
  fs::create_symlink(elsewhere.file("EMPTRN.DAT"), dir.file("EMPTRN.DAT"));
  const auto size = fs::file_size(elsewhere.file("EMPTRN.DAT"));
  Station st(dir.path());
  st.con.type("Y").push(kEnter).then(
      [&] { EXPECT_NE(st.con.text().find("Not Started: EMPTRN.DAT Is A Link"), std::string::npos); });
  st.con.push(kEnter);
  NEWYEAR(st.s);
  EXPECT_TRUE(old_year(state_of(st.s)));
  EXPECT_EQ(fs::file_size(elsewhere.file("EMPTRN.DAT")), size);
  EXPECT_FALSE(fs::exists(dir.file("YEAR-2026")));
  EXPECT_FALSE(fs::exists(dir.file(kNewYearMark)));
}

// The closed year is open to the same people as the data directory, whatever
// the umask of the station that closed it.
TEST(NewYear, TheClosedYearHasTheDataDirectorysPermissions) {
  TempDir dir;
  make_year(dir.path());
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  fs::permissions(dir.file("MSTEMP.DAT"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
  const mode_t old_mask = ::umask(077);
  Station st(dir.path());
  st.con.type("Y").push(kEnter).push(kEnter);
  NEWYEAR(st.s);
  ::umask(old_mask);
  EXPECT_EQ(fs::status(dir.file("YEAR-2026")).permissions(), fs::status(dir.path()).permissions());
  EXPECT_EQ(fs::status(dir.file("YEAR-2026/MSTEMP.DAT")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
}

}  // namespace
}  // namespace pay
