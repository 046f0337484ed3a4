// The durable put and delete: one sync (their journal entry, which carries the
// new image), the slot written after it without a sync of its own and put
// right from the entry after a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "data/files.h"
#include "data/record_format.h"
#include "fault_env.h"
#include "test_util.h"

namespace pay {
namespace {

using test::FaultEnv;
using test::TempDir;

using Image = std::map<int32_t, std::string>;  // record number -> record bytes

std::string bytes_of(const DataFile& f) {
  return std::string(reinterpret_cast<const char*>(f.buffer()), f.record_length());
}

// Three cards in a file of their own; `change` renames or deletes card 2.
struct Cards {
  explicit Cards(Env* e) {
    o.dir = dir.path();
    o.env = e;
    m.set_options(o);
    m.create();
    m.open();
    for (const char* cd : {"AAA", "BBB", "CCC"}) {
      m.clear();
      m.CD = cd;
      m.NM = std::string("name of ") + cd;
      m.add();
      EXPECT_EQ(m.error(), 0);
      before[m.pointer()] = bytes_of(m);
    }
  }
  // Card 2 read, and what the file holds once `kind` ('P' put, 'D' delete) is done.
  Image prepare(char kind) {
    m.get(2);
    EXPECT_EQ(m.error(), 0);
    m.NM = "A NEW NAME WRITTEN IN FULL";
    Image changed = before;
    if (kind == 'P')
      changed[2] = bytes_of(m);
    else
      changed.erase(2);
    return changed;
  }
  void change(char kind) { kind == 'P' ? m.put() : m.del(); }
  // Opened as start-up does (rebuilt when it must be), every record read.
  Image reopened(Env* e) {
    FileOptions p = o;
    p.env = e;
    MstFile f;
    f.set_options(p);
    f.open();
    if (f.error() == kRebuildKeys) f.build();
    EXPECT_EQ(f.error(), 0) << f.error_text();
    f.open();
    EXPECT_EQ(f.error(), 0) << f.error_text();
    EXPECT_TRUE(f.find_damaged().empty());
    EXPECT_TRUE(f.check().empty());
    Image img;
    f.scan([&](int32_t rn, const uint8_t* rec) {
      img[rn] = std::string(reinterpret_cast<const char*>(rec), f.record_length());
    });
    return img;
  }
  TempDir dir;
  FileOptions o;
  MstFile m;
  Image before;
};

uint64_t slot2_offset(const DataFile& f) {
  return format::slot_offset(2, format::slot_size_for(uint32_t(f.record_length())));
}

TEST(DurablePut, PutAndDeleteTakeOneSync) {
  for (char kind : {'P', 'D'}) {
    SCOPED_TRACE(kind);
    Cards c(nullptr);
    c.prepare(kind);
    const uint64_t syncs = c.m.stats().syncs;
    c.change(kind);
    ASSERT_EQ(c.m.error(), 0) << c.m.error_text();
    EXPECT_EQ(c.m.stats().syncs - syncs, 1u);
  }
}

// The machine stops at one point of a put or delete of card 2. The card is
// the new one once its journal entry was durable, whatever became of the
// slot, and the old one when the entry itself was torn; nothing is damaged.
TEST(DurablePut, CrashAtAnyPointRecoversTheImageItsEntrySays) {
  enum Crash {
    kEntryTorn,           // the power fails in the middle of the entry's write
    kSlotTorn,            // ... of the slot's write, after the entry's sync
    kKilledBeforeSlot,    // the process dies after the entry's sync, before the slot's write
    kPowerCutAfterReturn  // the write returned; the power fails before any other sync
  };
  struct Case {
    Crash crash;
    size_t bytes;  // torn writes: the bytes that reach the disk
    bool new_image;
  };
  const Case cases[] = {{kEntryTorn, 0, false},         {kEntryTorn, 5, false}, {kEntryTorn, 20, false},
                        {kEntryTorn, 300, false},       {kSlotTorn, 0, true},   {kSlotTorn, 1, true},
                        {kSlotTorn, 6, true},           {kSlotTorn, 100, true}, {kKilledBeforeSlot, 0, true},
                        {kPowerCutAfterReturn, 0, true}};
  for (char kind : {'P', 'D'}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(1, kind) + " crash " + std::to_string(k.crash) + "/" + std::to_string(k.bytes));
      FaultEnv env;
      Cards c(&env);
      const Image changed = c.prepare(kind);
      if (k.crash == kEntryTorn) env.tear_next_write(".DAT", format::kDhRedo, k.bytes);
      if (k.crash == kSlotTorn) env.tear_next_write(".DAT", format::kPage, k.bytes);
      if (k.crash == kKilledBeforeSlot)
        env.before_write = [&env, at = slot2_offset(c.m)](const std::string& path, uint64_t off) {
          if (path.ends_with(".DAT") && off >= at) env.stop();
        };
      c.change(kind);
      EXPECT_EQ(c.m.error() == 0, k.crash == kPowerCutAfterReturn) << c.m.error_text();
      c.m.close();
      Image now;
      if (k.crash == kKilledBeforeSlot) {
        now = c.reopened(nullptr);  // no power cut: the files are as the process left them
      } else {
        env.power_cut(0, 1);
        now = c.reopened(&env);
      }
      EXPECT_EQ(now, k.new_image ? changed : c.before);
    }
  }
}

// Salvage straight after a power cut (no rebuild first) keeps a put that
// returned though its slot never reached the disk.
TEST(DurablePut, SalvageAfterAPowerCutKeepsAPutThatReturned) {
  FaultEnv env;
  Cards c(&env);
  const Image changed = c.prepare('P');
  c.change('P');
  ASSERT_EQ(c.m.error(), 0) << c.m.error_text();
  env.stop();  // the machine stops before any other sync (the last close would sync)
  c.m.close();
  env.power_cut(0, 1);
  std::vector<int32_t> damaged;
  std::string kept;
  MstFile f;
  f.set_options(c.o);
  f.salvage(&damaged, &kept);
  EXPECT_EQ(f.error(), 0) << f.error_text();
  EXPECT_TRUE(damaged.empty());
  EXPECT_EQ(c.reopened(&env), changed);
}

// A put of a file written before the durable entries, cut off after it tore
// its slot: its old image in the overwrite journal puts the card back.
TEST(DurablePut, OverwriteJournalOfAnOlderFileStillUndoesATornSlot) {
  Cards c(nullptr);
  c.m.close();
  const std::string path = c.m.path();
  const uint32_t slot = format::slot_size_for(uint32_t(c.m.record_length()));
  const uint64_t at = slot2_offset(c.m);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.good());
  uint8_t head[format::kPage];
  f.read(reinterpret_cast<char*>(head), sizeof head);
  std::string old(slot, '\0');
  f.seekg(std::streamoff(at));
  f.read(old.data(), slot);
  ASSERT_TRUE(f.good());
  // The journal and the odd counter of the write that was cut off, and its
  // slot torn half way.
  const uint64_t seq = format::get64(head + format::kDhSeq) + 1;
  uint8_t* j = head + format::kDhJournal;
  format::put32(j + format::kJnRecno, 2);
  format::put32(j + format::kJnSize, slot);
  format::put64(j + format::kJnSeq, seq);
  std::memcpy(j + format::kJnImage, old.data(), slot);
  format::put32(j + format::kJnCrc, format::journal_crc(j, slot));
  format::put64(head + format::kDhSeq, seq);
  f.seekp(0);
  f.write(reinterpret_cast<const char*>(head), sizeof head);
  f.seekp(std::streamoff(at + 10));
  f.write("TORN HALF WAY", 13);
  f.close();
  EXPECT_EQ(c.reopened(nullptr), c.before);
}

}  // namespace
}  // namespace pay
