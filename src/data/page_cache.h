// The page cache of one open file: 4 KiB pages of its key file and data file,
// least recently used first out, with a small direct-mapped index in front for
// the few pages a descent or a scan keeps touching. Dirty pages (changed key
// pages not yet written) are never evicted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/record_format.h"

namespace pay {

struct Page {
  uint64_t id;  // key file page number, or kDataSpace | data file page number
  bool dirty = false;
  uint32_t filled = format::kPage;  // bytes of it the file had (the last page of a data file)
  std::list<Page*>::iterator lru;
  uint8_t d[format::kPage];
};

class PageCache {
 public:
  static constexpr uint64_t kDataSpace = 1ull << 40;  // ids of data file pages

  // The page when it is cached, marked recently used; else nullptr.
  Page* find(uint64_t id);
  // Puts a new page in (the caller filled it).
  Page* adopt(std::unique_ptr<Page> pg);
  void forget(uint64_t id);
  void clear();
  // Evicts clean pages beyond `capacity`; the most recent page always stays.
  void trim(size_t capacity);

  void mark_dirty(Page* p);
  std::vector<Page*>& dirty() { return dirty_; }
  size_t size() const { return pages_.size(); }

 private:
  struct FrontSlot {
    uint64_t id = ~0ull;
    Page* page = nullptr;
  };
  static constexpr size_t kFrontSlots = 64;
  static size_t front_slot(uint64_t id) { return size_t((id ^ (id >> 37)) & (kFrontSlots - 1)); }

  std::list<Page*> lru_;
  std::unordered_map<uint64_t, std::unique_ptr<Page>> pages_;
  FrontSlot front_[kFrontSlots];
  std::vector<Page*> dirty_;
};

}  // namespace pay
