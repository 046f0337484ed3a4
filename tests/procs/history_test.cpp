// Pay history: the two pay check lists, the pay line viewer, deleting a
// check, the employee history form and its pay lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/check_repair.h"
#include "pay/pay_line_form.h"
#include "pay/paycheck.h"
#include "pay/paylists.h"
#include "platform/memory_console.h"
#include "procs/killing_env.h"
#include "procs/memory_dir.h"
#include "procs/screen_util.h"
#include "../data/fault_env.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::at;
using test::TempDir;

// A company with social security and Medicare, two categories and a few
// employees; checks are stored through the pay check unit.
class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() : s(con, dir.path()) {
    open_data_files(s);
    fixture::company(s, {.fica_limit = 53400, .suta_limit = 0, .futa_limit = 0});
    s.MEM.DT = "12/22/26";
    category("BONUS", "E", "Y");
    category("UNION", "D", "Y");
  }
  void category(const char* nm, const char* type, const char* taxable) { fixture::category(s, nm, type, taxable); }
  int32_t card(const char* cd, const char* name, const char* pay = "A", double rate = 52000) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.NM = name;
    s.MST.EMPCONT = "E";
    s.MST.FILESTAT = "S";
    s.MST.MTHHRLY = pay;
    s.MST.GROSS = rate;
    s.MST.SALPERIOD = "W";
    s.MST.RESIGNED = "Y";
    s.MST.add();
    return s.MST.pointer();
  }
  // Calculates and stores a check of the card for the date; its record number.
  int32_t paid(Session& st, const char* cd, const char* dt, double hours = 40) {
    st.MST.clear();
    st.MST.CD = cd;
    st.MST.get(st.MST.KEY);
    PayCheck c(st);
    c.set_employee(st.MST.pointer());
    st.TRN.clear();
    st.TRN.CD = cd;
    st.TRN.DT = dt;
    st.TRN.HRSWRKD = hours;
    (void)c.calculate();
    const Status stored = c.store();
    EXPECT_TRUE(stored.ok()) << stored.text();
    return st.TRN.pointer();
  }
  int32_t paid(const char* cd, const char* dt, double hours = 40) { return paid(s, cd, dt, hours); }
  double ytd(const char* cd) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.get(s.MST.KEY);
    return s.MST.error() ? -1 : s.MST.GROSS_TODT.value();
  }
  int64_t lines_of(const char* cd, const char* dt) {
    int64_t n = 0;
    s.TAD.clear();
    s.TAD.CD = cd;
    s.TAD.DT = dt;
    s.TAD.set(s.TAD.TADKEY);
    for (s.TAD.next(); s.TAD.error() == 0 && s.TAD.CD == cd && s.TAD.DT == dt; s.TAD.next()) ++n;
    return n;
  }
  std::string row(int r, int col, int n) { return at(con, r, col, n); }
  std::string screen() { return con.text(); }

  TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST(HistoryHelp, EveryTopicOfTheHistoryScreensIsInTheHelpFile) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const HelpFile h = HelpFile::load(std::string(src) + "/data/PAY.HLP");
  ASSERT_TRUE(h.found()) << h.error();
  for (const char* topic : {"PAYDTTBL", "PAYCDTBL", "TRADJTBL", "CLPAYFRM", "TRCDH", "TRNADJTB", "TRADJFRM", "TAADJNM",
                            "TAADJAMT", "TRDT", "TRHRSWRK", "MEMYN", "NEWYEAR"})
    EXPECT_NE(h.find(topic), nullptr) << topic;
}

TEST(DateLocator, TypedTextBecomesTheStoredDateForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", " 1"}, {"1/", " 1/"}, {"1/1", " 1/1"}, {"10", "10"}, {"12", "12"}, {"12/3", "12/3"}, {"9", " 9"},
  };
  for (auto [typed, want] : cases) EXPECT_EQ(date_locator_value(typed), want) << typed;
}

TEST_F(HistoryTest, SalaryByDateOrdersByTheDateTextAndFindsMonths) {
  card("JD", "JOHN DOE");
  card("AB", "ANN BELL");
  for (const char* dt : {"12/31/25", " 1/15/26", "10/02/26", " 9/04/26", "12/04/26"}) paid("JD", dt);
  paid("AB", "10/02/26");
  con.then([&] {
    // January of the later year comes first: the order is that of the text.
    EXPECT_EQ(row(5, 3, 8), " 1/15/26");
    EXPECT_EQ(row(5, 12, 3), "JD ");
    EXPECT_EQ(row(5, 16, 8), "JOHN DOE");
    EXPECT_EQ(row(5, 37, 10), "  1,000.00");  // regular pay
    EXPECT_EQ(row(6, 3, 8), " 9/04/26");
    EXPECT_EQ(row(7, 3, 12), "10/02/26 AB ");  // same date: by employee
    EXPECT_EQ(row(10, 3, 8), "12/31/25");
    EXPECT_NE(row(1, 31, 21).find("P A Y   C H E C K"), std::string::npos);
    EXPECT_EQ(row(18, 26, 21), "Search For Pay Date :");
  });
  struct Case {
    const char* typed;
    const char* first;  // the date on the bar's row once found
  };
  for (Case c : {Case{"1", " 1/15/26"}, Case{"10", "10/02/26"}, Case{"12", "12/04/26"}, Case{"1/", " 1/15/26"}}) {
    con.type(c.typed).then([&, c] {
      bool found = false;
      for (int r = 5; r <= 16; ++r)
        if (con.attr_at(r, 3) == colours::kBar) found = row(r, 3, 8) == c.first;
      EXPECT_TRUE(found) << c.typed;
    });
    con.push(kHome);  // empties the locator
  }
  con.push(kEsc).push(kEsc).push(kEsc);
  PAYDTTBL(s);
}

TEST_F(HistoryTest, SalaryByEmployeeShowsABlankNameWithoutACard) {
  card("JD", "JOHN DOE");
  paid("JD", "12/04/26");
  paid("JD", "11/04/26");
  s.MST.get(1);
  s.MST.del();  // the card is gone, its checks stay
  card("AB", "ANN BELL");
  paid("AB", "12/04/26");
  con.then([&] {
    EXPECT_EQ(row(5, 3, 3), "AB ");
    EXPECT_EQ(row(5, 7, 20), "ANN BELL            ");
    EXPECT_EQ(row(5, 28, 8), "12/04/26");
    EXPECT_EQ(row(6, 3, 3), "JD ");
    EXPECT_EQ(row(6, 7, 20), std::string(20, ' '));
    EXPECT_EQ(row(6, 28, 8), "11/04/26");
    EXPECT_NE(row(1, 28, 26).find("EMPLOYEE SALARY REVIEW"), std::string::npos);
  });
  con.type("jd").then([&] { EXPECT_EQ(con.attr_at(6, 3), colours::kBar); });
  con.push(kEsc).push(kEsc).push(kEsc);
  PAYCDTBL(s);
}

TEST_F(HistoryTest, ListsAddNothing) {
  // No checks: two beeps and the list closes, saying so until the next key
  // without waiting for one.
  PAYDTTBL(s);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_NE(con.row_text(24).find(kNoPayChecks), std::string::npos);
  EXPECT_EQ(con.keys_read(), 0);
  PAYCDTBL(s);
  EXPECT_EQ(con.beeps(), 4);
  EXPECT_EQ(con.keys_read(), 0);
  card("JD", "JOHN DOE");
  paid("JD", "12/04/26");
  con.push(kIns).then([&] { EXPECT_EQ(con.beeps(), 6); }).push(kEsc).push(kEsc);
  PAYDTTBL(s);
  EXPECT_EQ(s.TRN.records(), 1);
}

TEST_F(HistoryTest, EnterShowsTheLinesToLookAtOnly) {
  card("JD", "JOHN DOE");
  fixture::standing(s, "JD", "UNION", "D", 12.5);
  paid("JD", "12/04/26");
  const int64_t lines = s.TAD.records();
  con.push(kEnter).then([&] {
    EXPECT_NE(screen().find("SALARY DETAILS IN PAY OF JD  ON 12/04/26"), std::string::npos);
    // Sorted by type: the deduction first, then the taxes.
    EXPECT_EQ(at(con, 13, 12, 8), "UNION   ");
    EXPECT_EQ(at(con, 13, 32, 1), "D");
    EXPECT_EQ(at(con, 13, 40, 10), "     12.50");
    EXPECT_EQ(at(con, 14, 32, 1), "T");
    EXPECT_EQ(at(con, 15, 32, 1), "T");
  });
  con.push(kIns).then([&] { EXPECT_EQ(con.beeps(), 2); });
  con.push(kDel).then([&] { EXPECT_EQ(con.beeps(), 4); });
  con.push(kEnter).then([&] { EXPECT_EQ(con.beeps(), 5); });
  con.push(kCtrlEnter).then([&] { EXPECT_EQ(con.beeps(), 6); });
  con.push(kEsc).push(kEsc).push(kEsc).push(kEsc);
  PAYDTTBL(s);
  EXPECT_EQ(s.TAD.records(), lines);
  EXPECT_EQ(s.TRN.records(), 1);
}

TEST_F(HistoryTest, ACheckWithoutLinesClosesTheViewer) {
  card("JD", "JOHN DOE");
  s.TRN.clear();
  s.TRN.CD = "JD";
  s.TRN.DT = "12/04/26";
  s.TRN.add();
  // The viewer closes at once; the list says why and takes the next key as
  // before (Esc leaves it).
  con.push(kEnter).then([&] {
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_NE(con.row_text(24).find(kNoPayLines), std::string::npos);
    EXPECT_NE(screen().find("EMPLOYEE SALARY REVIEW"), std::string::npos);
  });
  con.push(kEsc);
  PAYCDTBL(s);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(con.row_text(24).find(kNoPayLines), std::string::npos);
}

TEST_F(HistoryTest, DeletingACheckTakesExactlyItsGrossOffTheYear) {
  card("JD", "JOHN DOE");
  paid("JD", "12/04/26");
  paid("JD", "12/11/26");
  ASSERT_DOUBLE_EQ(ytd("JD"), 2000.00);
  // Esc, and any key but Enter, change nothing (the other key beeps).
  con.push(kDel).then([&] {
    EXPECT_NE(screen().find("EMPLOYEE  HISTORY  FORM"), std::string::npos);
    EXPECT_NE(screen().find("Pay Check will be Deleted"), std::string::npos);
    EXPECT_NE(screen().find("Press Enter to delete paycheck"), std::string::npos);
    EXPECT_NE(screen().find("Gross Wages      :   1,000.00"), std::string::npos);
    EXPECT_NE(screen().find("Net Pay          :     923.50"), std::string::npos);
  });
  con.push(kEsc);
  con.push(kDel).type("x").then([&] { EXPECT_EQ(con.beeps(), 1); });
  con.push(kDel).push(kTab).then([&] {
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(s.TRN.records(), 2);
    EXPECT_EQ(lines_of("JD", "12/04/26"), 2);
    EXPECT_DOUBLE_EQ(ytd("JD"), 2000.00);
  });
  // Enter deletes the check under the bar, its lines and its gross.
  con.push(kDel).push(kEnter).then([&] {
    EXPECT_EQ(s.TRN.records(), 1);
    EXPECT_EQ(lines_of("JD", "12/04/26"), 0);
    EXPECT_EQ(lines_of("JD", "12/11/26"), 2);
    EXPECT_DOUBLE_EQ(ytd("JD"), 1000.00);
    EXPECT_EQ(row(5, 3, 8), "12/11/26");
    EXPECT_EQ(row(6, 3, 8), "        ");
  });
  con.push(kEsc).push(kEsc).push(kEsc);
  PAYDTTBL(s);
}

TEST_F(HistoryTest, DeletingWhenTheCardCannotBeUpdatedKeepsTheCheck) {
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 5;  // a held card is reported at once
  s.set_options(quick);
  card("JD", "JOHN DOE");
  const int32_t check = paid("JD", "12/04/26");
  // Another station holds the card: the check stays, its lines stay.
  MemoryConsole con2;
  Session s2(con2, dir.path());
  open_data_files(s2);
  s2.MST.hold();
  s2.MST.get(1);
  s.TRN.get(check);
  EXPECT_EQ(delete_check(s), Status::Error(kNotAvailable, "RECORD NOT AVAILABLE"));
  s2.MST.release();
  // Nor while another station holds the claim on the check's employee and date.
  ASSERT_TRUE(s2.claims.take("JD", "12/04/26").ok());
  s.TRN.get(check);
  EXPECT_EQ(delete_check(s), Status::Error(kNotAvailable, kBeingPaidElsewhere));
  s2.claims.release("JD", "12/04/26");
  EXPECT_EQ(s.TRN.records(), 1);
  EXPECT_EQ(lines_of("JD", "12/04/26"), 2);
  EXPECT_DOUBLE_EQ(ytd("JD"), 1000.00);
  // A check another station deleted meanwhile takes nothing off.
  s.TRN.get(check);
  s2.TRN.get(check);
  const Status deleted = delete_check(s2);
  ASSERT_TRUE(deleted.ok()) << deleted.text();
  EXPECT_EQ(delete_check(s).code(), kRecordNotFound);
  EXPECT_DOUBLE_EQ(ytd("JD"), 0.00);
}

// A line that cannot be deleted once its check is gone: the error says the
// check was deleted, and the line left over goes at the next start.
TEST_F(HistoryTest, ALineLeftByADeletedCheckIsSaidAndSweptAtTheNextStart) {
  card("JD", "JOHN DOE");
  const int32_t check = paid("JD", "12/04/26");
  // Another station whose disk fails once the check is gone.
  test::FaultEnv env;
  bool check_gone = false;
  env.before_write = [&](const std::string& path, uint64_t) {
    if (path.ends_with("EMPTRN.DAT")) check_gone = true;
    if (check_gone && path.ends_with("TRNADJ.DAT")) env.fail_writes_after(0);
  };
  MemoryConsole con2;
  Session s2(con2, dir.path(), &env);
  open_data_files(s2);
  s2.TRN.get(check);
  const Status deleted = delete_check(s2);
  EXPECT_EQ(deleted.code(), kKeysBehind);
  EXPECT_TRUE(deleted.text().starts_with("Pay check deleted; its lines go at the next start")) << deleted.text();
  env.heal();
  env.before_write = nullptr;
  EXPECT_EQ(s.TRN.records(), 0);
  EXPECT_DOUBLE_EQ(ytd("JD"), 0.00);
  EXPECT_GT(lines_of("JD", "12/04/26"), 0);
  {
    const Status swept = sweep_orphan_lines(s);
    ASSERT_TRUE(swept.ok()) << swept.text();
  }
  EXPECT_EQ(lines_of("JD", "12/04/26"), 0);
}

// Two processes delete checks of one employee at the same time; each
// deletion must reach the year-to-date gross.
TEST_F(HistoryTest, TwoStationsDeletingChecksOfOneEmployee) {
  card("JD", "JOHN DOE");
  constexpr int kWeeks = 24;
  std::vector<int32_t> checks;
  for (int w = 0; w < kWeeks; ++w) {
    char dt[9];
    std::snprintf(dt, sizeof dt, "%2d/%02d/26", 1 + w / 4, 1 + (w % 4) * 7);
    checks.push_back(paid("JD", dt));
  }
  ASSERT_DOUBLE_EQ(ytd("JD"), kWeeks * 1000.00);
  for (DataFile* f : s.all()) f->close();
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    if (kids[k] == 0) {
      MemoryConsole c;
      Session st(c, dir.path());
      open_data_files(st);
      int failures = 0;
      for (size_t i = size_t(k); i < checks.size(); i += 2) {
        int rc;
        do {  // the other station holds the card a moment: again
          st.TRN.get(checks[i]);
          rc = delete_check(st).code();
        } while (rc == kNotAvailable);
        if (rc) ++failures;
      }
      _exit(failures);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  open_data_files(s);
  EXPECT_EQ(s.TRN.records(), 0);
  EXPECT_EQ(s.TAD.records(), 0);
  EXPECT_DOUBLE_EQ(ytd("JD"), 0.00);
}

// A station killed at any step of deleting a check: after the next start-up
// the check is there with its lines and its gross in the year, or it is gone
// and so is its gross; lines it leaves go with the next claim on the pair.
TEST(DeletingACheck, KilledAtAnyStepTheCheckIsWholeOrGone) {
  namespace fs = std::filesystem;
  test::MemoryDir dir;
  auto quiet = [](Session& st) {
    FileOptions o = st.PRM.options();
    o.sync = false;
    st.set_options(o);
  };
  int32_t check = 0;
  {
    MemoryConsole con;
    Session s(con, dir.path());
    quiet(s);
    open_data_files(s);
    s.PRM.clear();
    s.PRM.FICARATE = 6.2;
    s.PRM.FICALIMIT = 53400;
    s.PRM.MEDICRATE = 1.45;
    s.PRM.MEDILIMIT = 999999;
    s.PRM.add();
    s.MST.clear();
    s.MST.CD = "JD";
    s.MST.EMPCONT = "E";
    s.MST.MTHHRLY = "A";
    s.MST.GROSS = 52000;
    s.MST.SALPERIOD = "W";
    s.MST.RESIGNED = "Y";
    s.MST.add();
    for (const char* dt : {"12/04/26", "12/11/26"}) {
      PayCheck c(s);
      c.set_employee(1);
      s.TRN.clear();
      s.TRN.CD = "JD";
      s.TRN.DT = dt;
      ASSERT_TRUE(c.calculate().ok());
      const Status stored = c.store();
      ASSERT_TRUE(stored.ok()) << stored.text();
      if (!check) check = s.TRN.pointer();
    }
    for (DataFile* f : s.all()) f->close();
  }
  const std::string saved = dir.file("saved");
  fs::create_directory(saved);
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.is_regular_file()) fs::copy_file(e.path(), saved + "/" + e.path().filename().string());
  bool completed = false;
  for (int at = 1; !completed && at < 500; ++at) {
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path() != saved) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(saved)) fs::copy_file(e.path(), dir.file(e.path().filename().string()));
    pid_t kid = fork();
    if (kid == 0) {
      test::KillingEnv env(at);
      MemoryConsole con;
      Session st(con, dir.path(), &env);
      quiet(st);
      open_data_files(st);
      st.TRN.get(check);
      env.arm();
      _exit(delete_check(st).code());
    }
    int status = 0;
    waitpid(kid, &status, 0);
    completed = WIFEXITED(status);
    if (completed) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    MemoryConsole con;
    Session s(con, dir.path());
    open_data_files(s);
    repair_year_to_date(s);
    s.MST.get(1);
    const double ytd = s.MST.GROSS_TODT.value();
    auto lines = [&](const char* dt) {
      int n = 0;
      s.TAD.set_start(s.TAD.TADKEY);
      for (s.TAD.next(); s.TAD.error() == 0; s.TAD.next()) n += s.TAD.DT == dt;
      return n;
    };
    if (s.TRN.records() == 2) {
      EXPECT_DOUBLE_EQ(ytd, 2000.00) << "killed at change " << at;
      EXPECT_EQ(lines("12/04/26"), 2) << "killed at change " << at;
    } else {
      ASSERT_EQ(s.TRN.records(), 1) << "killed at change " << at;
      EXPECT_DOUBLE_EQ(ytd, 1000.00) << "killed at change " << at;
      PayCheck c(s);
      s.TRN.clear();
      s.TRN.CD = "JD";
      s.TRN.DT = "12/04/26";
      ASSERT_TRUE(c.claim("JD", "12/04/26").ok());
      EXPECT_EQ(lines("12/04/26"), 0) << "killed at change " << at;
      c.abandon();
    }
    EXPECT_EQ(lines("12/11/26"), 2) << "killed at change " << at;
  }
  EXPECT_TRUE(completed);
}

// The employee history form, as the operator uses it from the employee
// table's F4.
TEST_F(HistoryTest, HistoryFormFromTheEmployeeTable) {
  card("HR", "HOURLY ROSE", "H", 12.50);
  // Hours of 0 are refused for a history check.
  con.push(kF4).then([&] {
    EXPECT_NE(screen().find("E M P L O Y E E    H I S T O R Y"), std::string::npos);
    EXPECT_EQ(at(con, 8, 53, 3), "HR ");  // the card chosen, preset
  });
  con.push(kEnter).type("11/06/26").push(kEnter).push(kEnter).then([&] {
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(s.TAD.records(), 0);
  });
  con.type("40").push(kEnter).then([&] { EXPECT_NE(screen().find("500.00"), std::string::npos); });
  con.type("Y").push(kEnter).then([&] {
    EXPECT_EQ(s.TRN.records(), 1);
    // The next check is for the same employee again.
    EXPECT_EQ(at(con, 8, 53, 3), "HR ");
  });
  con.push(kEsc).push(kEsc).push(kEsc).push(kEsc);
  MSTTBL(s);
  EXPECT_DOUBLE_EQ(ytd("HR"), 500.00);
}

TEST_F(HistoryTest, AnnualEmployeeIsCalculatedOnTheDateAndF2ChangesTotalsOnly) {
  card("JD", "JOHN DOE");
  s.MST.get(1);
  s.REQUEST = 0;
  con.push(kEnter).type("11/06/26").push(kEnter).then([&] {
    // Calculated at once: no hours asked, and the cursor on the gross wages
    // (row 9 of the form), which are looked at, not typed.
    EXPECT_EQ(s.TAD.records(), 2);
    EXPECT_NE(screen().find("923.50"), std::string::npos);
    EXPECT_EQ(con.cursor().row, 3 + 9 - 1);
    EXPECT_EQ(at(con, 4 + 2, 26 + 5, 30).find("Pay Check will be Added"), 3u);
  });
  con.type("5").then([&] { EXPECT_NE(row(4 + 2, 26 + 5, 30).find(kNotTyped), std::string::npos); });
  // A taxable earning of 100.00: gross and net up by all of it, the taxes
  // as they were, and the operator is told.
  con.push(kF2).then([&] { EXPECT_NE(screen().find("EARNINGS / DEDUCTIONS  IN PAY OF"), std::string::npos); });
  con.push(kIns).type("bonus").push(kEnter).type("100").push(kEnter);
  con.push(kEsc).then([&] {
    EXPECT_NE(screen().find("Taxes Not Recomputed"), std::string::npos);
    EXPECT_NE(screen().find("1,023.50"), std::string::npos);
  });
  con.push(kEnter).then([&] { EXPECT_EQ(con.cursor().row, 3 + 14 - 1); });  // on to "Is it Correct"
  con.type("Y").push(kEnter).push(kEsc);
  CALPAYFRM1(s);
  ASSERT_EQ(s.TRN.records(), 1);
  s.TRN.get(1);
  EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), 1100.00);
  EXPECT_DOUBLE_EQ(s.TRN.TOTADD.value(), 100.00);
  EXPECT_DOUBLE_EQ(s.TRN.TOTDED.value(), 62.00 + 14.50);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 1023.50);
  EXPECT_EQ(lines_of("JD", "11/06/26"), 3);
  EXPECT_DOUBLE_EQ(ytd("JD"), 1100.00);
}

TEST_F(HistoryTest, HistoryPayLinesMoveOnlyTheirTotals) {
  struct Case {
    int16_t request;
    const char* type;
    double amount, old;
    double gross, totadd, totded, net;
  };
  const Case cases[] = {
      {kAdd, "E", 100, 0, 1100, 100, 76.5, 1023.5},  {kAdd, "D", 50, 0, 1000, 0, 126.5, 873.5},
      {kAdd, "T", 10, 0, 1000, 0, 86.5, 913.5},      {kChange, "E", 80, 100, 980, -20, 76.5, 903.5},
      {kChange, "D", 80, 50, 1000, 0, 106.5, 893.5}, {kDelete, "E", 100, 0, 900, -100, 76.5, 823.5},
      {kDelete, "D", 50, 0, 1000, 0, 26.5, 973.5},
  };
  for (const Case& c : cases) {
    s.TRN.clear();
    s.TRN.GROSS = 1000.0;
    s.TRN.TOTDED = 76.5;
    s.TRN.NETAMT = 923.5;
    line_written_totals(s, c.request, c.type, c.amount, c.old);
    EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), c.gross) << c.request << c.type;
    EXPECT_DOUBLE_EQ(s.TRN.TOTADD.value(), c.totadd) << c.request << c.type;
    EXPECT_DOUBLE_EQ(s.TRN.TOTDED.value(), c.totded) << c.request << c.type;
    EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), c.net) << c.request << c.type;
  }
}

}  // namespace
}  // namespace pay
