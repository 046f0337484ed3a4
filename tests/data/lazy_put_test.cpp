// The lazy put: one sync, all or nothing at any tear, durable with the next
// sync of the data file.
#include <gtest/gtest.h>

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

struct Cards {
  Cards() {
    o.dir = dir.path();
    o.env = &env;
    m.set_options(o);
    m.create();
    m.open();
    for (const char* cd : {"AAA", "BBB", "CCC"}) {
      m.clear();
      m.CD = cd;
      m.NM = std::string("name of ") + cd;
      m.add();
      EXPECT_EQ(m.error(), 0);
      before[m.pointer()] = bytes();
    }
  }
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(m.buffer()), m.record_length()); }
  // Reads card `recno` and gives it a new name; `changed` is the image with it.
  Image rename(int32_t recno, const char* name) {
    m.get(recno);
    EXPECT_EQ(m.error(), 0);
    m.NM = name;
    Image changed = before;
    changed[recno] = bytes();
    return changed;
  }
  // After the power cut: opened as start-up does, every record read.
  Image after_cut() {
    MstFile f;
    f.set_options(o);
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
  FaultEnv env;
  FileOptions o;
  MstFile m;
  Image before;
};

TEST(LazyPut, TakesOneSyncAndIsDurableWithTheNextSyncOfTheFile) {
  enum After { Nothing, AnAdd, APut, Sync, Close };
  for (After after : {Nothing, AnAdd, APut, Sync, Close}) {
    SCOPED_TRACE(after);
    Cards c;
    Image changed = c.rename(2, "LAZILY RENAMED");
    const uint64_t syncs = c.m.stats().syncs;
    c.m.put_lazy();
    ASSERT_EQ(c.m.error(), 0) << c.m.error_text();
    EXPECT_EQ(c.m.stats().syncs - syncs, 1u);
    if (after == AnAdd) {
      c.m.clear();
      c.m.CD = "DDD";
      c.m.add();
      ASSERT_EQ(c.m.error(), 0);
      changed[c.m.pointer()] = c.bytes();
    } else if (after == APut) {
      c.m.get(1);
      c.m.NM = "RENAMED AT ONCE";
      c.m.put();
      ASSERT_EQ(c.m.error(), 0);
      changed[1] = c.bytes();
    } else if (after == Sync) {
      c.m.sync();
      ASSERT_EQ(c.m.error(), 0);
    } else if (after == Close) {
      c.m.close();
    }
    c.env.power_cut(0, 1);
    const Image now = c.after_cut();
    if (after == Nothing)
      EXPECT_TRUE(now == c.before || now == changed);
    else
      EXPECT_EQ(now, changed);
  }
}

// The power fails in the middle of one write of a lazy put: its journal
// entry or the card's slot, torn after any number of bytes. The card is
// wholly old or wholly new, and no record is damaged. An earlier lazy put of
// another card, which returned, is whole too.
TEST(LazyPut, TornAtAnyByteOfItsWritesIsAllOrNothing) {
  struct Case {
    uint64_t at;  // the torn write is the first at this offset or beyond
    size_t tear;
  };
  const Case cases[] = {{format::kDhRedo, 0}, {format::kDhRedo, 5}, {format::kDhRedo, 30}, {format::kDhRedo, 300},
                        {format::kPage, 0},   {format::kPage, 1},   {format::kPage, 5},    {format::kPage, 6},
                        {format::kPage, 100}, {format::kPage, 255}};
  for (bool earlier : {false, true}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::to_string(earlier) + " " + std::to_string(k.at) + "/" + std::to_string(k.tear));
      Cards c;
      const Image first = c.before;
      Image old = c.before, changed;
      if (earlier) {
        old = c.rename(3, "RENAMED FIRST");
        c.m.put_lazy();
        ASSERT_EQ(c.m.error(), 0);
      }
      c.before = old;
      changed = c.rename(2, "A NEW NAME WRITTEN IN FULL");
      c.env.tear_next_write(".DAT", k.at, k.tear);
      c.m.put_lazy();
      EXPECT_NE(c.m.error(), 0);
      c.m.close();
      c.env.power_cut(0, 1);
      const Image now = c.after_cut();
      Image without_earlier = now;
      if (earlier) {
        // The earlier card may have been lost with the power (its sync was
        // the next put's), never torn.
        EXPECT_TRUE(now.at(3) == old.at(3) || now.at(3) == first.at(3));
        without_earlier[3] = old.at(3);
      }
      EXPECT_TRUE(without_earlier == old || without_earlier == changed);
    }
  }
}

}  // namespace
}  // namespace pay
