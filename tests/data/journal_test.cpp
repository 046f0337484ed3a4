// The audit journal: entries read back as written, the before/after of two
// record images, the chain that finds an entry edited, removed or moved, a
// write cut off, and two processes appending at once.
#include "data/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "data/payroll_names.h"
#include "test_util.h"

namespace pay {
namespace {

using test::TempDir;

JournalEntry entry(std::string kind, std::string key, std::vector<JournalChange> changes = {}) {
  JournalEntry e;
  e.time = "2026-12-26T09:03:47Z";
  e.station = "ann@office2";
  e.state = kUnconfirmed;
  e.kind = std::move(kind);
  e.op = 'C';
  e.file = "MST";
  e.key = std::move(key);
  e.recno = 7;
  e.changes = std::move(changes);
  return e;
}

std::string content_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_content(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(Journal, EntriesReadBackAsWrittenWhateverTheirValuesHold) {
  TempDir dir;
  Journal j(nullptr, dir.path(), kAuditJournal);
  const std::vector<JournalChange> values = {
      {"NM", "O'BRIEN|KATE", "O'BRIEN; KATE"},
      {"ADD1", "a=b>c", "line\nbreak\\x41"},
      {"CITY", "\x81\xe1z", ""},  // code page 437 bytes
      {"GROSS", "", "-1234.50"},
  };
  std::vector<JournalEntry> written;
  for (size_t i = 0; i < values.size(); ++i) {
    JournalEntry e = entry("CARD CHANGED", "K|" + std::to_string(i), {values[i]});
    e.ref = int64_t(i);
    ASSERT_TRUE(j.append(&e, true).ok());
    EXPECT_EQ(e.seq, int64_t(i + 1));
    written.push_back(e);
  }
  std::vector<JournalEntry> read;
  ASSERT_TRUE(j.read_all(&read).ok());
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].seq, written[i].seq);
    EXPECT_EQ(read[i].key, written[i].key);
    EXPECT_EQ(read[i].ref, written[i].ref);
    EXPECT_EQ(read[i].op, 'C');
    EXPECT_EQ(read[i].changes, written[i].changes);
    EXPECT_EQ(read[i].sum, written[i].sum);
  }
  // One line an entry, every byte of it printable.
  const std::string text = content_of(j.path());
  EXPECT_EQ(lines_of(text).size(), values.size());
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7e)) << int(c);
  struct stat st;
  ASSERT_EQ(::stat(j.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0007, 0u) << "others may read the journal";
  std::vector<JournalBreak> breaks;
  ASSERT_TRUE(j.verify(&breaks).ok());
  EXPECT_TRUE(breaks.empty());
}

TEST(Journal, ChangesOfTwoRecordImagesNameOnlyTheFieldsThatDiffer) {
  const FileDesc& mst = *find_file("MST");
  MstRec before{}, after{};
  before.CD = "JD";
  before.NM = "JOHN DOE";
  before.GROSS = 52000.0;
  before.TAXEXEMPTS = 2;
  before.FILESTAT = "S";
  after = before;
  after.GROSS = 54000.5;
  after.FILESTAT = "M";
  const auto* b = reinterpret_cast<const uint8_t*>(&before);
  const auto* a = reinterpret_cast<const uint8_t*>(&after);
  struct Case {
    const char* what;
    const uint8_t *before, *after;
    std::vector<JournalChange> want;
  } cases[] = {
      {"changed", b, a, {{"FILESTAT", "S", "M"}, {"GROSS", "52000.00", "54000.50"}}},
      {"added",
       nullptr,
       b,
       {{"CD", "", "JD"},
        {"NM", "", "JOHN DOE"},
        {"FILESTAT", "", "S"},
        {"TAXEXEMPTS", "", "2"},
        {"GROSS", "", "52000.00"}}},
      {"deleted",
       a,
       nullptr,
       {{"CD", "JD", ""},
        {"NM", "JOHN DOE", ""},
        {"FILESTAT", "M", ""},
        {"TAXEXEMPTS", "2", ""},
        {"GROSS", "54000.50", ""}}},
      {"the same", b, b, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(record_changes(mst, c.before, c.after), c.want);
  }
}

// A journal of five entries, then one thing done to its text: verify finds
// it at the line it names.
TEST(Journal, VerifyFindsAnEntryEditedRemovedOrMovedWhereItIs) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> tamper;
    int64_t line;  // the first break
  } cases[] = {
      {"nothing done", [](std::vector<std::string>&) {}, 0},
      {"an amount edited",
       [](std::vector<std::string>& l) {
         const size_t at = l[2].find("52000.00");
         l[2].replace(at, 8, "12000.00");
       },
       3},
      {"an entry removed", [](std::vector<std::string>& l) { l.erase(l.begin() + 2); }, 3},
      {"two entries swapped", [](std::vector<std::string>& l) { std::swap(l[1], l[2]); }, 2},
      {"the first entry removed", [](std::vector<std::string>& l) { l.erase(l.begin()); }, 1},
      {"a line made garbage", [](std::vector<std::string>& l) { l[3] = "garbage"; }, 4},
      {"an entry's sum rewritten to match its edit",
       [](std::vector<std::string>& l) {
         JournalEntry e;
         ASSERT_TRUE(parse_journal_line(l[1], &e));
         e.key = "AB";
         JournalEntry before;
         ASSERT_TRUE(parse_journal_line(l[0], &before));
         l[1] = journal_text(e) + "|" + journal_sum(before.sum, journal_text(e));
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Journal j(nullptr, dir.path(), kAuditJournal);
    for (int i = 0; i < 5; ++i) {
      JournalEntry e = entry("CARD CHANGED", "JD", {{"GROSS", "52000.00", std::to_string(i)}});
      ASSERT_TRUE(j.append(&e, false).ok());
    }
    std::vector<std::string> lines = lines_of(content_of(j.path()));
    c.tamper(lines);
    write_content(j.path(), joined(lines));
    std::vector<JournalBreak> breaks;
    ASSERT_TRUE(j.verify(&breaks).ok());
    if (c.line == 0) {
      EXPECT_TRUE(breaks.empty()) << breaks[0].why;
    } else {
      ASSERT_FALSE(breaks.empty());
      EXPECT_EQ(breaks[0].line, c.line) << breaks[0].why;
    }
  }
}

TEST(Journal, WriteCutOffIsNoEntryAndTheNextAppendTakesItsPlace) {
  TempDir dir;
  Journal j(nullptr, dir.path(), kAuditJournal);
  JournalEntry e = entry("CHECK STORED", "JD 12/22/26");
  ASSERT_TRUE(j.append(&e, true).ok());
  const std::string whole = content_of(j.path());
  write_content(j.path(), whole + "2|2026-12-26T09:0");  // a stop in the middle of a write
  std::vector<JournalBreak> breaks;
  ASSERT_TRUE(j.verify(&breaks).ok());
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(breaks[0].line, 2);
  std::vector<JournalEntry> read;
  ASSERT_TRUE(j.read_all(&read).ok());
  EXPECT_EQ(read.size(), 1u);
  JournalEntry next = entry("CHECK DELETED", "JD 12/22/26");
  ASSERT_TRUE(j.append(&next, true).ok());
  EXPECT_EQ(next.seq, 2);
  ASSERT_TRUE(j.verify(&breaks).ok());
  EXPECT_TRUE(breaks.empty());
  ASSERT_TRUE(j.read_all(&read).ok());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].kind, "CHECK DELETED");
}

TEST(Journal, TwoProcessesAppendingAtOnceLoseNothingAndTheChainHolds) {
  TempDir dir;
  constexpr int kEach = 2000;
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = ::fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      Journal j(nullptr, dir.path(), kAuditJournal);
      for (int i = 0; i < kEach; ++i) {
        JournalEntry e = entry("CARD CHANGED", std::to_string(k) + "/" + std::to_string(i));
        if (!j.append(&e, false).ok()) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (pid_t kid : kids) {
    int ws = 0;
    ASSERT_EQ(::waitpid(kid, &ws, 0), kid);
    ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  }
  Journal j(nullptr, dir.path(), kAuditJournal);
  std::vector<JournalBreak> breaks;
  int64_t entries = 0;
  ASSERT_TRUE(j.verify(&breaks, &entries).ok());
  EXPECT_TRUE(breaks.empty()) << breaks[0].line << ": " << breaks[0].why;
  EXPECT_EQ(entries, 2 * kEach);
  std::vector<JournalEntry> read;
  ASSERT_TRUE(j.read_all(&read).ok());
  std::set<std::string> keys;
  for (const JournalEntry& e : read) keys.insert(e.key);
  EXPECT_EQ(keys.size(), size_t(2 * kEach));
}

TEST(Journal, AChangeInFlightIsLiveUntilItsStationLetsItGo) {
  TempDir dir;
  Journal j(nullptr, dir.path(), kAuditJournal);
  JournalEntry done = entry("CARD CHANGED", "AB");
  ASSERT_TRUE(j.append(&done, true).ok());
  JournalEntry flying = entry("CARD CHANGED", "JD");
  std::unique_ptr<EnvFile> in_flight;
  ASSERT_TRUE(j.append(&flying, true, &in_flight).ok());
  std::vector<JournalEntry> all;
  std::vector<int64_t> live;
  ASSERT_TRUE(j.read_with_live(&all, &live).ok());
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(live, std::vector<int64_t>{flying.seq});
  in_flight.reset();  // the station stopped
  ASSERT_TRUE(j.read_with_live(&all, &live).ok());
  EXPECT_TRUE(live.empty());
}

TEST(Journal, NewChainHoldsItsFirstEntryAlone) {
  TempDir dir;
  Journal j(nullptr, dir.path(), kAuditJournal);
  for (int i = 0; i < 3; ++i) {
    JournalEntry e = entry("CARD CHANGED", "JD");
    ASSERT_TRUE(j.append(&e, false).ok());
  }
  JournalEntry first = entry("NEW YEAR", "YEAR-2026", {{"PREVIOUS", "", "abc"}});
  first.state = kChainStart;
  ASSERT_TRUE(j.start_chain(&first, true).ok());
  std::vector<JournalEntry> read;
  ASSERT_TRUE(j.read_all(&read).ok());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].seq, 1);
  EXPECT_EQ(read[0].state, kChainStart);
  EXPECT_FALSE(std::filesystem::exists(dir.file(kAuditJournalTemp)));
  std::vector<JournalBreak> breaks;
  ASSERT_TRUE(j.verify(&breaks).ok());
  EXPECT_TRUE(breaks.empty());
}

}  // namespace
}  // namespace pay
