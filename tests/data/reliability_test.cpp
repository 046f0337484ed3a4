// Crashes, failed writes, power cuts, damaged files and several processes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include "data/crc32c.h"
#include "data/files.h"
#include "data/payroll_check.h"
#include "data/record_format.h"
#include "fault_env.h"
#include "step_env.h"
#include "test_util.h"

namespace pay {
namespace {

using test::FaultEnv;
using test::StepEnv;
using test::TempDir;

using Image = std::map<int32_t, std::string>;  // record number -> record bytes

// A file of type F, created and open, in a directory of its own on a
// fault-injecting Env: parts() gives the directory, the Env, the
// options and the file.
template <typename F>
struct FaultyFile {
  FaultyFile() {
    o.dir = dir.path();
    o.env = &env;
    file.set_options(o);
    file.create();
    file.open();
  }
  std::tuple<TempDir&, FaultEnv&, FileOptions&, F&> parts() { return {dir, env, o, file}; }
  TempDir dir;
  FaultEnv env;
  FileOptions o;
  F file;
};

Image live_records(DataFile& f) {
  Image img;
  f.scan([&](int32_t rn, const uint8_t* rec) {
    img[rn] = std::string(reinterpret_cast<const char*>(rec), f.record_length());
  });
  return img;
}

std::string bytes_of(const DataFile& f) {
  return std::string(reinterpret_cast<const char*>(f.buffer()), f.record_length());
}

// Opens like start-up does: a file whose keys must be rebuilt is rebuilt.
void open_or_rebuild(DataFile& f) {
  f.open();
  if (f.error() == kRebuildKeys) {
    f.build();
    ASSERT_EQ(f.error(), 0) << f.error_text();
    f.open();
  }
  ASSERT_EQ(f.error(), 0) << f.error_text();
}

// Every key lists as many records as it counts, and agrees with the records.
void expect_sound(DataFile& f) {
  auto problems = f.check();
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
  for (size_t k = 0; k < f.def().keys.size(); ++k) {
    Key key{&f, int(k)};
    int64_t n = 0;
    f.set_start(key);
    for (f.next(); f.error() == 0; f.next()) ++n;
    EXPECT_EQ(f.error(), kEndOfFile);
    EXPECT_EQ(n, f.records(key)) << f.def().keys[k].name;
  }
}

// One random change to a pay-line file, described so a model can follow it.
struct Change {
  char kind;  // 'A' add, 'P' put, 'D' delete
  int32_t recno;
  std::string before, after;
};

std::optional<Change> random_change(TadFile& t, std::mt19937& rng, int32_t max_recno, int serial) {
  static const char* const kNames[] = {"FED", "SO SEC", "MEDI", "401K", "bonus"};
  int op = int(rng() % 10);
  if (op < 6 || max_recno == 0) {
    t.clear();
    char cd[4];
    std::snprintf(cd, sizeof cd, "%c%c%c", 'A' + int(rng() % 26), 'A' + int(rng() % 26), 'a' + int(rng() % 3));
    t.CD = cd;
    t.DT = rng() % 2 ? " 1/05/26" : "12/28/26";
    t.DEDUCTADD = std::string(1, "DET"[rng() % 3]);
    t.ADJNM = kNames[rng() % 5];
    t.ADJAMT = serial + 0.25;
    return Change{'A', 0, {}, bytes_of(t)};
  }
  int32_t rn = int32_t(1 + rng() % max_recno);
  t.get(rn);
  if (t.error()) return std::nullopt;
  std::string before = bytes_of(t);
  if (op < 8) {
    t.ADJAMT = serial + 0.5;
    t.ADJNM = kNames[rng() % 5];
    return Change{'P', rn, before, bytes_of(t)};
  }
  return Change{'D', rn, before, {}};
}

bool apply(TadFile& t, Change& c) {
  if (c.kind == 'A') t.add();
  if (c.kind == 'P') t.put();
  if (c.kind == 'D') t.del();
  if (c.kind == 'A' && t.error() == 0) c.recno = t.pointer();
  return t.error() == 0;
}

void follow(Image& model, const Change& c) {
  if (c.kind == 'D')
    model.erase(c.recno);
  else
    model[c.recno] = c.after;
}

// The files hold exactly the acknowledged changes, and the change in flight
// either wholly or not at all.
void expect_matches(const Image& got, const Image& model, const std::optional<Change>& in_flight) {
  Image with = model;
  if (in_flight) {
    if (in_flight->kind == 'A') {
      // Its record number is the next one: find an extra record equal to it.
      for (auto& [rn, bytes] : got)
        if (!model.count(rn) && bytes == in_flight->after) with[rn] = bytes;
    } else {
      follow(with, *in_flight);
    }
  }
  EXPECT_TRUE(got == model || got == with) << "records: " << got.size() << " model: " << model.size();
}

// After a failed change, the files hold exactly what its error says: 90,
// nothing changed; 91, the change was made ("RECORD ADDED; KEYS NOT
// UPDATED ..."), or may have been ("RECORD MAY BE ADDED ...").
void expect_as_told(const Image& got, const Image& model, const Change& c, int error, const std::string& text) {
  Image with = model;
  if (c.kind == 'A') {
    int32_t rn = model.empty() ? 1 : model.rbegin()->first + 1;
    for (auto& [r, bytes] : got)
      if (!model.count(r) && bytes == c.after) rn = r;
    with[rn] = c.after;
  } else {
    follow(with, c);
  }
  if (error == kKeysBehind && text.find(" MAY BE ") != std::string::npos) {
    EXPECT_TRUE(got == model || got == with) << text;
  } else if (error == kKeysBehind) {
    EXPECT_TRUE(got == with) << c.kind << ": the change is not there, but the error says: " << text;
  } else {
    EXPECT_TRUE(got == model) << c.kind << ": the change is there, but the error says: " << error << " " << text;
  }
}

class FaultTest : public ::testing::TestWithParam<int> {};

TEST_P(FaultTest, PowerCutKeepsEveryAcknowledgedChange) {
  const int seed = GetParam();
  TempDir dir;
  FaultEnv env;
  FileOptions o;
  o.dir = dir.path();
  o.env = &env;
  o.sync = true;
  o.hold_wait = 0;
  Image model;
  std::optional<Change> in_flight;
  std::mt19937 rng(seed);
  {
    auto t = std::make_unique<TadFile>();
    t->set_options(o);
    t->create();
    t->open();
    ASSERT_EQ(t->error(), 0);
    int ops = 20 + int(rng() % 200);
    int32_t max_rn = 0;
    for (int i = 0; i < ops; ++i) {
      auto c = random_change(*t, rng, max_rn, i);
      if (!c) continue;
      if (i == ops - 1) env.fail_writes_after(int(rng() % 4));  // cut the last one short
      bool ok = apply(*t, *c);
      if (!ok) {
        in_flight = c;
        break;
      }
      follow(model, *c);
      max_rn = std::max(max_rn, c->recno);
    }
    env.stop();  // the machine stops; the file object dies with it
  }
  env.power_cut((seed % 3) * 0.5, unsigned(seed));
  TadFile t;
  t.set_options(o);
  open_or_rebuild(t);
  expect_matches(live_records(t), model, in_flight);
  expect_sound(t);
  // And work goes on.
  t.clear();
  t.CD = "NEW";
  t.add();
  EXPECT_EQ(t.error(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaultTest, ::testing::Range(0, 24));

TEST(Faults, FailedWriteReportsErrorAndLeavesFileWhole) {
  for (int cut = 0; cut < 6; ++cut) {
    for (int err : {EIO, ENOSPC}) {
      FaultyFile<TadFile> fixture;
      auto [dir, env, o, t] = fixture.parts();
      std::mt19937 rng(cut);
      Image model;
      int32_t max_rn = 0;
      for (int i = 0; i < 300; ++i) {
        auto c = random_change(t, rng, max_rn, i);
        if (c && apply(t, *c)) {
          follow(model, *c);
          max_rn = std::max(max_rn, c->recno);
        }
      }
      for (char kind : {'A', 'P', 'D'}) {
        std::optional<Change> c;
        while (!c || c->kind != kind) c = random_change(t, rng, max_rn, 1000);
        env.fail_writes_after(cut, err);
        bool ok = apply(t, *c);
        env.heal();
        if (ok) {
          follow(model, *c);
          max_rn = std::max(max_rn, c->recno);
          continue;
        }
        EXPECT_TRUE(t.error() == kSystemError || t.error() == kKeysBehind) << t.error();
        if (err == ENOSPC) {
          EXPECT_NE(t.error_text().find("No space left"), std::string::npos) << t.error_text();
        }
        // The failed change is absent, or wholly there when the error says so.
        const int error = t.error();
        const std::string text = t.error_text();
        expect_as_told(live_records(t), model, *c, error, text);
        Image now = live_records(t);
        model = now;
        max_rn = now.empty() ? 0 : now.rbegin()->first;
      }
      expect_sound(t);
    }
  }
}

// Every step of an add, put and delete failing in turn, once or for good (the
// file server gone): after the error, the files reopened hold exactly what
// the error says, and their keys match them.
TEST(Faults, FailedChangeLeavesTheFilesAsItsErrorSays) {
  for (char kind : {'A', 'P', 'D'}) {
    for (StepEnv::Mode mode : {StepEnv::Once, StepEnv::Gone}) {
      for (int at = 0;; ++at) {
        TempDir dir;
        StepEnv env;
        FileOptions o;
        o.dir = dir.path();
        o.env = &env;
        o.hold_wait = 0;
        Image model;
        Change c;
        auto t = std::make_unique<TadFile>();
        t->set_options(o);
        t->create();
        t->open();
        ASSERT_EQ(t->error(), 0);
        for (const char* cd : {"AAA", "BBB", "CCC"}) {
          t->clear();
          t->CD = cd;
          t->DT = " 1/05/26";
          t->ADJNM = "FED";
          t->add();
          ASSERT_EQ(t->error(), 0);
          model[t->pointer()] = bytes_of(*t);
        }
        if (kind == 'A') {
          t->clear();
          t->CD = "DDD";
          t->ADJNM = "MEDI";
          c = {'A', 0, {}, bytes_of(*t)};
        } else {
          t->get(2);
          c = {kind, 2, bytes_of(*t), {}};
          t->ADJNM = "SO SEC";  // another place in two of the keys
          t->CD = "ZZZ";
          if (kind == 'P') c.after = bytes_of(*t);
        }
        env.arm(mode, at);
        kind == 'A' ? t->add() : kind == 'P' ? t->put() : t->del();
        const int error = t->error();
        const std::string text = t->error_text();
        const bool past_the_end = env.steps <= at;  // no step of it failed
        env.arm(StepEnv::Pass, -1);
        t.reset();
        if (past_the_end) {
          EXPECT_EQ(error, 0) << text;
          break;
        }
        const std::string what = std::string(1, kind) + (mode == StepEnv::Once ? " once" : " gone") + " at step " +
                                 std::to_string(at) + ": " + std::to_string(error) + " " + text;
        if (error == 0) {
          follow(model, c);  // a step whose failure the layer rides over
          continue;
        }
        EXPECT_TRUE(error == kSystemError || error == kKeysBehind) << what;
        if (mode == StepEnv::Once) {
          EXPECT_EQ(error, kSystemError) << what << " (the undo could be done)";
        }
        TadFile after;
        after.set_options(o);
        open_or_rebuild(after);
        SCOPED_TRACE(what);
        expect_as_told(live_records(after), model, c, error, text);
        expect_sound(after);
      }
    }
  }
}

TEST(Faults, FailedSyncIsReportedNotHidden) {
  FaultyFile<AdjFile> fixture;
  auto [dir, env, o, a] = fixture.parts();
  env.fail_syncs(true);
  a.clear();
  a.NM = "BONUS";
  a.add();
  EXPECT_EQ(a.error(), kSystemError);
  env.heal();
  expect_sound(a);
}

// A put or delete torn anywhere inside its slot by a power cut: after the
// next boot the record is wholly what it was or wholly what the change made
// of it, and every other record is untouched.
TEST(Faults, OverwriteTornAtAnyByteIsAllOrNothing) {
  struct Case {
    char kind;  // 'P' put, 'D' delete
    int32_t recno;
    size_t tear;  // bytes of the slot write that reach the disk
  };
  const Case cases[] = {{'P', 2, 1},   {'P', 2, 5}, {'P', 2, 6},  {'P', 2, 100}, {'P', 2, 255},
                        {'P', 3, 130}, {'D', 2, 1}, {'D', 3, 70}, {'P', 2, 0}};
  for (const auto& c : cases) {
    FaultyFile<MstFile> fixture;
    auto [dir, env, o, m] = fixture.parts();
    Image before;
    for (const char* cd : {"AAA", "BBB", "CCC"}) {
      m.clear();
      m.CD = cd;
      m.NM = std::string("name of ") + cd;
      m.add();
      ASSERT_EQ(m.error(), 0);
      before[m.pointer()] = bytes_of(m);
    }
    m.get(c.recno);
    ASSERT_EQ(m.error(), 0);
    m.NM = "A NEW NAME WRITTEN IN FULL";
    Image changed = before;
    if (c.kind == 'P')
      changed[c.recno] = bytes_of(m);
    else
      changed.erase(c.recno);
    env.tear_next_write(".DAT", 4096, c.tear);
    c.kind == 'P' ? m.put() : m.del();
    EXPECT_NE(m.error(), 0) << c.kind << c.recno << "/" << c.tear;
    m.close();
    env.power_cut(0, 1);

    MstFile after;
    after.set_options(o);
    open_or_rebuild(after);
    Image now = live_records(after);
    EXPECT_TRUE(now == before || now == changed) << c.kind << c.recno << " torn after " << c.tear << " bytes";
    // The write's journal entry, with the new image, was durable before the
    // slot was touched: the recovery finishes the write, whatever part of
    // the slot (none, the old checksum, a torn record) reached the disk.
    EXPECT_EQ(now, changed) << c.kind << c.recno << "/" << c.tear;
    expect_sound(after);
  }
}

TEST(Faults, BatchAddAfterAFailedWriteLeavesNoHole) {
  FaultyFile<AdjFile> fixture;
  auto [dir, env, o, a] = fixture.parts();
  a.begin_batch();
  auto add = [&f = a](const char* nm) {  // a binding is captured through a reference of its own
    f.clear();
    f.NM = nm;
    f.add();
    return f.error();
  };
  EXPECT_EQ(add("FIRST"), 0);
  env.fail_writes_after(0, ENOSPC);
  EXPECT_EQ(add("LOST"), kSystemError);
  env.heal();
  EXPECT_EQ(add("SECOND"), 0);
  EXPECT_EQ(a.pointer(), 2);
  a.end_batch();
  EXPECT_EQ(a.error(), 0);
  a.close();
  EXPECT_EQ(std::filesystem::file_size(dir.file("ADJFILE.DAT")), 4096u + 2 * 16);
  a.open();
  ASSERT_EQ(a.error(), 0) << a.error_text();
  Image img = live_records(a);
  ASSERT_EQ(img.size(), 2u);
  EXPECT_EQ(img.begin()->first, 1);
  EXPECT_EQ(img.rbegin()->first, 2);
  expect_sound(a);
}

// A rebuild that fails says why, in the system's words, and leaves the file as
// it was: a later rebuild, once the cause is gone, opens it.
TEST(Faults, FailedRebuildGivesTheReasonAndCanBeRetried) {
  FaultyFile<AdjFile> fixture;
  auto [dir, env, o, a] = fixture.parts();
  for (const char* nm : {"ONE", "TWO", "THREE"}) {
    a.clear();
    a.NM = nm;
    a.add();
  }
  a.close();
  ::unlink(dir.file("ADJFILE.IDX").c_str());
  env.fail_writes_after(0, ENOSPC);
  a.build();
  EXPECT_EQ(a.error(), kSystemError);
  EXPECT_NE(a.error_text().find("No space left on device"), std::string::npos) << a.error_text();
  env.heal();
  a.open();
  EXPECT_EQ(a.error(), kRebuildKeys);
  a.build();
  ASSERT_EQ(a.error(), 0) << a.error_text();
  a.open();
  ASSERT_EQ(a.error(), 0);
  EXPECT_EQ(a.records(), 3);
}

// ----- damaged files ---------------------------------------------------------

class DamagedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    o.dir = dir.path();
    o.sync = false;
    AdjFile a;
    a.set_options(o);
    a.create();
    a.open();
    for (int i = 0; i < 400; ++i) {
      a.clear();
      a.NM = "N" + std::to_string(i);
      a.add();
    }
    a.close();
  }
  void write_at(const std::string& name, long off, const std::string& bytes) {
    int fd = ::open(dir.file(name).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), off), ssize_t(bytes.size()));
    ::close(fd);
  }
  void truncate_to(const std::string& name, long size) { ASSERT_EQ(::truncate(dir.file(name).c_str(), size), 0); }
  TempDir dir;
  FileOptions o;
};

TEST_F(DamagedFiles, DataFileProblemsAreClearErrors) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    int code;
  };
  const Case cases[] = {
      {"truncated header", [&] { truncate_to("ADJFILE.DAT", 100); }, kInvalidFile},
      {"garbage header", [&] { write_at("ADJFILE.DAT", 0, std::string(64, 'x')); }, kInvalidFile},
      {"empty file", [&] { truncate_to("ADJFILE.DAT", 0); }, kInvalidFile},
  };
  for (const auto& c : cases) {
    SetUp();
    c.damage();
    AdjFile a;
    a.set_options(o);
    a.open();
    EXPECT_EQ(a.error(), c.code) << c.what;
    EXPECT_FALSE(a.is_open());
    a.build();
    EXPECT_EQ(a.error(), c.code) << c.what;  // not something a rebuild can mend
  }
}

TEST_F(DamagedFiles, FileOfAnotherDeclarationIsRefused) {
  // An ADJ file opened as if it were a port file (another record length).
  ASSERT_EQ(::rename(dir.file("ADJFILE.DAT").c_str(), dir.file("QZMPORT.DAT").c_str()), 0);
  PorFile p;
  p.set_options(o);
  p.open();
  EXPECT_EQ(p.error(), kInvalidDeclaration);
  EXPECT_EQ(p.error_text(), "INVALID RECORD DECLARATION");
}

TEST_F(DamagedFiles, KeyFileProblemsGive46AndBuildMendsThem) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    int64_t records = 400;
  };
  const Case cases[] = {
      {"missing", [&] { ::unlink(dir.file("ADJFILE.IDX").c_str()); }},
      {"truncated", [&] { truncate_to("ADJFILE.IDX", 5000); }},
      {"garbage header", [&] { write_at("ADJFILE.IDX", 20, "garbage"); }},
      {"from before 5 records were added",
       [&] {
         AdjFile a;
         a.set_options(o);
         std::filesystem::copy_file(dir.file("ADJFILE.IDX"), dir.file("old.IDX"));
         a.open();
         for (int i = 0; i < 5; ++i) {
           a.clear();
           a.NM = "M" + std::to_string(i);
           a.add();
         }
         a.close();
         std::filesystem::copy_file(dir.file("old.IDX"), dir.file("ADJFILE.IDX"),
                                    std::filesystem::copy_options::overwrite_existing);
         ::unlink(dir.file("old.IDX").c_str());
       },
       405},
      {"of another file",
       [&] {
         AdjFile other;
         FileOptions p = o;
         p.dir = dir.path() + "/other";
         std::filesystem::create_directory(p.dir);
         other.set_options(p);
         other.create();
         std::filesystem::copy_file(p.dir + "/ADJFILE.IDX", dir.file("ADJFILE.IDX"),
                                    std::filesystem::copy_options::overwrite_existing);
       }},
  };
  for (const auto& c : cases) {
    SetUp();
    c.damage();
    AdjFile a;
    a.set_options(o);
    a.open();
    EXPECT_EQ(a.error(), kRebuildKeys) << c.what;
    EXPECT_EQ(a.error_text(), "KEY FILE MUST BE REBUILT");
    a.close();
    a.build();
    ASSERT_EQ(a.error(), 0) << c.what;
    a.open();
    ASSERT_EQ(a.error(), 0) << c.what;
    EXPECT_EQ(a.records(), c.records) << c.what;
    EXPECT_EQ(a.records(a.KEY), c.records) << c.what;
    expect_sound(a);
  }
}

TEST_F(DamagedFiles, GarbageInAKeyPageIsMendedOnTheWay) {
  write_at("ADJFILE.IDX", 4096 + 100, std::string(200, '\x5a'));
  AdjFile a;
  a.set_options(o);
  a.open();
  ASSERT_EQ(a.error(), 0);
  a.clear();
  a.NM = "N77";
  a.get(a.KEY);
  ASSERT_EQ(a.error(), 0) << a.error_text();
  EXPECT_EQ(a.NM.trimmed(), "N77");
  expect_sound(a);
}

// A node whose checksum is right but whose order is not (written by
// something other than this program): a search through it would miss
// records and answer "not found". It reads as damaged keys, which are
// rebuilt on the way.
TEST_F(DamagedFiles, KeyPageOutOfOrderIsMendedNeverNotFound) {
  using namespace format;
  auto read_page = [&](uint32_t pgno) {
    std::string pg(kPage, '\0');
    std::ifstream in(dir.file("ADJFILE.IDX"), std::ios::binary);
    in.seekg(std::streamoff(pgno) * kPage);
    in.read(pg.data(), kPage);
    return pg;
  };
  auto u8 = [](const std::string& pg) { return reinterpret_cast<const uint8_t*>(pg.data()); };
  const int E = 12;  // NM, 8 bytes, and the record number
  // The two entries swapped and the one a search then misses: the last and
  // the first entry of the first leaf, or the first two separators of the root.
  enum Where { kLeafEntries, kRootSeparators };
  for (Where where : {kLeafEntries, kRootSeparators}) {
    SetUp();
    {
      AdjFile a;  // enough entries for a root with two separators or more
      a.set_options(o);
      a.open();
      for (int i = 400; i < 1200; ++i) {
        a.clear();
        a.NM = "N" + std::to_string(i);
        a.add();
        ASSERT_EQ(a.error(), 0);
      }
    }
    const uint32_t root = get32(u8(read_page(0)) + hx_root(0));
    const std::string root_page = read_page(root);
    ASSERT_EQ(root_page[kNodeKind], char(kInner));
    ASSERT_GE(get16(u8(root_page) + kNodeCount), 2);
    const uint32_t leaf = get32(u8(root_page) + kNodeBody);
    const int leaf_count = get16(u8(read_page(leaf)) + kNodeCount);
    const uint32_t page = where == kLeafEntries ? leaf : root;
    const size_t a_at = where == kLeafEntries ? kNodeBody + size_t(leaf_count - 1) * E : kNodeBody + 4;
    const size_t b_at = where == kLeafEntries ? kNodeBody : kNodeBody + 4 + E + 4;
    std::string pg = read_page(page);
    const std::string wanted = pg.substr(a_at, E - 4);
    const std::string first = pg.substr(a_at, E);
    pg.replace(a_at, E, pg.substr(b_at, E));
    pg.replace(b_at, E, first);
    put32(reinterpret_cast<uint8_t*>(pg.data()) + kNodeCrc, 0);
    put32(reinterpret_cast<uint8_t*>(pg.data()) + kNodeCrc, crc32c(pg.data(), kPage));
    write_at("ADJFILE.IDX", long(page) * kPage, pg);
    AdjFile a;
    a.set_options(o);
    a.open();
    ASSERT_EQ(a.error(), 0) << where;
    a.clear();
    a.NM = wanted;
    a.get(a.KEY);
    ASSERT_EQ(a.error(), 0) << where << ": " << a.error_text();
    EXPECT_EQ(a.NM.str(), wanted) << where;
    expect_sound(a);
  }
}

TEST_F(DamagedFiles, WriteThatMeetsADamagedKeyPageIsDoneOnce) {
  // Employee cards have no unique key: the damage is met only after the
  // record was written, when its key entry goes in.
  MstFile m;
  m.set_options(o);
  m.create();
  m.open();
  for (const char* cd : {"AAA", "BBB", "CCC"}) {
    m.clear();
    m.CD = cd;
    m.add();
  }
  m.close();
  write_at("MSTEMP.IDX", 4096 + 40, std::string(4, '\x33'));
  m.open();
  ASSERT_EQ(m.error(), 0);
  m.clear();
  m.CD = "B01";
  m.add();
  ASSERT_EQ(m.error(), 0) << m.error_text();
  EXPECT_EQ(live_records(m).size(), 4u);
  const int32_t rn = m.pointer();
  m.close();
  write_at("MSTEMP.IDX", 4096 + 40, std::string(4, '\x44'));
  m.open();
  m.get(rn);
  m.del();
  EXPECT_EQ(m.error(), 0) << m.error_text();
  EXPECT_EQ(live_records(m).size(), 3u);
  expect_sound(m);
}

// A batch whose write meets a damaged key page rebuilds the keys and goes
// on: the key file is marked dirty again before the batch changes it
// further, so a power cut before the batch ends is noticed at the next open.
TEST_F(DamagedFiles, BatchGoesOnAfterARebuildWithTheKeysMarkedDirty) {
  MstFile m;
  m.set_options(o);
  m.create();
  m.open();
  for (const char* cd : {"AAA", "BBB", "CCC"}) {
    m.clear();
    m.CD = cd;
    m.add();
  }
  m.close();
  write_at("MSTEMP.IDX", 4096 + 40, std::string(4, '\x33'));
  m.open();
  m.begin_batch();
  ASSERT_EQ(m.error(), 0);
  for (const char* cd : {"B01", "B02"}) {
    m.clear();
    m.CD = cd;
    m.add();
    ASSERT_EQ(m.error(), 0) << m.error_text();
    std::ifstream in(dir.file("MSTEMP.IDX"), std::ios::binary);
    uint8_t head[format::kPage] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(format::get32(head + format::kHxDirty), 1u) << cd;
  }
  m.end_batch();
  ASSERT_EQ(m.error(), 0) << m.error_text();
  EXPECT_EQ(live_records(m).size(), 5u);
  expect_sound(m);
}

TEST_F(DamagedFiles, DamagedRecordIsReportedNotMisread) {
  write_at("ADJFILE.DAT", 4096 + 16 * 10 + 8, "zz");  // inside record 11
  AdjFile a;
  a.set_options(o);
  a.open();
  ASSERT_EQ(a.error(), 0);
  a.get(11);
  EXPECT_EQ(a.error(), kDamagedRecord);
  a.get(12);
  EXPECT_EQ(a.error(), 0);
  a.close();
  a.build();
  EXPECT_EQ(a.error(), kInvalidFile);
}

// A byte flipped in the fourth of eleven employee cards: start-up names the
// file, a read of the card by key or number reports the damage (never "not
// found"), and a list in either direction reads the ten others and passes it.
TEST_F(DamagedFiles, DamagedCardIsNamedAndPassedNeverNotFound) {
  MstFile m;
  m.set_options(o);
  m.create();
  m.open();
  const char* const codes[] = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III", "JJJ", "KKK"};
  for (const char* cd : codes) {
    m.clear();
    m.CD = cd;
    m.NM = std::string("card of ") + cd;
    m.add();
    ASSERT_EQ(m.error(), 0);
  }
  EXPECT_TRUE(damaged_files({&m}).empty());
  m.close();
  const long slot = 256;  // an employee card's slot
  ASSERT_EQ(format::slot_size_for(sizeof(MstRec)), uint32_t(slot));
  write_at("MSTEMP.DAT", 4096 + 3 * slot + 40, "#");  // inside the name of card 4, DDD
  m.open();
  ASSERT_EQ(m.error(), 0) << m.error_text();

  EXPECT_EQ(damaged_files({&m}),
            std::vector<std::string>{"MSTEMP.DAT: 1 damaged record; quit and run paydata salvage MSTEMP"});

  m.clear();
  m.CD = "ddd";
  m.get(m.KEY);
  EXPECT_EQ(m.error(), kDamagedRecord);
  EXPECT_EQ(m.damaged_recno(), 4);
  EXPECT_EQ(m.error_text(), "RECORD DAMAGED: MSTEMP.DAT record 4 is damaged; paydata salvage MSTEMP saves the others");
  m.get(4);
  EXPECT_EQ(m.error(), kDamagedRecord);

  for (int dir : {+1, -1}) {
    std::vector<std::string> seen;
    dir > 0 ? m.set_start(m.KEY) : m.set_end(m.KEY);
    for (int guard = 0; guard < 20; ++guard) {
      dir > 0 ? m.next() : m.previous();
      if (m.error() == kEndOfFile) break;
      if (m.error() == kDamagedRecord) {
        seen.push_back("damaged " + std::to_string(m.damaged_recno()));
        continue;
      }
      ASSERT_EQ(m.error(), 0) << m.error_text();
      seen.push_back(m.CD.str());
    }
    std::vector<std::string> want = {"AAA", "BBB", "CCC", "damaged 4", "EEE", "FFF", "GGG", "HHH", "III", "JJJ", "KKK"};
    if (dir < 0) std::reverse(want.begin(), want.end());
    EXPECT_EQ(seen, want) << dir;
  }
  // A list that met it can stand just before or after it again.
  m.set_at(m.KEY, 4, true);
  ASSERT_EQ(m.error(), 0) << m.error_text();
  m.next();
  EXPECT_EQ(m.CD.str(), "EEE");
  m.set_at(m.KEY, 4, false);
  m.previous();
  EXPECT_EQ(m.CD.str(), "CCC");
}

// A data file cut short: the pay checks beyond the cut are missing, and a
// lookup of one says so; an add does not give their numbers to new checks;
// and after a rebuild and a salvage the numbers stay taken.
TEST_F(DamagedFiles, FileCutShortNeverAnswersNotFound) {
  TrnFile t;
  t.set_options(o);
  t.create();
  t.open();
  auto check_of = [&](int i) {
    t.clear();
    t.CD = "ABC";
    t.DT = " 1/" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "/26";
  };
  for (int i = 1; i <= 10; ++i) {
    check_of(i);
    t.add();
    ASSERT_EQ(t.error(), 0);
  }
  t.close();
  const uint32_t slot = format::slot_size_for(sizeof(TrnRec));
  truncate_to("EMPTRN.DAT", long(4096 + 7 * slot));
  t.open();
  ASSERT_EQ(t.error(), 0) << t.error_text();

  check_of(9);
  t.get(t.KEY1);
  EXPECT_EQ(t.error(), kDamagedRecord) << t.error_text();
  EXPECT_EQ(t.damaged_recno(), 9);
  EXPECT_NE(t.error_text().find("record 9 is missing"), std::string::npos) << t.error_text();
  check_of(5);
  t.get(t.KEY1);
  EXPECT_EQ(t.error(), 0);
  t.get(9);
  EXPECT_EQ(t.error(), kDamagedRecord);
  t.get(11);
  EXPECT_EQ(t.error(), kRecordNotFound);  // never there
  check_of(20);
  t.add();
  EXPECT_EQ(t.error(), kDamagedRecord);
  EXPECT_EQ(t.records(), 10);  // the count of the keys, untouched
  EXPECT_EQ(damaged_files({&t}),
            std::vector<std::string>{"EMPTRN.DAT: 3 damaged records; quit and run paydata salvage EMPTRN"});
  int read = 0, damaged = 0;
  t.set_start(t.KEY1);
  for (t.next(); t.error() != kEndOfFile; t.next()) (t.error() == kDamagedRecord ? damaged : read)++;
  EXPECT_EQ(read, 7);
  EXPECT_EQ(damaged, 3);
  t.close();

  // Rebuilt, the keys lose the missing checks but not the knowledge of them.
  t.build();
  EXPECT_EQ(t.error(), kInvalidFile);
  t.open();
  ASSERT_EQ(t.error(), 0) << t.error_text();
  check_of(9);
  t.get(t.KEY1);
  EXPECT_EQ(t.error(), kDamagedRecord) << t.error_text();
  t.get(9);
  EXPECT_EQ(t.error(), kDamagedRecord);
  EXPECT_EQ(t.find_damaged(), (std::vector<int32_t>{8, 9, 10}));
  t.close();

  std::vector<int32_t> lost;
  std::string kept;
  t.salvage(&lost, &kept);
  ASSERT_EQ(t.error(), 0) << t.error_text();
  EXPECT_EQ(lost, (std::vector<int32_t>{8, 9, 10}));
  t.open();
  ASSERT_EQ(t.error(), 0);
  check_of(9);
  t.get(t.KEY1);
  EXPECT_EQ(t.error(), kRecordNotFound);  // salvaged: now it is known to be gone
  check_of(20);
  t.add();
  ASSERT_EQ(t.error(), 0) << t.error_text();
  EXPECT_EQ(t.pointer(), 11);
  expect_sound(t);
}

// A slot cut short at the end is an add that never returned only when a write
// was cut off (the change counter is odd); otherwise it is a damaged record,
// reported and kept.
TEST_F(DamagedFiles, TornLastSlotIsDroppedOnlyAfterACutOffWrite) {
  for (bool cut_off : {true, false}) {
    SetUp();
    truncate_to("ADJFILE.DAT", 4096 + 16 * 400 - 5);
    if (cut_off) write_at("ADJFILE.DAT", 512, std::string("\x09\0\0\0\0\0\0\0", 8));
    AdjFile a;
    a.set_options(o);
    a.build();
    if (cut_off) {
      ASSERT_EQ(a.error(), 0) << a.error_text();
      EXPECT_EQ(std::filesystem::file_size(dir.file("ADJFILE.DAT")), 4096u + 16 * 399);
    } else {
      EXPECT_EQ(a.error(), kInvalidFile);
      EXPECT_EQ(a.error_text(), "INVALID DATA FILE: record 400 is damaged");
      EXPECT_EQ(std::filesystem::file_size(dir.file("ADJFILE.DAT")), 4096u + 16 * 400 - 5);
    }
    a.open();
    ASSERT_EQ(a.error(), 0) << cut_off;
    EXPECT_EQ(a.records(), 399);
    a.close();
  }
}

// One damaged record in the middle: the rebuild names it, leaves it where it
// is, and the file opens with every other record reachable; salvage then
// copies the rest into a sound file.
TEST_F(DamagedFiles, DamagedRecordSurvivesRebuildAndSalvage) {
  write_at("ADJFILE.DAT", 4096 + 16 * 6 + 9, "\x7f");  // inside record 7
  ::unlink(dir.file("ADJFILE.IDX").c_str());
  AdjFile a;
  a.set_options(o);
  a.build();
  EXPECT_EQ(a.error(), kInvalidFile);
  EXPECT_EQ(a.error_text(), "INVALID DATA FILE: record 7 is damaged");
  EXPECT_EQ(std::filesystem::file_size(dir.file("ADJFILE.DAT")), 4096u + 16 * 400);  // nothing removed
  a.open();
  ASSERT_EQ(a.error(), 0) << a.error_text();
  EXPECT_EQ(a.records(), 399);
  EXPECT_EQ(a.records(a.KEY), 399);
  a.clear();
  a.NM = "N399";
  a.get(a.KEY);
  EXPECT_EQ(a.error(), 0);
  a.get(7);
  EXPECT_EQ(a.error(), kDamagedRecord);
  // Out of the keys, it may still be the one a lookup asks for: never 35.
  a.clear();
  a.NM = "N6";
  a.get(a.KEY);
  EXPECT_EQ(a.error(), kDamagedRecord) << a.error_text();
  EXPECT_EQ(a.find_damaged(), std::vector<int32_t>{7});
  auto problems = a.check();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "record 7 is damaged (paydata salvage copies the rest)");
  a.close();

  std::vector<int32_t> damaged;
  std::string kept;
  a.salvage(&damaged, &kept);
  ASSERT_EQ(a.error(), 0) << a.error_text();
  EXPECT_EQ(damaged, std::vector<int32_t>{7});
  EXPECT_EQ(kept, dir.file("ADJFILE.DAT.OLD"));
  EXPECT_TRUE(std::filesystem::exists(kept));
  a.open();
  ASSERT_EQ(a.error(), 0) << a.error_text();
  EXPECT_EQ(a.records(), 399);
  a.get(8);  // record numbers stay what they were
  EXPECT_EQ(a.NM.trimmed(), "N7");
  a.get(7);
  EXPECT_EQ(a.error(), kRecordNotFound);
  a.clear();
  a.NM = "N6";
  a.get(a.KEY);
  EXPECT_EQ(a.error(), kRecordNotFound);  // salvaged: nothing damaged is left
  EXPECT_TRUE(a.find_damaged().empty());
  expect_sound(a);
}

TEST_F(DamagedFiles, SalvageReachesTheRecordsBehindADamagedHeader) {
  write_at("ADJFILE.DAT", 3, "\x01");
  AdjFile a;
  a.set_options(o);
  a.open();
  EXPECT_EQ(a.error(), kInvalidFile);
  std::vector<int32_t> damaged;
  std::string kept;
  a.salvage(&damaged, &kept);
  ASSERT_EQ(a.error(), 0) << a.error_text();
  EXPECT_TRUE(damaged.empty());
  a.open();
  ASSERT_EQ(a.error(), 0) << a.error_text();
  EXPECT_EQ(a.records(), 400);
  expect_sound(a);
}

// A data file that is gone while its key file is there lost its records: that
// is said, and nothing is created in its place.
TEST_F(DamagedFiles, MissingDataFileBesideItsKeyFileIsNotRecreated) {
  ::unlink(dir.file("ADJFILE.DAT").c_str());
  AdjFile a;
  a.set_options(o);
  a.open();
  EXPECT_EQ(a.error(), kInvalidFile);
  EXPECT_EQ(a.error_text(), "INVALID DATA FILE: ADJFILE.DAT is missing; its key file ADJFILE.IDX is there");
  a.build();
  EXPECT_EQ(a.error(), kInvalidFile);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ADJFILE.DAT")));
  ::unlink(dir.file("ADJFILE.IDX").c_str());
  a.open();
  EXPECT_EQ(a.error(), kFileNotFound);  // both gone: a first run
}

// ----- large trees, small cache ----------------------------------------------

TEST(BigTree, ManyLevelsWithATinyCache) {
  TempDir dir;
  FileOptions o;
  o.dir = dir.path();
  o.sync = false;
  o.cache_pages = 1;  // every other page is evicted all the time
  MtxFile m;
  m.set_options(o);
  m.create();
  m.open();
  std::vector<std::string> keys;
  for (int i = 0; i < 26 * 26 * 26; ++i)
    for (const char* t : {"FED", "NYS", "CIT", "SDI", "XYZ", "ABC"}) {
      char cd[4] = {char('A' + i / 676), char('A' + i / 26 % 26), char('A' + i % 26), 0};
      keys.push_back(std::string(cd) + t);
    }
  std::mt19937 rng(3);
  std::shuffle(keys.begin(), keys.end(), rng);
  for (const auto& k : keys) {
    m.clear();
    m.CD = k.substr(0, 3);
    m.TAXTYPE = k.substr(3);
    m.add();
    ASSERT_EQ(m.error(), 0);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> got;
  m.set_start(m.MTXKEY);
  for (m.next(); m.error() == 0; m.next()) got.push_back(m.CD.str() + m.TAXTYPE.str());
  EXPECT_EQ(got, keys);
  // Delete every other record, in random order; the rest still list in order.
  std::vector<std::string> del(keys.begin(), keys.end());
  std::shuffle(del.begin(), del.end(), rng);
  del.resize(del.size() / 2);
  for (const auto& k : del) {
    m.CD = k.substr(0, 3);
    m.TAXTYPE = k.substr(3);
    m.get(m.MTXKEY);
    ASSERT_EQ(m.error(), 0);
    m.del();
    ASSERT_EQ(m.error(), 0);
  }
  std::sort(del.begin(), del.end());
  std::vector<std::string> rest;
  std::set_difference(keys.begin(), keys.end(), del.begin(), del.end(), std::back_inserter(rest));
  got.clear();
  m.set_end(m.MTXKEY);
  for (m.previous(); m.error() == 0; m.previous()) got.push_back(m.CD.str() + m.TAXTYPE.str());
  std::reverse(got.begin(), got.end());
  EXPECT_EQ(got, rest);
  expect_sound(m);
}

// ----- several processes -------------------------------------------------------

// Runs fn in a child process; returns its exit status.
int in_child(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 100;
}

TEST(Processes, HoldsAreSeenByAnotherProcessAndVanishWithIt) {
  TempDir dir;
  FileOptions o;
  o.dir = dir.path();
  o.hold_wait = 20;  // 0.2 s
  MstFile m;
  m.set_options(o);
  m.create();
  m.open();
  m.clear();
  m.CD = "ABC";
  m.add();
  int32_t rn = m.pointer();
  m.hold();
  m.get(rn);
  ASSERT_EQ(m.error(), 0);
  int rc = in_child([&] {
    MstFile c;
    c.set_options(o);
    c.open();
    if (c.error()) return 1;
    c.get(rn);
    if (c.error() != kNotAvailable) return 2;
    c.clear();
    c.CD = "ABC";
    c.get(c.KEY);
    if (c.error() != kNotAvailable) return 3;
    c.get(rn);
    c.NM = "CHILD";
    c.pointer();
    return 0;
  });
  EXPECT_EQ(rc, 0);
  m.release();
  rc = in_child([&] {
    MstFile c;
    c.set_options(o);
    c.open();
    c.get(rn);
    return c.error() == 0 ? 0 : 4;
  });
  EXPECT_EQ(rc, 0);

  // A child that holds a record and is killed leaves no hold behind.
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    MstFile c;
    c.set_options(o);
    c.open();
    c.hold();
    c.get(rn);
    char ok = c.error() == 0 ? 'y' : 'n';
    if (write(pipefd[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(pipefd[0], &got, 1), 1);
  EXPECT_EQ(got, 'y');
  m.get(rn);
  EXPECT_EQ(m.error(), kNotAvailable);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  m.get(rn);
  EXPECT_EQ(m.error(), 0);
  close(pipefd[0]);
  close(pipefd[1]);
}

// Two stations on one file, each reading its list from its cache between
// checks: a list begun again right after the other station wrote shows the
// write, and a record the other station holds is never listed.
TEST(Holds, ListBegunAfterAWriteSeesItAndHeldRecordsAreSkipped) {
  TempDir dir;
  FileOptions o;
  o.dir = dir.path();
  o.sync = false;
  o.hold_wait = 0;
  AdjFile a, b;
  a.set_options(o);
  b.set_options(o);
  a.create();
  a.open();
  b.open();
  auto list = [](AdjFile& f) {
    std::vector<std::string> names;
    f.set_start(f.KEY);
    for (f.next(); f.error() == 0 || f.error() == kNotAvailable; f.next())
      if (f.error() == 0) names.push_back(f.NM.trimmed());
    return names;
  };
  for (const char* nm : {"ALPHA", "GAMMA"}) {
    a.clear();
    a.NM = nm;
    a.add();
  }
  EXPECT_EQ(list(b), (std::vector<std::string>{"ALPHA", "GAMMA"}));
  a.clear();
  a.NM = "BETA";
  a.add();
  EXPECT_EQ(list(b), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
  a.hold();
  a.get(a.pointer());
  ASSERT_EQ(a.error(), 0);
  EXPECT_EQ(list(b), (std::vector<std::string>{"ALPHA", "GAMMA"}));
  a.release();
  EXPECT_EQ(list(b), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
}

// Station B asks to hold a record while station A is between its test for
// holds and its write. Whatever the timing, B must not end up holding a copy
// that A's write has made stale: either A's put is refused (B's hold came
// first) or B's read comes after A's write and sees it. The interleaving is
// forced: A's first write of the operation stops A until B has either got its
// record or is waiting for A.
TEST(Holds, HoldTakenDuringAPutIsNeverOfAStaleRecord) {
  TempDir dir;
  FileOptions o;
  o.dir = dir.path();
  o.hold_wait = 0;
  {
    MstFile m;
    m.set_options(o);
    m.create();
    m.open();
    m.clear();
    m.CD = "AAA";
    m.NM = "AS IT WAS";
    m.add();
  }
  FaultEnv env_a, env_b;
  FileOptions oa = o, ob = o;
  oa.env = &env_a;
  ob.env = &env_b;
  MstFile a, b;
  a.set_options(oa);
  b.set_options(ob);
  a.open();
  b.open();
  ASSERT_EQ(a.error(), 0);
  ASSERT_EQ(b.error(), 0);
  a.get(1);
  ASSERT_EQ(a.error(), 0);
  a.NM = "CHANGED BY A";

  std::mutex mu;
  std::condition_variable cv;
  bool b_done = false, b_waiting = false;
  env_b.on_lock_wait = [&] {
    std::lock_guard<std::mutex> l(mu);
    b_waiting = true;
    cv.notify_all();
  };
  std::thread tb;
  bool fired = false;
  env_a.before_write = [&](const std::string&, uint64_t) {
    if (fired) return;  // once, at A's first write
    fired = true;
    tb = std::thread([&] {
      b.hold();
      b.get(1);
      std::lock_guard<std::mutex> l(mu);
      b_done = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> l(mu);
    cv.wait(l, [&] { return b_done || b_waiting; });
  };
  a.put();
  const int put_error = a.error();
  if (tb.joinable()) tb.join();
  ASSERT_EQ(b.error(), 0) << b.error_text();
  if (put_error == 0) {
    EXPECT_EQ(b.NM.trimmed(), "CHANGED BY A") << "B holds a copy that A's put overwrote";
  } else {
    EXPECT_EQ(put_error, kNotAvailable);
    EXPECT_EQ(b.NM.trimmed(), "AS IT WAS");
  }
  b.release();
}

TEST(Processes, KilledAtAnyInstantLosesNothingAcknowledged) {
  TempDir dir;
  FileOptions o;
  o.dir = dir.path();
  o.sync = false;  // a killed process leaves the kernel's cache intact
  o.hold_wait = 0;
  {
    TadFile t;
    t.set_options(o);
    t.create();
  }
  Image model;
  std::mt19937 rng(11);
  for (int round = 0; round < 12; ++round) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    int32_t max_rn = model.empty() ? 0 : model.rbegin()->first + 5;
    unsigned seed = rng();
    pid_t pid = fork();
    if (pid == 0) {
      close(pipefd[0]);
      TadFile t;
      t.set_options(o);
      t.open();
      if (t.error() == kRebuildKeys) {
        t.build();
        t.open();
      }
      if (t.error()) _exit(1);
      std::mt19937 r(seed);
      const bool batches = round % 2 == 1;  // every other round writes in batches
      for (int i = 0;; ++i) {
        if (batches && i % 50 == 0) t.begin_batch();
        if (batches && i % 50 == 49) t.end_batch();
        auto c = random_change(t, r, max_rn, round * 100000 + i);
        if (!c) continue;
        // Announce, change, acknowledge.
        std::ostringstream msg;
        if (!apply(t, *c)) _exit(2);
        max_rn = std::max(max_rn, c->recno);
        msg << c->kind << ' ' << c->recno << '\n';
        std::string s = msg.str();
        std::string rec = c->after;
        rec.resize(t.record_length(), ' ');
        s += rec;
        if (write(pipefd[1], s.data(), s.size()) != ssize_t(s.size())) _exit(3);
      }
    }
    close(pipefd[1]);
    usleep(useconds_t(5000 + rng() % 40000));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Acknowledged changes, in order.
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    close(pipefd[0]);
    size_t pos = 0;
    const size_t reclen = sizeof(TadRec);
    while (true) {
      size_t nl = all.find('\n', pos);
      if (nl == std::string::npos || nl + 1 + reclen > all.size()) break;
      char kind;
      int32_t rn;
      std::sscanf(all.c_str() + pos, "%c %d", &kind, &rn);
      std::string rec = all.substr(nl + 1, reclen);
      if (kind == 'D')
        model.erase(rn);
      else
        model[rn] = rec;
      pos = nl + 1 + reclen;
    }
    TadFile t;
    t.set_options(o);
    open_or_rebuild(t);
    Image got = live_records(t);
    // The change in flight is unknown: at most one record differs from the model.
    int differ = 0;
    for (auto& [rn, rec] : got)
      if (!model.count(rn) || model.at(rn) != rec) ++differ;
    for (auto& [rn, rec] : model)
      if (!got.count(rn)) ++differ;
    EXPECT_LE(differ, 1) << "round " << round;
    model = got;
    expect_sound(t);
  }
}

}  // namespace
}  // namespace pay
