// The page cache: finding, forgetting and evicting pages.
#include "data/page_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace pay {
namespace {

Page* put(PageCache& c, uint64_t id) {
  auto p = c.blank();
  p->id = id;
  p->d[0] = uint8_t(id);
  return c.adopt(std::move(p));
}

// Random adds, finds and forgets of ids of both spaces, against a map: every
// page cached is found with its bytes, every page forgotten is gone.
TEST(PageCache, FindsWhatItHoldsThroughAddsAndForgets) {
  PageCache c;
  std::map<uint64_t, bool> model;
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    uint64_t id = rng() % 3000;
    if (rng() & 1) id |= PageCache::kDataSpace;
    const int what = int(rng() % 3);
    if (what == 0 && !model.count(id)) {
      put(c, id);
      model[id] = true;
    } else if (what == 1) {
      c.forget(id);
      model.erase(id);
    } else {
      Page* p = c.find(id);
      ASSERT_EQ(p != nullptr, model.count(id) == 1) << id;
      if (p) {
        ASSERT_EQ(p->d[0], uint8_t(id));
      }
    }
  }
  EXPECT_EQ(c.size(), model.size());
  for (const auto& [id, in] : model) ASSERT_NE(c.find(id), nullptr) << id;
}

TEST(PageCache, TrimKeepsDirtyPagesTheMostRecentAndPagesUsedSinceTheLastTurn) {
  PageCache c;
  for (uint64_t id = 1; id <= 8; ++id) put(c, id);
  c.mark_dirty(c.find(2));
  c.trim(8);  // nothing over
  EXPECT_EQ(c.size(), 8u);
  c.trim(4);  // every page is marked used: the first turn clears them, the second evicts
  EXPECT_EQ(c.size(), 4u);
  EXPECT_NE(c.find(2), nullptr);  // dirty
  put(c, 9);
  c.find(9);
  c.trim(1);
  EXPECT_NE(c.find(2), nullptr);  // dirty pages stay even over the capacity
  EXPECT_EQ(c.size(), 2u);
  c.trim(0);
  EXPECT_NE(c.find(2), nullptr);  // the most recent page too
  EXPECT_EQ(c.size(), 1u);
  c.clear();
  EXPECT_EQ(c.find(2), nullptr);
}

TEST(PageCache, APageFoundSinceTheHandPassedOutlivesOneUnused) {
  PageCache c;
  for (uint64_t id = 1; id <= 4; ++id) put(c, id);
  c.trim(4);
  put(c, 5);
  c.trim(4);  // clears every mark, then evicts one page
  ASSERT_EQ(c.size(), 4u);
  // Of the pages left, the one found now survives the next eviction.
  uint64_t kept = 0;
  for (uint64_t id = 1; id <= 4 && !kept; ++id)
    if (c.find(id)) kept = id;
  put(c, 6);
  c.trim(4);
  EXPECT_NE(c.find(kept), nullptr);
  EXPECT_NE(c.find(6), nullptr);
}

}  // namespace
}  // namespace pay
