// Reading: the sequential position in a key, next/previous/skip, get.
#include "data/record_file.h"

#include <cstring>

#include "data/btree.h"
#include "data/key_codec.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

// ----- sequential access ----------------------------------------------------

// Finds the entry next to the position in direction dir (+1 / -1); *leaf and
// *idx tell where it is.
int DataFile::entry_from_position(int dir, std::string* e, bool* found, uint32_t* leaf, int* idx) {
  *found = false;
  if (cur_key_ < 0) return kEndOfFile;
  Tree t(this, cur_key_);
  Tree::Pos pos;
  int rc = -1;
  if ((cur_mode_ == 2 || cur_mode_ == 3) && hint_key_ == cur_key_ && hint_seq_ == cache_seq_) {
    // Nothing was written since cur_entry_ was read: if it is still where it
    // was seen, step from there.
    Page* p;
    if (int(cur_entry_.size()) == t.E() && t.node(hint_leaf_, kLeaf, &p) == 0 && hint_idx_ < get16(p->d + kNodeCount) &&
        std::memcmp(p->d + kNodeBody + size_t(hint_idx_) * t.E(), cur_entry_.data(), cur_entry_.size()) == 0) {
      pos.page = hint_leaf_;
      pos.idx = hint_idx_;
      if (dir > 0)
        rc = cur_mode_ == 3 ? t.advance(&pos, found) : (*found = true, 0);
      else
        rc = cur_mode_ == 2 ? t.retreat(&pos, found) : (*found = true, 0);
    }
  }
  if (rc < 0) {
    if (dir > 0) {
      switch (cur_mode_) {
        case 0: rc = t.first(&pos, found); break;
        case 1: return 0;
        case 2: rc = t.seek_ge(cur_entry_, false, &pos, found); break;
        default: rc = t.seek_ge(cur_entry_, true, &pos, found); break;
      }
    } else {
      switch (cur_mode_) {
        case 0: return 0;
        case 1: rc = t.last(&pos, found); break;
        case 2: rc = t.seek_lt(cur_entry_, false, &pos, found); break;
        default: rc = t.seek_lt(cur_entry_, true, &pos, found); break;
      }
    }
  }
  if (rc || !*found) return rc;
  if (leaf) *leaf = pos.page;
  if (idx) *idx = pos.idx;
  return t.entry(pos, e);
}

void DataFile::remember_position(uint32_t leaf, int idx) {
  hint_key_ = cur_key_;
  hint_leaf_ = leaf;
  hint_idx_ = idx;
  hint_seq_ = cache_seq_;
}

int DataFile::step(int dir) {
  if (!open_) return kNotOpen;
  damaged_at_ = 0;
  int64_t deadline = -1;  // set at the first conflict
  bool repaired = false;
  std::string& e = found_entry_;
  std::vector<uint8_t>& rec = found_rec_;
  for (;;) {
    uint32_t leaf = 0;
    int idx = 0;
    int rc = read_op(
        [&]() -> int {
          bool found;
          int r = entry_from_position(dir, &e, &found, &leaf, &idx);
          if (r) return r;
          if (!found) return kEndOfFile;
          int32_t rn = recno_of_entry(e);
          if ((r = held_check(rn))) return r;
          return read_named(rn, &rec, true);  // a deleted slot in the key: the keys are rebuilt
        },
        true, true);
    if (rc == kRebuildKeys && !repaired) {
      repaired = true;
      continue;
    }
    if (rc == kNotAvailable || rc == kAlreadyHeld) {
      if (deadline < 0) deadline = env()->now_ms() + int64_t(opt_.hold_wait) * 10;
      if (env()->now_ms() < deadline) {
        env()->sleep_ms(10);
        continue;
      }
      // Give up on this record and move past it.
      cur_mode_ = dir > 0 ? 3 : 2;
      cur_entry_ = e;
      return rc;
    }
    if (rc == kDamagedRecord) {
      // Reported, and passed: the next read goes on from beyond it.
      drop_new_hold();
      cur_mode_ = dir > 0 ? 3 : 2;
      cur_entry_ = e;
      remember_damaged(e);
      return rc;
    }
    if (rc) {
      drop_new_hold();
      return rc;
    }
    take_new_hold();
    cur_mode_ = dir > 0 ? 3 : 2;
    cur_entry_ = e;
    remember_position(leaf, idx);
    std::memcpy(buf_, rec.data(), rec.size());
    pointer_ = recno_of_entry(e);
    stats_.records_read++;
    return 0;
  }
}

// Where a damaged record sits in the key being read, so that set_at can
// find it again by its number.
void DataFile::remember_damaged(const std::string& e) {
  const std::pair<int, int32_t> at{cur_key_, recno_of_entry(e)};
  for (auto& [k, entry] : damaged_entries_)
    if (k == at) return;
  if (damaged_entries_.size() >= 64) damaged_entries_.erase(damaged_entries_.begin());
  damaged_entries_.push_back({at, e});
}

void DataFile::next() {
  int rc = step(+1);
  rc ? fail(rc, err_detail_) : ok();
}
void DataFile::previous() {
  int rc = step(-1);
  rc ? fail(rc, err_detail_) : ok();
}

void DataFile::skip(int n) {
  int dir = n >= 0 ? 1 : -1;
  int count = n >= 0 ? n : -n;
  int rc = read_op(
      [&]() -> int {
        int mode = cur_mode_;
        std::string ent = cur_entry_;
        for (int i = 0; i < count; ++i) {
          std::string e;
          bool found;
          int r = entry_from_position(dir, &e, &found);
          if (r) {
            cur_mode_ = mode;
            cur_entry_ = ent;
            return r;
          }
          if (!found) {
            cur_mode_ = dir > 0 ? 1 : 0;
            break;
          }
          cur_mode_ = dir > 0 ? 3 : 2;
          cur_entry_ = e;
        }
        return 0;
      },
      true, true);
  rc ? fail(rc, err_detail_) : ok();
}

bool DataFile::eof() {
  bool found = false;
  int rc = read_op(
      [&]() -> int {
        std::string e;
        return entry_from_position(+1, &e, &found);
      },
      true, true);
  return rc != 0 || !found;
}

bool DataFile::bof() {
  bool found = false;
  int rc = read_op(
      [&]() -> int {
        std::string e;
        return entry_from_position(-1, &e, &found);
      },
      true, true);
  return rc != 0 || !found;
}

void DataFile::set(const Key& k) {
  if (!open_) return fail(kNotOpen);
  cur_key_ = k.index;
  if (key_all_blank(key_def(k.index), buf_)) {
    cur_mode_ = 0;
  } else {
    cur_mode_ = 2;
    cur_entry_ = entry_of(k.index, buf_, 0);
  }
  ok();
}

void DataFile::set(const Key& k, int32_t recno) {
  if (!open_) return fail(kNotOpen);
  cur_key_ = k.index;
  cur_mode_ = 2;
  cur_entry_ = entry_of(k.index, buf_, recno);
  ok();
}

void DataFile::set_at(const Key& k, int32_t recno, bool after) {
  if (!open_) return fail(kNotOpen);
  std::vector<uint8_t> rec;
  int rc = read_op([&]() -> int { return read_named(recno, &rec, false); });
  std::string at;
  if (rc == kDamagedRecord) {
    // Unreadable, but a read met it in this key: its place is known.
    for (auto& [kr, entry] : damaged_entries_)
      if (kr == std::pair<int, int32_t>{k.index, recno}) at = entry;
    if (at.empty()) return fail(rc, err_detail_);
  } else if (rc) {
    return fail(rc, err_detail_);
  } else {
    at = entry_of(k.index, rec.data(), recno);
  }
  cur_key_ = k.index;
  cur_mode_ = after ? 3 : 2;
  cur_entry_ = at;
  ok();
}

void DataFile::set_start(const Key& k) {
  if (!open_) return fail(kNotOpen);
  cur_key_ = k.index;
  cur_mode_ = 0;
  ok();
}

void DataFile::set_end(const Key& k) {
  if (!open_) return fail(kNotOpen);
  cur_key_ = k.index;
  cur_mode_ = 1;
  ok();
}

// ----- direct access ---------------------------------------------------------

int DataFile::read_with_holds(FnRef<int(int32_t*)> locate, std::vector<uint8_t>* rec, int32_t* recno, bool by_key) {
  int64_t deadline = -1;  // set at the first conflict
  for (;;) {
    int rc = read_op(
        [&]() -> int {
          int r = locate(recno);
          if (r) return r;
          if ((r = held_check(*recno))) return r;
          return read_named(*recno, rec, by_key);
        },
        true);
    if ((rc == kNotAvailable || rc == kAlreadyHeld) && deadline < 0)
      deadline = env()->now_ms() + int64_t(opt_.hold_wait) * 10;
    if ((rc == kNotAvailable || rc == kAlreadyHeld) && env()->now_ms() < deadline) {
      env()->sleep_ms(10);
      continue;
    }
    if (rc) drop_new_hold();
    return rc;
  }
}

// A get by key that found no entry: 35, unless the last rebuild left damaged
// records out of the keys, one of which may be the record asked for.
int DataFile::not_found_in_keys() {
  uint32_t slots = 0, left_out = 0;
  if (int r = slots_expected(&slots, &left_out)) return r;
  if (left_out == 0) return kRecordNotFound;
  err_detail_ = def_.file_name + " has " + std::to_string(left_out) + " damaged record" + (left_out == 1 ? "" : "s") +
                " outside its keys, which may hold it; paydata salvage " + base_name() + " saves the others";
  return kDamagedRecord;
}

void DataFile::get(const Key& k) {
  if (!open_) return fail(kNotOpen);
  std::string target = entry_of(k.index, buf_, 0);
  const size_t kw = target.size() - 4;
  bool blank = excluded(k.index, buf_);
  std::vector<uint8_t>& rec = found_rec_;
  int32_t recno = 0;
  damaged_at_ = 0;
  int rc = read_with_holds(
      [&](int32_t* rn) -> int {
        if (blank) return kRecordNotFound;
        Tree t(this, k.index);
        Tree::Pos pos;
        bool found;
        int r = t.seek_ge(target, false, &pos, &found);
        if (r) return r;
        std::string& e = found_entry_;
        if (found && (r = t.entry(pos, &e))) return r;
        if (!found || std::memcmp(e.data(), target.data(), kw) != 0) return not_found_in_keys();
        *rn = recno_of_entry(e);
        return 0;
      },
      &rec, &recno, true);
  if (rc) return fail(rc, err_detail_);
  take_new_hold();
  std::memcpy(buf_, rec.data(), rec.size());
  pointer_ = recno;
  stats_.records_read++;
  ok();
}

void DataFile::get(int32_t recno) {
  if (!open_) return fail(kNotOpen);
  std::vector<uint8_t> rec;
  int32_t rn = recno;
  damaged_at_ = 0;
  int rc = read_with_holds([&](int32_t*) { return 0; }, &rec, &rn, false);
  if (rc) return fail(rc, err_detail_);
  take_new_hold();
  std::memcpy(buf_, rec.data(), rec.size());
  pointer_ = recno;
  stats_.records_read++;
  ok();
}

int64_t DataFile::records(const Key& k) {
  int64_t n = 0;
  int rc = read_op([&]() -> int {
    Page* h;
    int r = index_page(0, &h);
    if (r) return r;
    n = int64_t(get64(h->d + hx_count(k.index)));
    return 0;
  });
  if (rc) {
    fail(rc, err_detail_);
    return 0;
  }
  return n;
}

int64_t DataFile::records() {
  int64_t n = 0;
  int rc = read_op([&]() -> int {
    Page* h;
    int r = index_page(0, &h);
    if (r) return r;
    n = get32(h->d + kHxLive);
    return 0;
  });
  if (rc) {
    fail(rc, err_detail_);
    return 0;
  }
  return n;
}

}  // namespace pay
