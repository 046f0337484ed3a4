#include "data/page_cache.h"

#include <algorithm>

namespace pay {

void PageCache::clear() {
  pages_.clear();
  lru_.clear();
  dirty_.clear();
  for (auto& f : front_) f = FrontSlot{};
}

Page* PageCache::find(uint64_t id) {
  FrontSlot& f = front_[front_slot(id)];
  Page* p = nullptr;
  if (f.id == id) {
    p = f.page;
  } else {
    auto it = pages_.find(id);
    if (it == pages_.end()) return nullptr;
    p = it->second.get();
    f = {id, p};
  }
  if (p->lru != lru_.begin()) lru_.splice(lru_.begin(), lru_, p->lru);
  return p;
}

Page* PageCache::adopt(std::unique_ptr<Page> pg) {
  Page* p = pg.get();
  lru_.push_front(p);
  p->lru = lru_.begin();
  front_[front_slot(p->id)] = {p->id, p};
  pages_.emplace(p->id, std::move(pg));
  return p;
}

void PageCache::forget(uint64_t id) {
  FrontSlot& f = front_[front_slot(id)];
  if (f.id == id) f = FrontSlot{};
  auto it = pages_.find(id);
  if (it == pages_.end()) return;
  lru_.erase(it->second->lru);
  pages_.erase(it);
}

void PageCache::trim(size_t capacity) {
  while (pages_.size() > capacity && !lru_.empty()) {
    Page* victim = lru_.back();
    if (victim->dirty) {
      // Dirty pages stay until the write ends; look further forward.
      auto it = std::find_if(lru_.rbegin(), lru_.rend(), [](Page* p) { return !p->dirty; });
      if (it == lru_.rend()) return;
      victim = *it;
    }
    // The most recent page is the one being handed out: it stays, even when
    // every other page is dirty and the cache runs over for a while.
    if (victim == lru_.front()) return;
    forget(victim->id);
  }
}

void PageCache::mark_dirty(Page* p) {
  if (!p->dirty) {
    p->dirty = true;
    dirty_.push_back(p);
  }
}

}  // namespace pay
