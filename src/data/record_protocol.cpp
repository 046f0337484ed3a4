// Locks, holds and the change protocol between stations.
#include "data/record_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "data/crc32c.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

uint64_t DataFile::load_seq() const { return shared_word(shared_, kDhSeq).load(std::memory_order_acquire); }
void DataFile::store_seq(uint64_t v) { shared_word(shared_, kDhSeq).store(v, std::memory_order_release); }

int DataFile::held_check(int32_t recno) {
  uint64_t lockb = kLockHold + uint64_t(recno);
  if (hold_next_) {
    if (held_ == recno) return 0;
    shared_word(shared_, kDhHoldCount).fetch_add(1);
    if (!dat_->lock(lockb, 1, LockKind::Exclusive, false).ok()) {
      shared_word(shared_, kDhHoldCount).fetch_sub(1);
      return kAlreadyHeld;
    }
    new_hold_ = recno;
    return 0;
  }
  if (held_ == recno) return 0;
  if (shared_word(shared_, kDhHoldCount).load() == 0) return 0;
  return dat_->locked_by_other(lockb, 1) ? kNotAvailable : 0;
}

void DataFile::take_new_hold() {
  if (new_hold_ == 0) return;
  if (held_ && held_ != new_hold_) release_lock(held_);
  held_ = new_hold_;
  new_hold_ = 0;
  hold_next_ = false;
}

void DataFile::drop_new_hold() {
  if (new_hold_ == 0) return;
  release_lock(new_hold_);
  new_hold_ = 0;
}

void DataFile::release_lock(int32_t recno) {
  dat_->unlock(kLockHold + uint64_t(recno), 1);
  shared_word(shared_, kDhHoldCount).fetch_sub(1);
}


// ----- the read and write protocols -----------------------------------------

int DataFile::wait_for_writer() {
  IoStatus s = dat_->lock(kLockWrite, 1, LockKind::Exclusive, true);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  int rc = 0;
  if (load_seq() & 1) rc = rebuild_locked();  // its writer died mid-way
  dat_->unlock(kLockWrite, 1);
  return rc;
}

int DataFile::read_op(const std::function<int()>& f) {
  if (!open_) return kNotOpen;
  if (batch_) return f();  // this station is the writer: its cache is the truth
  bool repaired = false;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    uint64_t s = load_seq();
    if (s & 1) {
      int rc = wait_for_writer();
      if (rc) return rc;
      continue;
    }
    if (s != cache_seq_) {
      drop_cache();
      cache_seq_ = s;
    }
    int rc = f();
    if (load_seq() != s) {
      drop_new_hold();
      drop_cache();
      continue;  // another station wrote meanwhile: read again
    }
    if (rc == kRebuildKeys && !repaired) {
      // A key page failed its checks while no one was writing: the key file is
      // damaged. It is derived data; rebuild it and read again.
      repaired = true;
      drop_new_hold();
      IoStatus ls = dat_->lock(kLockWrite, 1, LockKind::Exclusive, true);
      if (!ls.ok()) return kSystemError;
      int brc = rebuild_locked();
      dat_->unlock(kLockWrite, 1);
      if (brc) return brc;
      continue;
    }
    return rc;
  }
  return kNotAvailable;
}

int DataFile::ensure_dirty_flag() {
  Page* h;
  int rc = index_page(0, &h);
  if (rc) return rc;
  if (get32(h->d + kHxDirty) == 1) return 0;
  put32(h->d + kHxDirty, 1);
  std::string boot = env()->boot_id();
  std::memset(h->d + kHxBoot, 0, kHxBootLen);
  std::memcpy(h->d + kHxBoot, boot.data(), std::min<size_t>(boot.size(), kHxBootLen - 1));
  put32(h->d + kHxCrc, crc32c(h->d, kHxCrc));
  IoStatus s = idx_->write(0, h->d, kPage);
  if (s.ok()) s = idx_->sync();
  if (!s.ok()) {
    err_detail_ = s.msg;
    put32(h->d + kHxDirty, 0);
    put32(h->d + kHxCrc, crc32c(h->d, kHxCrc));
    return kSystemError;
  }
  return 0;
}

// Takes the write lock; keys a dead writer left half done are rebuilt first.
int DataFile::lock_for_write() {
  IoStatus ls = dat_->lock(kLockWrite, 1, LockKind::Exclusive, true);
  if (!ls.ok()) {
    err_detail_ = ls.msg;
    return kSystemError;
  }
  uint64_t s = load_seq();
  if (s & 1) {
    int rc = rebuild_locked();
    if (rc) {
      dat_->unlock(kLockWrite, 1);
      return rc;
    }
    s = load_seq();
  }
  if (s != cache_seq_) {
    drop_cache();
    cache_seq_ = s;
  }
  in_write_ = true;
  changing_ = false;
  index_touched_ = false;
  write_seq_ = s;
  return 0;
}

int DataFile::write_op(const std::function<int()>& f) {
  if (!open_) return kNotOpen;
  if (batch_) {
    // The write lock is held and the counter odd for the whole batch; key
    // pages wait in the cache until the batch ends (or too many are dirty).
    op_wrote_ = false;
    int rc = f();
    if (rc == kRebuildKeys) {
      const bool wrote = op_wrote_;
      drop_cache();
      rc = rebuild_locked();
      store_seq(write_seq_ + 1);  // still in the batch
      changing_ = true;
      if (rc == 0 && !wrote) rc = f();
    }
    if (rc == 0 && cache_->dirty().size() > 2048) rc = flush_index();
    return rc;
  }
  if (int lrc = lock_for_write()) return lrc;
  uint64_t s = write_seq_;
  int rc = f();
  if (rc == kRebuildKeys) {
    // The keys were found damaged. Rebuild them from the records; when the
    // operation had not yet changed a record, run it once more. When it had
    // (the slot is written and only its keys were missing), the rebuilt keys
    // already include the change: running it again would add the record a
    // second time, or fail a del that has been done.
    const bool changed = changing_;
    drop_cache();
    rc = rebuild_locked();
    if (rc == 0 && !changed) {
      s = load_seq();
      cache_seq_ = s;
      changing_ = false;
      index_touched_ = false;
      write_seq_ = s;
      rc = f();
    }
  }
  if (changing_) {
    if (index_touched_) {
      int frc = rc ? rc : flush_index();
      if (frc) {
        // The keys no longer match the records: leave the counter odd so that
        // the next operation, of any station, rebuilds them.
        drop_cache();
        in_write_ = false;
        dat_->unlock(kLockWrite, 1);
        return frc;
      }
    }
    store_seq(write_seq_ + 2);
    cache_seq_ = write_seq_ + 2;
  }
  in_write_ = false;
  dat_->unlock(kLockWrite, 1);
  return rc;
}

int DataFile::begin_change() {
  if (changing_) return 0;
  int rc = ensure_dirty_flag();
  if (rc) return rc;
  changing_ = true;
  store_seq(write_seq_ + 1);
  return 0;
}

void DataFile::hold() {
  if (!open_) return fail(kNotOpen);
  hold_next_ = true;
  ok();
}

void DataFile::release() {
  if (!open_) return fail(kNotOpen);
  hold_next_ = false;
  if (held_) release_lock(held_);
  held_ = 0;
  ok();
}

}  // namespace pay
