// Pages of the key file and the data file, through the page cache.
#include "data/record_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "data/btree.h"
#include "data/crc32c.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

void DataFile::drop_cache() { cache_->clear(); }

// A page the cache lacks, read while the reads go on from the cache after a
// check (cache_only_): on a local file system it is read without the lock,
// and the read keeps it (and its result) only when the change counter, read
// once after every page the read needed (verify_unlocked), is still the one
// of the check. A write begun since makes the counter odd before it changes
// any page, so a page that saw any of it sees another counter, and the read
// goes back to the lock. Between machines, pages are read only under the lock.
bool DataFile::read_unlocked() const { return !dat_->shared_between_machines() && !idx_->shared_between_machines(); }

bool DataFile::unchanged_since_check() {
  uint64_t s = 0;
  return read_seq(&s) == 0 && s == cache_seq_;
}

int DataFile::verify_unlocked(int rc) {
  if (rc != kCacheMiss && !unverified_.empty() && !unchanged_since_check()) rc = kCacheMiss;
  if (rc == kCacheMiss)
    for (uint64_t id : unverified_) cache_->forget(id);
  unverified_.clear();
  return rc;
}

int DataFile::index_page(uint32_t pgno, Page** out) {
  if (Page* p = cache_->find(pgno)) {
    *out = p;
    return 0;
  }
  if (cache_only_ && !read_unlocked()) return kCacheMiss;
  std::unique_ptr<Page> pg;
  int rc = read_index_page(pgno, &pg);
  if (cache_only_ && rc) return kCacheMiss;  // the lock decides
  if (rc) return rc;
  if (cache_only_) unverified_.push_back(pgno);
  Page* p = cache_->adopt(std::move(pg));
  cache_->trim(cache_cap_);
  *out = p;
  return 0;
}

int DataFile::read_index_page(uint32_t pgno, std::unique_ptr<Page>* out) {
  uint32_t page_count = 0;
  if (pgno != 0) {
    Page* h;
    int rc = index_page(0, &h);
    if (rc) return rc;
    page_count = get32(h->d + kHxPageCount);
    if (pgno >= page_count) return kRebuildKeys;
  }
  auto pg = cache_->blank();
  pg->id = pgno;
  size_t got = 0;
  IoStatus s = idx_->read(uint64_t(pgno) * kPage, pg->d, kPage, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  stats_.pages_read++;
  if (got != kPage) return kRebuildKeys;
  if (pgno == 0) {
    if (std::memcmp(pg->d, kKeyMagic, 8) != 0 || get32(pg->d + kHxCrc) != crc32c(pg->d, kHxCrc)) return kRebuildKeys;
  } else {
    uint32_t want = get32(pg->d + kNodeCrc);
    put32(pg->d + kNodeCrc, 0);
    if (crc32c(pg->d, kPage) != want) return kRebuildKeys;
    put32(pg->d + kNodeCrc, want);
    // A node whose checksum holds is still checked whole before it is used:
    // the writes keep what this checks (they assert it), so a node that
    // breaks it came from elsewhere.
    const uint8_t key = pg->d[kNodeKey];
    if (key >= def_.keys.size() || !node_sound(pg->d, key_def(key).encoded_width(), pgno, page_count))
      return kRebuildKeys;
  }
  *out = std::move(pg);
  return 0;
}

int DataFile::data_page(uint32_t pgno, Page** out) {
  uint64_t id = PageCache::kDataSpace | pgno;
  if (Page* p = cache_->find(id)) {
    *out = p;
    return 0;
  }
  if (cache_only_ && !read_unlocked()) return kCacheMiss;
  auto pg = cache_->blank();
  pg->id = id;
  size_t got = 0;
  IoStatus s = dat_->read(uint64_t(pgno) * kPage, pg->d, kPage, &got);
  if (cache_only_ && !s.ok()) return kCacheMiss;  // the lock decides
  if (cache_only_) unverified_.push_back(id);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  stats_.pages_read++;
  std::memset(pg->d + got, 0, kPage - got);
  pg->filled = uint32_t(got);
  Page* p = cache_->adopt(std::move(pg));
  cache_->trim(cache_cap_);
  *out = p;
  return 0;
}

// Every header read below can fail (a damaged or unreadable key file); the
// failure is passed on, never read as "no root" or "no page", which would
// start a new tree over the old one.
int DataFile::new_index_page(Page** out) {
  Page* h;
  if (int rc = index_page(0, &h)) return rc;
  uint32_t pgno = get32(h->d + kHxPageCount);
  put32(h->d + kHxPageCount, pgno + 1);
  mark_dirty(h);
  auto pg = cache_->blank();
  pg->id = pgno;
  std::memset(pg->d, 0, kPage);
  Page* p = cache_->adopt(std::move(pg));
  mark_dirty(p);
  *out = p;
  return 0;
}

// A key page changed by a write: only after the record it indexes is
// written (which needs the counter odd).
void DataFile::mark_dirty(Page* p) {
  assert(write_state_ >= WriteState::kSlotWritten);
  cache_->mark_dirty(p);
  enter(WriteState::kKeysChanged);
}

int DataFile::root_of(int key, uint32_t* root) {
  Page* h;
  if (int rc = index_page(0, &h)) return rc;
  *root = get32(h->d + hx_root(key));
  return 0;
}

int DataFile::set_root(int key, uint32_t pg) {
  Page* h;
  if (int rc = index_page(0, &h)) return rc;
  put32(h->d + hx_root(key), pg);
  mark_dirty(h);
  return 0;
}

int DataFile::add_count(int key, int64_t delta) {
  Page* h;
  if (int rc = index_page(0, &h)) return rc;
  uint8_t* c = key < 0 ? h->d + kHxLive : h->d + hx_count(key);
  if (key < 0)
    put32(c, uint32_t(int64_t(get32(c)) + delta));
  else
    put64(c, uint64_t(int64_t(get64(c)) + delta));
  mark_dirty(h);
  return 0;
}

int DataFile::flush_index() {
  // Write the header last so its page count never names a page not yet written.
  auto& dirty = cache_->dirty();
  std::sort(dirty.begin(), dirty.end(), [](Page* a, Page* b) { return a->id > b->id; });
  assert(begun());
#ifndef NDEBUG
  // What goes to the key file: the header with every change of the keys (a
  // changed node changes a count or the page count), marked dirty so that a
  // power cut before the last close is noticed, and written last; its page
  // count covers every page written, and the nodes are as sound as a read
  // requires them.
  if (!dirty.empty()) {
    const Page* h = dirty.back();
    assert(h->id == 0 && get32(h->d + kHxDirty) == 1);
    for (const Page* p : dirty) {
      assert(p->id < get32(h->d + kHxPageCount));
      if (p->id != 0)
        assert(p->d[kNodeKey] < def_.keys.size() &&
               node_sound(p->d, key_def(p->d[kNodeKey]).encoded_width(), uint32_t(p->id), get32(h->d + kHxPageCount)));
    }
  }
#endif
  for (Page* p : dirty) {
    if (p->id == 0) {
      put64(p->d + kHxDataSeq, write_seq_ + 2);  // the state the write leaves the records in
      put32(p->d + kHxCrc, crc32c(p->d, kHxCrc));
    } else {
      put32(p->d + kNodeCrc, 0);
      put32(p->d + kNodeCrc, crc32c(p->d, kPage));
    }
    IoStatus s = idx_->write(p->id * kPage, p->d, kPage);
    if (!s.ok()) {
      err_detail_ = s.msg;
      return kSystemError;
    }
    p->dirty = false;
  }
  dirty.clear();
  cache_->trim(cache_cap_);
  return 0;
}

}  // namespace pay
