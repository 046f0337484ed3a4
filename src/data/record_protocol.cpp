// Locks, holds and the change protocol between stations.
#include "data/record_file.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

#include "data/crc32c.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

// The change counter lives in the data file's header. It is read with a fresh
// read under kLockWrite (never through a mapping, which machines sharing the
// file do not see alike), so every station sees the state the lock orders.
int DataFile::read_seq(uint64_t* v) {
  uint8_t b[8];
  size_t got = 0;
  IoStatus s = dat_->read_fresh(kDhSeq, b, sizeof b, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  if (got != sizeof b) return kInvalidFile;
  *v = get64(b);
  return 0;
}

int DataFile::store_seq(uint64_t v) {
  uint8_t b[8];
  put64(b, v);
  IoStatus s = dat_->write(kDhSeq, b, sizeof b);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  return 0;
}

int DataFile::lock_state(bool exclusive) {
  IoStatus s = dat_->lock(kLockWrite, 1, exclusive ? LockKind::Exclusive : LockKind::Shared, true);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  return 0;
}

void DataFile::unlock_state() { dat_->unlock(kLockWrite, 1); }

// Under kLockWrite, with the counter just read: when another station has
// written since this one's cache was filled, the cache goes, and so does what
// this machine keeps of both files.
int DataFile::follow(uint64_t seq) {
  if (seq == cache_seq_) return 0;
  drop_cache();
  hint_key_ = -1;
  IoStatus s = dat_->revalidate();
  if (s.ok()) s = idx_->revalidate();
  if (!s.ok()) {
    err_detail_ = s.msg;
    cache_seq_ = ~0ull;
    return kSystemError;
  }
  cache_seq_ = seq;
  return 0;
}

// Takes kLockWrite exclusively and rebuilds the keys when they need it: a
// writer died in the middle (the counter is odd), or `damaged_keys`.
int DataFile::repair(bool damaged_keys) {
  if (int rc = lock_state(true)) return rc;
  uint64_t s = 0;
  int rc = read_seq(&s);
  if (rc == 0 && ((s & 1) || damaged_keys)) rc = rebuild_locked(s & 1);
  unlock_state();
  return rc;
}

// holds ---------------------------------------------------------------------

// Under kLockWrite (shared or exclusive): is record `recno` held by another
// station? With a hold asked for, takes it. Holds are locks, tested as locks.
// A station that holds records also keeps a shared lock on kLockAnyHold, so
// a list read from the cache knows whether it must test holds at all.
int DataFile::held_check(int32_t recno) {
  const uint64_t lockb = kLockHold + uint64_t(recno);
  if (held_ == recno) return 0;
  if (hold_next_) {
    if (!dat_->lock(lockb, 1, LockKind::Exclusive, false).ok()) return kAlreadyHeld;
    if (holds_ == 0 && !dat_->lock(kLockAnyHold, 1, LockKind::Shared, false).ok()) {
      dat_->unlock(lockb, 1);
      return kAlreadyHeld;
    }
    holds_++;
    new_hold_ = recno;
    return 0;
  }
  if (holds_known_ && !others_hold_) return 0;  // no other station holds anything
  return dat_->locked_by_other(lockb, 1) ? kNotAvailable : 0;
}

void DataFile::take_new_hold() {
  if (new_hold_ == 0) return;
  note_write();  // the stations of this process see the hold at once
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
  note_write();
  dat_->unlock(kLockHold + uint64_t(recno), 1);
  if (holds_ > 0 && --holds_ == 0) dat_->unlock(kLockAnyHold, 1);
}

// ----- the read and write protocols -----------------------------------------

void DataFile::enter(WriteState next) {
  using S = WriteState;
  const S from = write_state_;
  switch (next) {
    case S::kIdle:  // the lock is released, whatever the write got to
      assert(from != S::kIdle);
      break;
    case S::kLocked:  // the lock taken, or the keys rebuilt under it (the counter even again)
      assert(from == S::kIdle || from == S::kKeysChanged);
      break;
    case S::kBegun:  // the counter made odd; in a batch, the next operation under the one lock
      assert(from == S::kLocked || (batch_ && from >= S::kBegun));
      break;
    case S::kJournaled:  // the old image is journaled before the slot is touched
      assert(from == S::kBegun);
      break;
    case S::kSlotWriting:
    case S::kSlotWritten:
      // A slot changes only while the counter is odd; a write of the slot
      // after the first (the old record put back) leaves the state as it is.
      assert(from >= S::kBegun);
      assert(next != S::kSlotWritten || from >= S::kSlotWriting);
      if (from >= next) return;
      break;
    case S::kKeysChanged:  // key pages change under the lock, after the counter went odd (or in a rebuild)
      assert(from >= S::kLocked);
      break;
  }
  write_state_ = next;
}

namespace {

// Writes by any file object of this process: a read from the cache is of the
// state before them, so it must check first (the stations of one process see
// each other's writes at once).
std::atomic<uint64_t> g_process_writes{0};

}  // namespace

void DataFile::note_write() { g_process_writes.fetch_add(1, std::memory_order_relaxed); }

// A read runs under kLockWrite shared: no writer is in the middle, and the
// counter read under it tells whether the cache still holds. A read without a
// hold (the records of a list, a get) may instead be served from the cache
// alone for kListFreshMs after such a check: its record is as of that moment,
// at most a few milliseconds ago; a get's holds are as of now, a list's as of
// the check. A hold, every write, and any read after a write or a hold by this
// process check again.
int DataFile::read_op(FnRef<int()> f, bool from_cache, bool list_read) {
  if (!open_) return kNotOpen;
  if (writing()) return f();  // this station is the writer: its cache is the truth
  if (from_cache && !hold_next_ && fresh_until_ms_ &&
      writes_at_check_ == g_process_writes.load(std::memory_order_relaxed) && env()->now_ms() < fresh_until_ms_) {
    // A get asks the lock whether any station holds a record each time; the
    // records of a list go by what the check found.
    if (!list_read) others_hold_ = dat_->locked_by_other(kLockAnyHold, 1);
    cache_only_ = holds_known_ = true;
    int rc = f();
    cache_only_ = holds_known_ = false;
    rc = verify_unlocked(rc);
    if (rc != kCacheMiss) return rc;
  }
  bool repaired = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (int rc = lock_state(false)) return rc;
    uint64_t s = 0;
    int rc = read_seq(&s);
    if (rc == 0 && (s & 1)) {
      // The writer died in the middle (a live one would hold the lock).
      unlock_state();
      if ((rc = repair(false))) return rc;
      continue;
    }
    if (rc == 0) rc = follow(s);
    if (rc == 0 && from_cache) {
      others_hold_ = dat_->locked_by_other(kLockAnyHold, 1);
      writes_at_check_ = g_process_writes.load(std::memory_order_relaxed);
      fresh_until_ms_ = env()->now_ms() + kListFreshMs;
    }
    holds_known_ = from_cache;
    if (rc == 0) rc = f();
    holds_known_ = false;
    unlock_state();
    if (rc == kRebuildKeys && !repaired) {
      // A key page failed its checks while no one was writing: the key file is
      // damaged. It is derived data; rebuild it and read again.
      repaired = true;
      fresh_until_ms_ = 0;
      drop_new_hold();
      if ((rc = repair(true))) return rc;
      continue;
    }
    return rc;
  }
  return kRebuildKeys;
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
  if (int rc = lock_state(true)) return rc;
  uint64_t s = 0;
  int rc = read_seq(&s);
  if (rc == 0 && (s & 1)) {
    rc = rebuild_locked(true);
    if (rc == 0) rc = read_seq(&s);
  }
  if (rc == 0) rc = follow(s);
  if (rc) {
    unlock_state();
    return rc;
  }
  assert((s & 1) == 0);  // a counter found odd was rebuilt just above
  enter(WriteState::kLocked);
  write_seq_ = s;
  return 0;
}

// An operation that fails after its slot was written is undone (undo_write):
// an error means nothing changed, unless it is 91, whose text says what did.
int DataFile::write_op(FnRef<int()> f) {
  if (!open_) return kNotOpen;
  assert(batch_ ? begun() : !writing());
  note_write();
  undo_ = Undo::None;
  unsure_ = false;
  redo_entry_ = -1;
  if (batch_) {
    // The write lock is held and the counter odd for the whole batch; key
    // pages wait in the cache until the batch ends (or too many are dirty).
    enter(WriteState::kBegun);
    int rc = f();
    if (rc == kRebuildKeys) {
      const bool wrote = write_state_ >= WriteState::kSlotWritten;
      drop_cache();
      rc = rebuild_locked(false);
      // Still in the batch: the rebuild left the key file clean and the
      // counter even, and the batch goes on changing both.
      if (rc == 0) rc = ensure_dirty_flag();
      if (rc == 0) rc = store_seq(write_seq_ + 1);
      enter(WriteState::kBegun);
      if (rc == 0 && !wrote) rc = f();
    }
    if (rc == 0 && cache_->dirty().size() > 2048) rc = flush_index();
    if (rc && (undo_ != Undo::None || unsure_)) {
      // Key pages of this write may wait in the cache half done: the batch
      // ends with the counter odd, and the keys are rebuilt.
      batch_broken_ = true;
      if (undo_write()) rc = kKeysBehind;
    }
    return rc;
  }
  if (int lrc = lock_for_write()) return lrc;
  int rc = f();
  if (rc == kRebuildKeys) {
    // The keys were found damaged. Rebuild them from the records; when the
    // operation had not yet changed a record, run it once more. When it had
    // (the slot is written and only its keys were missing), the rebuilt keys
    // already include the change: running it again would add the record a
    // second time, or fail a del that has been done.
    const bool changed = begun();
    drop_cache();
    // Done, it leaves the counter even and the key file tied to it
    // (kLocked); failed, the keys are in doubt (kKeysChanged) and the
    // counter is left for the next operation.
    rc = rebuild_locked(false);
    if (rc == 0 && !changed) rc = f();
    if (rc == 0) undo_ = Undo::None;  // done, keys and all
  }
  if (begun()) {
    int frc = rc ? rc : flush_index();
    // Failed after the record was written: put it back. Should that fail
    // too, the change stands (91) and the counter stays odd.
    const bool behind = frc && undo_write() != 0;
    if (frc && (write_state_ == WriteState::kKeysChanged || rc == 0 || behind)) {
      // The keys no longer match the records: leave the counter odd so that
      // the next operation, of any station, rebuilds them.
      drop_cache();
      enter(WriteState::kIdle);
      unlock_state();
      return behind ? kKeysBehind : frc;
    }
    // Done, or failed with nothing changed: the counter goes on to the value
    // the key file's header now carries, or back to where it was.
    const uint64_t next = rc ? write_seq_ : write_seq_ + 2;
    if (rc) drop_cache();
    int src = store_seq(next);
    if (src) {
      // The counter stays odd (or is not known): the keys are rebuilt. A
      // change that was done wholly but for the counter is undone first.
      bool stands = false;
      if (rc == 0 && undo_ != Undo::None) stands = undo_write() != 0 || store_seq(write_seq_ + 1) != 0;
      drop_cache();
      enter(WriteState::kIdle);
      unlock_state();
      return stands ? kKeysBehind : rc ? rc : src;
    }
    cache_seq_ = rc ? ~0ull : next;
  }
  // Never begun, nothing was written: there is nothing to undo.
  assert(begun() || (undo_ == Undo::None && !unsure_));
  enter(WriteState::kIdle);
  unlock_state();
  return rc;
}

// The first change of an operation: the key file is marked dirty, the counter
// made odd, and the key file's header will carry the counter the operation
// ends with, so the key file stays tied to this exact state of the records.
int DataFile::begin_change() {
  if (begun()) return 0;
  int rc = ensure_dirty_flag();
  if (rc) return rc;
  if ((rc = store_seq(write_seq_ + 1))) return rc;
  enter(WriteState::kBegun);
  Page* h;
  if ((rc = index_page(0, &h))) return rc;
  cache_->mark_dirty(h);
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
