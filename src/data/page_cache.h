// The page cache of one open file: 4 KiB pages of its key file and data file.
// Pages are found through an open-addressing table, with a small
// direct-mapped index in front for the few pages a descent or a scan keeps
// touching; a find only marks the page used, so a read that hits the cache
// touches no list. Eviction is by clock (second chance): the hand passes the
// pages in turn, clearing the mark of a used page and taking the first one
// found unmarked. Dirty pages (changed key pages not yet written) are never
// evicted, nor is the page found or put in last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/record_format.h"

namespace pay {

struct Page {
  uint64_t id;  // key file page number, or kDataSpace | data file page number
  bool dirty = false;
  bool used = false;                // found since the clock's hand last passed it
  uint32_t filled = format::kPage;  // bytes of it the file had (the last page of a data file)
  uint32_t ring = 0;                // its place in the clock
  uint8_t d[format::kPage];
};

class PageCache {
 public:
  static constexpr uint64_t kDataSpace = 1ull << 40;  // ids of data file pages

  // The page when it is cached, marked used; else nullptr.
  Page* find(uint64_t id);
  // Puts a new page in (the caller filled it).
  Page* adopt(std::unique_ptr<Page> pg);
  // A page to fill and adopt: one that was evicted, when there is one.
  std::unique_ptr<Page> blank();
  void forget(uint64_t id);
  void clear();
  // Evicts clean pages beyond `capacity`; the most recent page always stays.
  void trim(size_t capacity);

  void mark_dirty(Page* p);
  std::vector<Page*>& dirty() { return dirty_; }
  size_t size() const { return ring_.size(); }

 private:
  struct FrontSlot {
    uint64_t id = ~0ull;
    Page* page = nullptr;
  };
  static constexpr size_t kFrontSlots = 64;
  static size_t front_slot(uint64_t id) { return size_t((id ^ (id >> 37)) & (kFrontSlots - 1)); }
  static size_t hash(uint64_t id) { return size_t((id ^ (id >> 37)) * 0x9E3779B97F4A7C15ull >> 32); }
  size_t slot_of(uint64_t id) const;  // where id is, or the empty slot it would take
  void grow();

  struct Entry {
    uint64_t id = ~0ull;
    Page* page = nullptr;  // nullptr: empty
  };
  std::vector<Entry> table_;                 // open addressing, a power of two
  std::vector<std::unique_ptr<Page>> ring_;  // the pages, in the clock's order
  size_t hand_ = 0;
  Page* recent_ = nullptr;
  FrontSlot front_[kFrontSlots];
  std::vector<Page*> dirty_;
  std::vector<std::unique_ptr<Page>> spare_;  // evicted pages, to be filled again
};

}  // namespace pay
