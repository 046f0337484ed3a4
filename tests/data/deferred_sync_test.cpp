// Writes whose sync is deferred: durable together at sync(), and a power cut
// before it leaves a file that opens (after its keys are rebuilt) with every
// record synced before and any part of the writes after.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "data/files.h"
#include "fault_env.h"
#include "test_util.h"

namespace pay {
namespace {

using test::FaultEnv;
using test::TempDir;

std::map<int32_t, double> amounts(TadFile& t) {
  std::map<int32_t, double> out;
  t.scan([&](int32_t rn, const uint8_t* rec) {
    TadRec r;
    std::memcpy(&r, rec, sizeof r);
    out[rn] = r.ADJAMT.value();
  });
  return out;
}

TEST(DeferredSync, OneSyncMakesEveryEarlierWriteDurable) {
  TempDir dir;
  TadFile t;
  FileOptions o;
  o.dir = dir.path();
  t.set_options(o);
  t.create();
  t.open();
  t.defer_sync(true);
  for (int i = 0; i < 10; ++i) {
    t.clear();
    t.CD = "JD";
    t.ADJAMT = double(i);
    t.add();
    ASSERT_EQ(t.error(), 0);
  }
  t.get(3);
  t.del();
  EXPECT_EQ(t.stats().syncs, 0u);
  t.sync();
  EXPECT_EQ(t.error(), 0);
  EXPECT_EQ(t.stats().syncs, 1u);
  t.sync();  // nothing new: no second sync
  EXPECT_EQ(t.stats().syncs, 1u);
  // Off again: each write is synced by itself.
  t.defer_sync(false);
  t.clear();
  t.CD = "AB";
  t.add();
  EXPECT_EQ(t.stats().syncs, 2u);
}

class DeferredCut : public ::testing::TestWithParam<int> {};

TEST_P(DeferredCut, PowerCutKeepsWhatWasSyncedAndAnyPartOfTheRest) {
  const unsigned seed = unsigned(GetParam());
  std::mt19937 rng(seed);
  TempDir dir;
  FaultEnv env;
  FileOptions o;
  o.dir = dir.path();
  o.env = &env;
  o.hold_wait = 0;
  std::map<int32_t, double> synced;  // what must survive
  std::map<int32_t, double> later;   // written after the last sync: may survive
  std::set<int32_t> deleted_later;
  {
    TadFile t;
    t.set_options(o);
    t.create();
    t.open();
    t.defer_sync(true);
    auto add = [&](double amount) {
      t.clear();
      t.CD = "JD";
      t.DT = "12/22/26";
      t.DEDUCTADD = "T";
      t.ADJAMT = amount;
      t.add();
      EXPECT_EQ(t.error(), 0);
      return t.pointer();
    };
    for (int i = 0; i < 40; ++i) synced[add(i + 0.25)] = i + 0.25;
    t.get(5);
    t.del();
    synced.erase(5);
    t.sync();
    ASSERT_EQ(t.error(), 0);
    int n = 1 + int(rng() % 60);
    for (int i = 0; i < n; ++i) {
      if (rng() % 4 == 0) {
        int32_t rn = int32_t(1 + rng() % 40);
        t.get(rn);
        if (t.error() == 0) {
          t.del();
          deleted_later.insert(rn);
        }
      } else {
        double a = 1000 + i;
        later[add(a)] = a;
      }
    }
    env.stop();
  }
  env.power_cut(double(seed % 5) / 4, seed);
  TadFile t;
  t.set_options(o);
  t.open();
  if (t.error() == kRebuildKeys) {
    t.build();
    ASSERT_EQ(t.error(), 0) << t.error_text();
    t.open();
  }
  ASSERT_EQ(t.error(), 0) << t.error_text();
  auto got = amounts(t);
  for (auto& [rn, a] : synced)
    if (!deleted_later.count(rn)) {
      ASSERT_TRUE(got.count(rn)) << "record " << rn << " was synced";
      EXPECT_EQ(got[rn], a);
    }
  for (auto& [rn, a] : got) {
    bool known = (synced.count(rn) && synced[rn] == a) || (later.count(rn) && later[rn] == a);
    EXPECT_TRUE(known) << "record " << rn << " holds " << a;
  }
  EXPECT_TRUE(t.check().empty());
  // The file takes new records after the cut.
  t.clear();
  t.CD = "NEW";
  t.add();
  EXPECT_EQ(t.error(), 0) << t.error_text();
  t.get(t.pointer());
  EXPECT_EQ(t.CD.str(), "NEW");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DeferredCut, ::testing::Range(0, 12));

}  // namespace
}  // namespace pay