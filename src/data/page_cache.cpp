#include "data/page_cache.h"

#include <cassert>

namespace pay {

namespace {
constexpr size_t kSpares = 8;
}

void PageCache::clear() {
  table_.assign(table_.size(), Entry{});
  ring_.clear();
  hand_ = 0;
  recent_ = nullptr;
  dirty_.clear();
  for (auto& f : front_) f = FrontSlot{};
}

size_t PageCache::slot_of(uint64_t id) const {
  const size_t mask = table_.size() - 1;
  size_t i = hash(id) & mask;
  while (table_[i].page && table_[i].id != id) i = (i + 1) & mask;
  return i;
}

Page* PageCache::find(uint64_t id) {
  FrontSlot& f = front_[front_slot(id)];
  Page* p = nullptr;
  if (f.id == id) {
    p = f.page;
  } else {
    if (table_.empty()) return nullptr;
    p = table_[slot_of(id)].page;
    if (!p) return nullptr;
    f = {id, p};
  }
  p->used = true;
  recent_ = p;
  return p;
}

void PageCache::grow() {
  std::vector<Entry> old(table_.empty() ? 1024 : table_.size() * 2);
  old.swap(table_);
  for (const Entry& e : old)
    if (e.page) table_[slot_of(e.id)] = e;
}

Page* PageCache::adopt(std::unique_ptr<Page> pg) {
  if ((ring_.size() + 1) * 2 > table_.size()) grow();
  Page* p = pg.get();
  assert(!table_[slot_of(p->id)].page);  // a page is read in only when it was not found
  p->used = true;
  p->dirty = false;
  p->ring = uint32_t(ring_.size());
  ring_.push_back(std::move(pg));
  table_[slot_of(p->id)] = {p->id, p};
  front_[front_slot(p->id)] = {p->id, p};
  recent_ = p;
  return p;
}

std::unique_ptr<Page> PageCache::blank() {
  if (spare_.empty()) return std::make_unique<Page>();
  std::unique_ptr<Page> p = std::move(spare_.back());
  spare_.pop_back();
  p->filled = format::kPage;
  return p;
}

void PageCache::forget(uint64_t id) {
  FrontSlot& f = front_[front_slot(id)];
  if (f.id == id) f = FrontSlot{};
  if (table_.empty()) return;
  const size_t mask = table_.size() - 1;
  size_t i = slot_of(id);
  Page* p = table_[i].page;
  if (!p) return;
  assert(!p->dirty);  // a changed key page leaves only when it is written, or with the whole cache
  // Take it out of the table, moving up the entries of its run that would
  // no longer be found past the gap.
  table_[i] = Entry{};
  for (size_t j = (i + 1) & mask; table_[j].page; j = (j + 1) & mask) {
    const size_t home = hash(table_[j].id) & mask;
    if (((j - home) & mask) >= ((j - i) & mask)) {
      table_[i] = table_[j];
      table_[j] = Entry{};
      i = j;
    }
  }
  if (recent_ == p) recent_ = nullptr;
  // And out of the clock: the last page takes its place.
  const uint32_t at = p->ring;
  std::unique_ptr<Page> gone = std::move(ring_[at]);
  if (at + 1 != ring_.size()) {
    ring_[at] = std::move(ring_.back());
    ring_[at]->ring = at;
  }
  ring_.pop_back();
  if (spare_.size() < kSpares) spare_.push_back(std::move(gone));
}

void PageCache::trim(size_t capacity) {
  // Two turns of the hand clear every mark; beyond that every page left is
  // dirty or the most recent one, and the cache runs over for a while.
  for (size_t steps = 2 * ring_.size() + 1; ring_.size() > capacity && steps > 0; --steps) {
    if (hand_ >= ring_.size()) hand_ = 0;
    Page* p = ring_[hand_].get();
    if (p->dirty || p == recent_) {
      ++hand_;
    } else if (p->used) {
      p->used = false;
      ++hand_;
    } else {
      forget(p->id);  // the last page comes to the hand
    }
  }
}

void PageCache::mark_dirty(Page* p) {
  if (!p->dirty) {
    p->dirty = true;
    dirty_.push_back(p);
  }
}

}  // namespace pay
