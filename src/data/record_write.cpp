// Slots, keys of a record, and the writes: add, put, del, batches.
#include "data/record_file.h"

#include <cstring>

#include "data/btree.h"
#include "data/key_codec.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

// ----- keys ----------------------------------------------------------------

std::string DataFile::entry_of(int key, const uint8_t* rec, int32_t recno) const {
  return encode_entry(key_def(key), rec, recno);
}

bool DataFile::excluded(int key, const uint8_t* rec) const { return key_excludes(key_def(key), rec); }

// ----- records -------------------------------------------------------------

int DataFile::read_slot(int32_t recno, std::vector<uint8_t>* rec) {
  if (recno < 1) return kRecordNotFound;
  uint64_t off = slot_offset(recno, slot_size_);
  Page* p;
  int rc = data_page(uint32_t(off / kPage), &p);
  if (rc) return rc;
  const uint8_t* s = p->d + off % kPage;
  if (s[0] != kLive) return s[0] == kDeleted || s[0] == 0 ? kRecordNotFound : kInvalidFile;
  if (get32(s + kSlotCrc) != slot_crc(recno, s[0], s + kSlotHead, def_.record_length)) return kInvalidFile;
  rec->assign(s + kSlotHead, s + kSlotHead + def_.record_length);
  return 0;
}

// Before a slot is overwritten with sync on: its old image goes to the
// overwrite journal, made durable first, so a tear of the slot can be undone.
int DataFile::journal_overwrite(int32_t recno) {
  const uint64_t off = slot_offset(recno, slot_size_);
  Page* p;
  int rc = data_page(uint32_t(off / kPage), &p);
  if (rc) return rc;
  std::vector<uint8_t> j(kJnImage + slot_size_, 0);
  put32(j.data() + kJnRecno, uint32_t(recno));
  put32(j.data() + kJnSize, slot_size_);
  put64(j.data() + kJnSeq, write_seq_ + 1);
  std::memcpy(j.data() + kJnImage, p->d + off % kPage, slot_size_);
  put32(j.data() + kJnCrc, journal_crc(j.data(), slot_size_));
  IoStatus s = dat_->write(kDhJournal, j.data(), j.size());
  if (s.ok()) {
    stats_.syncs++;
    s = dat_->sync();
  }
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  return 0;
}

int DataFile::write_slot(int32_t recno, uint8_t state, const uint8_t* rec, bool overwrite) {
  const bool sync_now = opt_.sync && !defer_sync_;
  if (overwrite && sync_now) {
    if (int rc = journal_overwrite(recno)) return rc;
  }
  std::vector<uint8_t> slot(slot_size_, 0);
  slot[kSlotState] = state;
  std::memcpy(slot.data() + kSlotHead, rec, def_.record_length);
  put32(slot.data() + kSlotCrc, slot_crc(recno, state, rec, def_.record_length));
  uint64_t off = slot_offset(recno, slot_size_);
  IoStatus s = dat_->write(off, slot.data(), slot.size());
  // Keep a cached copy of the page in step, whatever the outcome.
  const uint64_t id = PageCache::kDataSpace | (off / kPage);
  if (!s.ok()) {
    cache_->forget(id);
  } else if (Page* p = cache_->find(id)) {
    std::memcpy(p->d + off % kPage, slot.data(), slot.size());
  }
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  op_wrote_ = true;
  if (opt_.sync && defer_sync_) {
    unsynced_ = true;
  } else if (opt_.sync) {
    unsynced_ = false;  // fdatasync makes the earlier writes durable too
    stats_.syncs++;
    s = dat_->sync();
    if (!s.ok()) {
      err_detail_ = s.msg;
      return kSystemError;
    }
  }
  return 0;
}

// ----- writes ---------------------------------------------------------------

// Fails with 40 when a unique key of `rec` is taken by a record other than `self`.
int DataFile::unique_check(const uint8_t* rec, int32_t self) {
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    if (!def_.keys[k].unique || excluded(int(k), rec)) continue;
    std::string t = entry_of(int(k), rec, 0);
    const size_t kw = t.size() - 4;
    Tree tr(this, int(k));
    Tree::Pos pos;
    bool found;
    int r = tr.seek_ge(t, false, &pos, &found);
    while (r == 0 && found) {
      std::string e;
      if ((r = tr.entry(pos, &e))) break;
      if (std::memcmp(e.data(), t.data(), kw) != 0) break;
      if (recno_of_entry(e) != self) return kDuplicateKey;
      r = tr.advance(&pos, &found);
    }
    if (r) return r;
  }
  return 0;
}

int DataFile::change_keys(const uint8_t* old_rec, const uint8_t* new_rec, int32_t recno) {
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    Tree t(this, int(k));
    bool had = old_rec && !excluded(int(k), old_rec);
    bool has = new_rec && !excluded(int(k), new_rec);
    std::string oe = had ? entry_of(int(k), old_rec, recno) : std::string();
    std::string ne = has ? entry_of(int(k), new_rec, recno) : std::string();
    if (had && has && oe == ne) continue;
    if (had) {
      bool removed;
      int r = t.erase(oe, &removed);
      if (r) return r;
      if (removed && (r = add_count(int(k), -1))) return r;
    }
    if (has) {
      int r = t.insert(ne);
      if (r) return r;
      if ((r = add_count(int(k), +1))) return r;
    }
  }
  return 0;
}

void DataFile::add() {
  if (!open_) return fail(kNotOpen);
  int32_t recno = 0;
  int rc = write_op([&]() -> int {
    int r = unique_check(buf_, 0);
    if (r) return r;
    uint64_t size = 0;
    if (batch_ && batch_slots_) {
      size = kPage + batch_slots_ * slot_size_;
    } else {
      IoStatus s = dat_->size(&size);
      if (!s.ok()) {
        err_detail_ = s.msg;
        return kSystemError;
      }
    }
    if (size < kPage) return kInvalidFile;
    uint64_t n = (size - kPage) / slot_size_;
    if (n >= 0x7FFFFFFE) return kSystemError;
    recno = int32_t(n + 1);
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, kLive, buf_, false))) {
      // The record is not there. Should the file keep a piece of it, the
      // counter stays odd and the next operation rebuilds the keys.
      if (!dat_->truncate(size).ok()) index_touched_ = true;
      return r;
    }
    if (batch_) batch_slots_ = n + 1;  // only now: a failed add leaves no hole
    if (!opt_.cache_pages && (recno & 1023) == 0) {  // the file grows: so may its cache
      Page* h;
      if (index_page(0, &h) == 0) size_cache(size + slot_size_, get32(h->d + kHxPageCount));
    }
    if ((r = change_keys(nullptr, buf_, recno))) return r;
    return add_count(-1, +1);
  });
  if (rc) return fail(rc, err_detail_);
  pointer_ = recno;
  ok();
}

// put and del: the record under the pointer, which no other station may
// hold, changed by `change` from its old image under the write lock. A hold
// this station had on it ends with the change.
void DataFile::change_record(const std::function<int(int32_t, const std::vector<uint8_t>&)>& change) {
  if (!open_) return fail(kNotOpen);
  if (pointer_ <= 0) return fail(kRecordNotFound);
  int32_t recno = pointer_;
  int rc = write_op([&]() -> int {
    if (held_ != recno && dat_->locked_by_other(kLockHold + uint64_t(recno), 1)) return kNotAvailable;
    std::vector<uint8_t> old;
    if (int r = read_slot(recno, &old)) return r;
    return change(recno, old);
  });
  if (rc) return fail(rc, err_detail_);
  if (held_ == recno) {
    release_lock(held_);
    held_ = 0;
  }
  ok();
}

void DataFile::put() {
  change_record([&](int32_t recno, const std::vector<uint8_t>& old) -> int {
    int r;
    if ((r = unique_check(buf_, recno))) return r;
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, kLive, buf_, true))) {
      // Put the old record back; if that fails too, the counter stays odd.
      if (write_slot(recno, kLive, old.data(), false)) index_touched_ = true;
      return r;
    }
    return change_keys(old.data(), buf_, recno);
  });
}

void DataFile::del() {
  change_record([&](int32_t recno, const std::vector<uint8_t>& old) -> int {
    int r;
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, kDeleted, old.data(), true))) {
      if (write_slot(recno, kLive, old.data(), false)) index_touched_ = true;
      return r;
    }
    if ((r = change_keys(old.data(), nullptr, recno))) return r;
    return add_count(-1, -1);
  });
}

void DataFile::sync() {
  if (!open_) return fail(kNotOpen);
  if (!unsynced_) return ok();
  stats_.syncs++;
  IoStatus s = dat_->sync();
  if (!s.ok()) return fail(kSystemError, s.msg);
  unsynced_ = false;
  ok();
}

void DataFile::begin_batch() {
  if (!open_) return fail(kNotOpen);
  if (batch_) return ok();
  if (int lrc = lock_for_write()) return fail(lrc, err_detail_);
  int rc = begin_change();
  if (rc) {
    in_write_ = false;
    unlock_state();
    return fail(rc, err_detail_);
  }
  batch_ = true;
  batch_slots_ = 0;
  ok();
}

void DataFile::end_batch() {
  if (!batch_) return ok();
  batch_ = false;
  int rc = flush_index();
  if (rc == 0) rc = store_seq(write_seq_ + 2);
  if (rc == 0) {
    cache_seq_ = write_seq_ + 2;
  } else {
    drop_cache();  // the counter stays odd: the keys are rebuilt
  }
  in_write_ = false;
  changing_ = false;
  unlock_state();
  rc ? fail(rc, err_detail_) : ok();
}

}  // namespace pay
