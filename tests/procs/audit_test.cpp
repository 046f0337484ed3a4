// The audit trail of changes to pay: each kind of change writes its entry
// with the fields it changed, before and after, settled once it is done; a
// station killed at any step of storing a check leaves the journal and the
// files in agreement after the next start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "data/payroll_names.h"
#include "data/tax_tables_text.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "killing_env.h"
#include "pay/check_repair.h"
#include "pay/paycheck.h"
#include "pay/start_up_steps.h"
#include "pay/year_close.h"
#include "platform/memory_console.h"
#include "session/audit.h"
#include "session/start_files.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TempDir;

constexpr const char* kDate = "12/22/26";

void company(Session& s) {
  fixture::company(s, {.fica_limit = 106800, .suta_limit = 0, .futa_limit = 0});
  fixture::employee(s, "JD");
}

int32_t card_of(Session& s, const char* cd) {
  s.MST.clear();
  s.MST.CD = cd;
  s.MST.get(s.MST.KEY);
  return s.MST.error() ? 0 : s.MST.pointer();
}

Status store_check(Session& s, const char* cd = "JD", const char* dt = kDate) {
  PayCheck c(s);
  c.set_employee(card_of(s, cd));
  s.TRN.clear();
  s.TRN.CD = cd;
  s.TRN.DT = dt;
  if (Status st = c.calculate(); !st.ok()) return st;
  return c.store();
}

std::vector<JournalEntry> journal(Session& s) {
  std::vector<JournalEntry> all;
  const Status st = audit_journal(s).read_all(&all);
  EXPECT_TRUE(st.ok()) << st.text();
  return all;
}

// The announcing entries that a later entry settled, by seq, with how.
std::map<int64_t, std::string> settled(const std::vector<JournalEntry>& all) {
  std::map<int64_t, std::string> out;
  for (const JournalEntry& e : all)
    if (e.state == kConfirmed || e.state == kCancelled) {
      EXPECT_EQ(out.count(e.ref), 0u) << "entry " << e.ref << " settled twice";
      out[e.ref] = e.state;
    }
  return out;
}

std::string change_of(const JournalEntry& e, const std::string& field) {
  for (const JournalChange& c : e.changes)
    if (c.field == field) return c.before + ">" + c.after;
  return "(none)";
}

// Each kind of change: what it does, and the entry it must leave (kind, op,
// file, and some of its fields before>after).
TEST(AuditTrail, EachChangeToPayWritesItsEntryWithBeforeAndAfter) {
  struct Case {
    const char* kind;
    std::function<void(Session&)> change;
    char op;
    const char* file;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {"CHECK STORED",
       [](Session& s) { ASSERT_TRUE(store_check(s).ok()); },
       'A',
       "TRN",
       {{"CD", ">JD"}, {"DT", ">12/22/26"}, {"GROSS", ">1000.00"}}},
      {"CHECK DELETED",
       [](Session& s) {
         ASSERT_TRUE(store_check(s).ok());
         s.TRN.clear();
         s.TRN.CD = "JD";
         s.TRN.DT = kDate;
         s.TRN.get(s.TRN.KEY1);
         ASSERT_EQ(s.TRN.error(), 0);
         ASSERT_TRUE(delete_check(s).ok());
       },
       'D',
       "TRN",
       {{"CD", "JD>"}, {"GROSS", "1000.00>"}}},
      {"PAY LINE ADDED",
       [](Session& s) {
         // A pay line added through F2 of the history form, which moves the
         // check's totals only.
         fixture::category(s, "BONUS", "E", "Y");
         auto& con = static_cast<MemoryConsole&>(s.con);
         s.MST.get(card_of(s, "JD"));
         s.REQUEST = 0;
         con.push(kEnter).type("11/06/26").push(kEnter);
         con.push(kF2).push(kIns).type("bonus").push(kEnter).type("100").push(kEnter);
         con.push(kEsc).push(kEnter).type("Y").push(kEnter).push(kEsc);
         CALPAYFRM1(s);
       },
       'A',
       "TAD",
       {{"CD", ">JD"}, {"ADJNM", ">BONUS"}, {"ADJAMT", ">100.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    MemoryConsole con;
    Session s(con, dir.path());
    open_data_files(s);
    company(s);
    c.change(s);
    const std::vector<JournalEntry> all = journal(s);
    const JournalEntry* found = nullptr;
    for (const JournalEntry& e : all)
      if (e.kind == c.kind && e.state == kUnconfirmed) found = &e;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->op, c.op);
    EXPECT_EQ(found->file, c.file);
    EXPECT_FALSE(found->station.empty());
    EXPECT_EQ(found->time.size(), 20u) << found->time;
    for (const auto& [field, want] : c.fields) EXPECT_EQ(change_of(*found, field), want) << field;
    EXPECT_EQ(settled(all)[found->seq], kConfirmed);
    std::vector<JournalBreak> breaks;
    ASSERT_TRUE(audit_journal(s).verify(&breaks).ok());
    EXPECT_TRUE(breaks.empty());
  }
}

// The forms that change what pay is computed from: the entry of each, with
// only the fields that changed (and of a card, only those pay reads).
TEST(AuditTrail, FormsThatChangePayWriteTheirEntries) {
  struct Case {
    const char* kind;
    std::function<void(Session&, MemoryConsole&)> change;
    char op;
    std::map<std::string, std::string> fields;  // "(none)": not in the entry
  } cases[] = {
      {"COMPANY RATES CHANGED",
       [](Session& s, MemoryConsole& con) {
         for (const char* v : {"6.2", "106800", "1.45", "0", "7000"}) con.type(v).push(kEnter);
         con.type("8500").push(kEnter);
         PRMFRM(s);
       },
       'C',
       {{"FICARATE", "0.000>6.200"}, {"SUTALIMIT", "0>8500"}, {"STATE", "(none)"}}},
      {"CARD ADDED",
       [](Session& s, MemoryConsole& con) {
         con.type("JD").push(kEnter);
         for (const char* v :
              {"Jane Doe", "1 Elm St", "Troy", "NY", "12180", "5185551234", "123456789", "Clerk", "010526"})
           con.type(v).push(kEnter);
         con.type("E").push(kEnter).type("S").push(kEnter).type("2").push(kEnter);
         for (const char* v : {"A", "52000", "W", "Y"}) con.type(v).push(kEnter);
         con.push(kCtrlEsc).push(kCtrlEsc);
         s.REQUEST = kBrowse;
         MSTTBL(s);
       },
       'A',
       {{"CD", ">JD"}, {"GROSS", ">52000.00"}, {"FILESTAT", ">S"}, {"NM", "(none)"}, {"SSNO", "(none)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    MemoryConsole con;
    Session s(con, dir.path());
    open_data_files(s);
    s.PRM.clear();
    s.PRM.STATE = "NY";
    s.PRM.add();
    s.PRM.get(1);
    c.change(s, con);
    const std::vector<JournalEntry> all = journal(s);
    const JournalEntry* found = nullptr;
    for (const JournalEntry& e : all)
      if (e.kind == c.kind && e.state == kUnconfirmed) found = &e;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->op, c.op);
    for (const auto& [field, want] : c.fields) EXPECT_EQ(change_of(*found, field), want) << field;
    EXPECT_EQ(settled(all)[found->seq], kConfirmed);
  }
}

// The closed year keeps the year's trail whole; the new year's trail is a
// new chain whose first entry names the old one's last checksum.
TEST(AuditTrail, NewYearKeepsTheTrailAndStartsANewChain) {
  TempDir dir;
  {
    MemoryConsole con;
    Session s(con, dir.path());
    open_data_files(s);
    company(s);
    ASSERT_TRUE(store_check(s).ok());
  }
  MemoryConsole con;
  Session s(con, dir.path());
  sign_on_station(s);
  open_data_files(s);
  s.PRM.get(1);
  s.MEM.DT = kDate;
  const std::vector<JournalEntry> year = journal(s);
  ASSERT_GE(year.size(), 2u);
  con.type("Y").push(kEnter).push(kEnter);
  NEWYEAR(s);
  std::vector<JournalEntry> closed;
  ASSERT_TRUE(Journal(nullptr, dir.file("YEAR-2026"), kAuditJournal).read_all(&closed).ok());
  ASSERT_EQ(closed.size(), year.size());
  EXPECT_EQ(closed.back().sum, year.back().sum);
  const std::vector<JournalEntry> now = journal(s);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].state, kChainStart);
  EXPECT_EQ(now[0].key, "YEAR-2026");
  EXPECT_EQ(change_of(now[0], "PREVIOUS"), ">" + year.back().sum);
  // Completing the new year again (as after a stop) starts no second chain.
  ASSERT_TRUE(audit_new_year(s, "YEAR-2026").ok());
  EXPECT_EQ(journal(s).size(), 1u);
  std::vector<JournalBreak> breaks;
  ASSERT_TRUE(audit_journal(s).verify(&breaks).ok());
  EXPECT_TRUE(breaks.empty());
}

// An import of the tax tables announced and cut off before its settling:
// start-up confirms it when the tables are no longer what they were, and
// cancels it when they are.
TEST(AuditTrail, StartUpSettlesAnImportByWhetherTheTablesChanged) {
  for (bool imported : {true, false}) {
    SCOPED_TRACE(imported ? "imported" : "not imported");
    TempDir dir;
    MemoryConsole con;
    Session s(con, dir.path());
    open_data_files(s);
    company(s);
    std::string before;
    ASSERT_TRUE(export_tax_tables({s.TXP, s.TAX, s.TXM, s.TPC}, &before).ok());
    JournalEntry e{.time = "2026-12-26T09:00:00Z",
                   .station = "ann@office2",
                   .state = kUnconfirmed,
                   .kind = "TAX TABLES IMPORTED",
                   .op = 'E',
                   .file = "TAX",
                   .key = "tables.txt",
                   .changes = {{"TABLES", tax_tables_sum(before), ""}}};
    ASSERT_TRUE(audit_journal(s).append(&e, true).ok());
    if (imported) fixture::tax_name(s, "FED", 3650, 5700);
    int n = 0;
    ASSERT_TRUE(settle_journal(s, &n).ok());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(settled(journal(s))[e.seq], imported ? kConfirmed : kCancelled);
  }
}

TEST(AuditTrail, AChangeTheJournalCannotAnnounceIsNotMade) {
  TempDir dir;
  MemoryConsole con;
  Session s(con, dir.path());
  open_data_files(s);
  company(s);
  // A folder where the journal belongs: nothing can be appended.
  ASSERT_EQ(::mkdir(dir.file(kAuditJournal).c_str(), 0700), 0);
  EXPECT_FALSE(store_check(s).ok());
  EXPECT_EQ(s.TRN.records(), 0);
}

// Killed (as kill -9 does) at each change in turn that storing a check makes
// to the files: after the start-up that follows, every announced change is
// settled, and the journal says what the files hold: the check is there
// exactly when its entry is confirmed.
TEST(AuditTrail, KillAtEveryStepOfAStoreLeavesJournalAndFilesInAgreement) {
  int stored_somewhere = 0, absent_somewhere = 0, settled_at_start = 0;
  bool completed = false;
  for (int at = 1; !completed; ++at) {
    ASSERT_LT(at, 60) << "the store never completed";
    SCOPED_TRACE("killed at change " + std::to_string(at));
    TempDir dir;
    {
      MemoryConsole con;
      Session s(con, dir.path());
      open_data_files(s);
      company(s);
    }
    const pid_t kid = ::fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      test::KillingEnv env(at);
      MemoryConsole con;
      Session s(con, dir.path(), &env);
      open_data_files(s);
      env.arm();
      ::_exit(store_check(s).ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kid, &status, 0), kid);
    completed = WIFEXITED(status);
    if (completed) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    MemoryConsole con;
    Session s(con, dir.path());
    open_data_files(s);
    ASSERT_TRUE(repair_year_to_date(s).ok());
    ASSERT_TRUE(sweep_orphan_lines(s).ok());
    int n = 0;
    const Status st = settle_journal(s, &n);
    ASSERT_TRUE(st.ok()) << st.text();
    settled_at_start += n;
    const std::vector<JournalEntry> all = journal(s);
    const std::map<int64_t, std::string> how = settled(all);
    const JournalEntry* announced = nullptr;
    for (const JournalEntry& e : all) {
      if (e.state != kUnconfirmed) continue;
      EXPECT_EQ(how.count(e.seq), 1u) << "entry " << e.seq << " left unconfirmed";
      if (e.kind == "CHECK STORED") announced = &e;
    }
    s.TRN.clear();
    s.TRN.CD = "JD";
    s.TRN.DT = kDate;
    s.TRN.get(s.TRN.KEY1);
    if (s.TRN.error() == 0) {
      ++stored_somewhere;
      ASSERT_NE(announced, nullptr) << "a check stored without its entry";
      EXPECT_EQ(how.at(announced->seq), kConfirmed);
    } else {
      ASSERT_EQ(s.TRN.error(), kRecordNotFound);
      ++absent_somewhere;
      if (announced) {
        EXPECT_EQ(how.at(announced->seq), kCancelled);
      }
    }
    std::vector<JournalBreak> breaks;
    ASSERT_TRUE(audit_journal(s).verify(&breaks).ok());
    EXPECT_TRUE(breaks.empty()) << breaks[0].line << ": " << breaks[0].why;
    // A second start-up finds nothing left to settle.
    ASSERT_TRUE(settle_journal(s, &n).ok());
    EXPECT_EQ(n, 0);
  }
  EXPECT_GT(stored_somewhere, 0);
  EXPECT_GT(absent_somewhere, 0);
  EXPECT_GT(settled_at_start, 1) << "no stop fell between an announcement and its settling";
}

}  // namespace
}  // namespace pay
