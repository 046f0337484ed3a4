// Slots, keys of a record, and the writes: add, put, del, batches.
#include "data/record_file.h"

#include <algorithm>
#include <cassert>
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
  const uint32_t at = uint32_t(off % kPage);
  if (p->filled <= at) return kSlotMissing;
  const uint8_t* s = p->d + at;
  const bool whole = p->filled >= at + slot_size_;
  const bool sound = whole && (s[0] == kLive || s[0] == kDeleted) &&
                     get32(s + kSlotCrc) == slot_crc(recno, s[0], s + kSlotHead, def_.record_length);
  if (!sound) {
    if (whole && std::all_of(s, s + slot_size_, [](uint8_t b) { return b == 0; }))
      return kRecordNotFound;  // an add whose deferred sync never came: a free slot
    damaged_at_ = recno;
    err_detail_ = damage_detail(recno, false);
    return kDamagedRecord;
  }
  if (s[0] == kDeleted) return kRecordNotFound;
  rec->assign(s + kSlotHead, s + kSlotHead + def_.record_length);
  return 0;
}

// The name a user gives the data tool for this file: MSTEMP.
std::string DataFile::base_name() const { return def_.file_name.substr(0, def_.file_name.find('.')); }

std::string DataFile::damage_detail(int32_t recno, bool missing) const {
  return def_.file_name + " record " + std::to_string(recno) +
         (missing ? " is missing (the file is cut short)" : " is damaged") + "; paydata salvage " + base_name() +
         " saves the others";
}

// A record a key (by_key) or a caller names, read: a slot beyond the end of
// the file is a missing record when a key names it or the file had it once;
// a key naming a deleted or free slot is a key to rebuild.
int DataFile::read_named(int32_t recno, std::vector<uint8_t>* rec, bool by_key) {
  int r = read_slot(recno, rec);
  if (r == kSlotMissing) {
    uint32_t slots = 0, left_out = 0;
    if (!by_key && (r = slots_expected(&slots, &left_out))) return r;
    if (!by_key && uint32_t(recno) > slots) return kRecordNotFound;
    damaged_at_ = recno;
    err_detail_ = damage_detail(recno, true);
    return kDamagedRecord;
  }
  if (r == kRecordNotFound && by_key) return kRebuildKeys;
  return r;
}

// What the key file's header knows of the data file: the slots it has had,
// and the damaged records the last rebuild left out of the keys.
int DataFile::slots_expected(uint32_t* slots, uint32_t* left_out) {
  Page* h;
  if (int rc = index_page(0, &h)) return rc;
  key_tail(h->d, slots, left_out);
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
  if (s.ok()) s = sync_data();
  if (int rc = step_result(s)) return rc;
  enter(WriteState::kJournaled);
  return 0;
}

IoStatus DataFile::sync_data() {
  stats_.syncs++;
  return dat_->sync();
}

int DataFile::step_result(const IoStatus& s) {
  if (s.ok()) return 0;
  err_detail_ = s.msg;
  return kSystemError;
}

// The redo journal's entries, read afresh under the write lock (another
// station, perhaps on another machine, may have written them).
int DataFile::read_redo(std::vector<uint8_t>* area) {
  area->assign(size_t(kRedoEntries) * kRedoStride, 0);
  size_t got = 0;
  IoStatus s = dat_->read_fresh(kDhRedo, area->data(), area->size(), &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  return 0;  // short: a file without entries, which reads as zeros
}

bool DataFile::redo_fits() const { return kRdOld + 2 * slot_size_ <= kRedoStride; }

bool DataFile::redo_valid(const uint8_t* e) const {
  return get32(e + kRdRecno) >= 1 && get32(e + kRdSize) == slot_size_ && get32(e + kRdCrc) == redo_crc(e, slot_size_);
}

// Before an overwrite with sync on: the old and the new slot go into the
// entry that does not hold the latest one, made durable with the one sync of
// the write. That sync also makes the slot of the write before durable, so
// the entry this one replaces is no longer needed. `kind`: a lazy put's
// entry, or a durable write's, whose new image a crash cannot lose.
int DataFile::journal_redo(int32_t recno, const uint8_t* new_slot, uint32_t kind) {
  const uint64_t off = slot_offset(recno, slot_size_);
  Page* p;
  int rc = data_page(uint32_t(off / kPage), &p);
  if (rc) return rc;
  std::vector<uint8_t> area;
  if ((rc = read_redo(&area))) return rc;
  int use = 0;
  const uint8_t* e0 = area.data() + redo_entry(0) - kDhRedo;
  const uint8_t* e1 = area.data() + redo_entry(1) - kDhRedo;
  if (redo_valid(e0) && (!redo_valid(e1) || get64(e1 + kRdSeq) < get64(e0 + kRdSeq))) use = 1;
  std::vector<uint8_t> e(kRdOld + 2 * size_t(slot_size_), 0);
  put32(e.data() + kRdRecno, uint32_t(recno));
  put32(e.data() + kRdSize, slot_size_);
  put64(e.data() + kRdSeq, write_seq_ + 1);
  put32(e.data() + kRdKind, kind);
  std::memcpy(e.data() + kRdOld, p->d + off % kPage, slot_size_);
  std::memcpy(e.data() + kRdOld + slot_size_, new_slot, slot_size_);
  put32(e.data() + kRdCrc, redo_crc(e.data(), slot_size_));
  redo_entry_ = use;  // from here on a failure clears it
  IoStatus s = dat_->write(redo_entry(uint32_t(use)), e.data(), e.size());
  if (s.ok()) {
    stats_.syncs++;
    s = dat_->sync();
    if (s.ok()) {
      enter(WriteState::kJournaled);
      return 0;
    }
  }
  // The entry may be on the disk, and put a record back after a crash: the
  // write ends unsure, with the counter odd.
  if (clear_redo(use, true) != 0) unsure_ = true;
  err_detail_ = s.msg;
  return kSystemError;
}

// Clears an entry (the write it journals failed and was undone, or another
// write of its record follows); with `sync`, durably.
int DataFile::clear_redo(int entry, bool sync) {
  const uint8_t zero[kRdOld] = {};
  IoStatus s = dat_->write(redo_entry(uint32_t(entry)), zero, sizeof zero);
  if (s.ok() && sync) s = sync_data();
  if (int rc = step_result(s)) return rc;
  if (entry == redo_entry_) redo_entry_ = -1;
  return 0;
}

// Before any other overwrite of a record: an entry naming it would put an
// older image back after a crash that tore the slot. Cleared without a sync:
// the write that follows is synced with it, or its sync is deferred and a
// power cut may drop it anyway.
int DataFile::forget_redo(int32_t recno) {
  if (!redo_fits()) return 0;
  std::vector<uint8_t> area;
  if (int rc = read_redo(&area)) return rc;
  for (uint32_t i = 0; i < kRedoEntries; ++i) {
    const uint8_t* e = area.data() + redo_entry(i) - kDhRedo;
    if (!redo_valid(e) || int32_t(get32(e + kRdRecno)) != recno) continue;
    if (int rc = clear_redo(int(i), false)) return rc;
  }
  return 0;
}

// After a write was cut off (under kLockWrite, `seq` the counter the data
// file has): each record is put right from the newest entry naming it. A
// durable write's entry gives the slot its new image whenever the slot holds
// anything else: the write returned, or was cut off after its entry was
// made, and its slot may not have reached the disk. A lazy put's entry puts
// right only a slot that is not sound: the write of the entry that was cut
// off (its counter is the file's) is undone; a write that was done is kept.
int DataFile::replay_redo(uint64_t seq) {
  if (!redo_fits()) return 0;
  std::vector<uint8_t> area;
  if (int rc = read_redo(&area)) return rc;
  std::vector<const uint8_t*> entries;
  for (uint32_t i = 0; i < kRedoEntries; ++i) {
    const uint8_t* e = area.data() + redo_entry(i) - kDhRedo;
    if (redo_valid(e)) entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end(),
            [](const uint8_t* a, const uint8_t* b) { return get64(a + kRdSeq) > get64(b + kRdSeq); });
  uint64_t size = 0;
  IoStatus s = dat_->size(&size);
  std::vector<int32_t> seen;
  bool wrote = false;
  for (const uint8_t* e : entries) {
    if (!s.ok()) break;
    const int32_t recno = int32_t(get32(e + kRdRecno));
    if (std::find(seen.begin(), seen.end(), recno) != seen.end()) continue;  // a newer entry decided
    seen.push_back(recno);
    const uint64_t off = slot_offset(recno, slot_size_);
    if (off + slot_size_ > size) continue;  // beyond a file cut short
    std::vector<uint8_t> slot(slot_size_);
    size_t got = 0;
    if (!(s = dat_->read_fresh(off, slot.data(), slot_size_, &got)).ok()) break;
    const uint8_t* sl = slot.data();
    const uint8_t* image;
    if (get32(e + kRdKind) == kRedoDurable) {
      image = e + kRdOld + slot_size_;
      if (got == slot_size_ && std::memcmp(sl, image, slot_size_) == 0) continue;  // on the disk already
    } else {
      const bool sound = got == slot_size_ && (sl[kSlotState] == kLive || sl[kSlotState] == kDeleted) &&
                         get32(sl + kSlotCrc) == slot_crc(recno, sl[kSlotState], sl + kSlotHead, def_.record_length);
      if (sound) continue;  // wholly old or wholly new
      const bool cut_off = get64(e + kRdSeq) == seq;
      image = e + kRdOld + (cut_off ? 0 : slot_size_);
    }
    s = dat_->write(off, image, slot_size_);
    wrote = true;
  }
  if (s.ok() && wrote) s = sync_data();
  return step_result(s);
}

// A record's slot, written. An overwrite with sync on is covered by its redo
// entry and has no sync of its own (a slot too large for an entry is synced
// here, after its old image went to the overwrite journal), nor has an add
// with its sync deferred; any other write with sync on is synced here. A
// write of the operation after its entry (putting the old record back)
// clears the entry first.
int DataFile::write_slot(int32_t recno, uint8_t state, const uint8_t* rec, bool overwrite, bool* written) {
  if (written) *written = false;
  const bool sync_now = opt_.sync && !defer_sync_;
  std::vector<uint8_t> slot(slot_size_, 0);
  slot[kSlotState] = state;
  std::memcpy(slot.data() + kSlotHead, rec, def_.record_length);
  put32(slot.data() + kSlotCrc, slot_crc(recno, state, rec, def_.record_length));
  bool lazy = false, redone = false;
  if (overwrite && sync_now && redo_fits()) {
    if (int rc = journal_redo(recno, slot.data(), lazy_ ? kRedoLazy : kRedoDurable)) return rc;
    lazy = lazy_;
    redone = !lazy_;
  } else if (overwrite) {
    if (int rc = forget_redo(recno)) return rc;
    if (sync_now) {
      if (int rc = journal_overwrite(recno)) return rc;
    }
  } else if (redo_entry_ >= 0) {
    if (int rc = clear_redo(redo_entry_, false)) return rc;  // synced with the slot below
  }
  // An overwrite with sync on is journaled before its slot is touched, so
  // that a tear can be undone.
  assert(!(overwrite && sync_now) || write_state_ == WriteState::kJournaled);
  uint64_t off = slot_offset(recno, slot_size_);
  enter(WriteState::kSlotWriting);
  IoStatus s = dat_->write(off, slot.data(), slot.size());
  // Keep a cached copy of the page in step, whatever the outcome.
  const uint64_t id = PageCache::kDataSpace | (off / kPage);
  if (!s.ok()) {
    cache_->forget(id);
  } else if (Page* p = cache_->find(id)) {
    std::memcpy(p->d + off % kPage, slot.data(), slot.size());
    p->filled = std::max<uint32_t>(p->filled, uint32_t(off % kPage + slot.size()));
  }
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  enter(WriteState::kSlotWritten);
  if (written) *written = true;
  if (opt_.sync && (defer_sync_ || lazy)) {
    unsynced_ = true;
  } else if (redone) {
    unsynced_ = false;  // the entry's sync made the earlier writes durable, and this one is in the entry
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
    uint32_t slots = 0, left_out = 0;
    if ((r = slots_expected(&slots, &left_out))) return r;
    if (n < slots) {
      // Cut short: the next number belongs to a record that is missing.
      damaged_at_ = int32_t(n + 1);
      err_detail_ = def_.file_name + " is cut short after record " + std::to_string(n) + " of " +
                    std::to_string(slots) + "; paydata salvage " + base_name() + " saves the others";
      return kDamagedRecord;
    }
    recno = int32_t(n + 1);
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, kLive, buf_, false))) {
      // The record is not there. Should the file keep a piece of it, the
      // write is unsure: the counter stays odd and the next operation
      // rebuilds the keys.
      if (!dat_->truncate(size).ok()) unsure_ = true;
      return r;
    }
    undo_ = Undo::Truncate;
    undo_recno_ = recno;
    undo_size_ = size;
    if (batch_) batch_slots_ = n + 1;  // only now: a failed add leaves no hole
    Page* h;
    if ((r = index_page(0, &h))) return r;
    set_key_tail(h->d, uint32_t(recno), left_out);
    cache_->mark_dirty(h);
    if (!opt_.cache_pages && (recno & 1023) == 0)  // the file grows: so may its cache
      size_cache(size + slot_size_, get32(h->d + kHxPageCount));
    if ((r = change_keys(nullptr, buf_, recno))) return r;
    return add_count(-1, +1);
  });
  if (rc) return fail_write(rc, "RECORD ADDED", "RECORD MAY BE ADDED");
  pointer_ = recno;
  ok();
}

// put and del: the record under the pointer, which no other station may
// hold, changed by `change` from its old image under the write lock. A hold
// this station had on it ends with the change.
void DataFile::change_record(const std::function<int(int32_t, const std::vector<uint8_t>&)>& change, const char* done,
                             const char* maybe) {
  if (!open_) return fail(kNotOpen);
  if (pointer_ <= 0) return fail(kRecordNotFound);
  int32_t recno = pointer_;
  int rc = write_op([&]() -> int {
    if (held_ != recno && dat_->locked_by_other(kLockHold + uint64_t(recno), 1)) return kNotAvailable;
    std::vector<uint8_t> old;
    if (int r = read_named(recno, &old, false)) return r;
    return change(recno, old);
  });
  if (rc) return fail_write(rc, done, maybe);
  if (held_ == recno) {
    release_lock(held_);
    held_ = 0;
  }
  ok();
}

// The slot of a put or delete is written: a later failure puts the old
// record back.
void DataFile::overwritten(int32_t recno, const std::vector<uint8_t>& old) {
  undo_ = Undo::Restore;
  undo_recno_ = recno;
  undo_image_ = old;
}

void DataFile::put() {
  change_record(
      [&](int32_t recno, const std::vector<uint8_t>& old) -> int {
        int r;
        if ((r = unique_check(buf_, recno))) return r;
        if ((r = begin_change())) return r;
        assert(write_state_ == WriteState::kBegun);
        if ((r = write_slot(recno, kLive, buf_, true))) {
          // Put the old record back (unless only its journal failed, before the
          // slot was touched); if that fails too, the write is unsure and the
          // counter stays odd.
          if (write_state_ >= WriteState::kSlotWriting && write_slot(recno, kLive, old.data(), false)) unsure_ = true;
          return r;
        }
        overwritten(recno, old);
        return change_keys(old.data(), buf_, recno);
      },
      "RECORD CHANGED", "RECORD MAY BE CHANGED");
}

void DataFile::put_lazy() {
  lazy_ = true;
  put();
  lazy_ = false;
}

void DataFile::del() {
  change_record(
      [&](int32_t recno, const std::vector<uint8_t>& old) -> int {
        int r;
        if ((r = begin_change())) return r;
        assert(write_state_ == WriteState::kBegun);
        if ((r = write_slot(recno, kDeleted, old.data(), true))) {
          if (write_state_ >= WriteState::kSlotWriting && write_slot(recno, kLive, old.data(), false)) unsure_ = true;
          return r;
        }
        overwritten(recno, old);
        if ((r = change_keys(old.data(), nullptr, recno))) return r;
        return add_count(-1, -1);
      },
      "RECORD DELETED", "RECORD MAY BE DELETED");
}

// Undoes the slot write of a failed add, put or delete: 0 done (nothing
// changed), kKeysBehind when the change stands or may stand.
int DataFile::undo_write() {
  if (undo_ == Undo::None) return unsure_ ? kKeysBehind : 0;
  const std::string why = err_detail_;
  const uint64_t off = slot_offset(undo_recno_, slot_size_);
  cache_->forget(PageCache::kDataSpace | (off / kPage));
  bool undone = false;
  if (undo_ == Undo::Truncate) {
    IoStatus s = dat_->truncate(undo_size_);
    undone = s.ok();
    if (s.ok() && opt_.sync && !defer_sync_) {
      stats_.syncs++;
      if (!dat_->sync().ok()) unsure_ = true;  // gone from the file, perhaps not from the disk
    }
  } else {
    int r = write_slot(undo_recno_, kLive, undo_image_.data(), false, &undone);
    if (r && undone) unsure_ = true;  // back in the file, perhaps not on the disk
  }
  err_detail_ = why;
  undo_ = Undo::None;
  if (!undone) return kKeysBehind;
  return unsure_ ? kKeysBehind : 0;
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
    enter(WriteState::kIdle);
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
  // A write of the batch that failed half way left its key pages unsure: the
  // counter stays odd and the keys are rebuilt from the records.
  int rc = batch_broken_ ? 0 : flush_index();
  if (rc == 0 && !batch_broken_) rc = store_seq(write_seq_ + 2);
  if (rc == 0 && !batch_broken_) {
    cache_seq_ = write_seq_ + 2;
  } else {
    drop_cache();  // the counter stays odd: the keys are rebuilt
  }
  batch_broken_ = false;
  enter(WriteState::kIdle);
  unlock_state();
  if (rc == 0) return ok();
  // Every write of the batch is in the file already; only the keys are not.
  err_ = kKeysBehind;
  err_text_ = "RECORDS WRITTEN; KEYS NOT UPDATED: " + err_detail_ +
              " (they are rebuilt from the records at the next use of the file)";
}

}  // namespace pay
