// Open, create, close, and the rebuild of the keys from the records.
#include "data/record_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <random>

#include "data/btree.h"
#include "data/crc32c.h"
#include "data/key_codec.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

// ----- open, create, close, build -------------------------------------------

int DataFile::validate_data_header(const uint8_t* p) {
  if (std::memcmp(p, kDataMagic, 8) != 0) return kInvalidFile;
  if (get32(p + kDhCrc) != crc32c(p, kDhCrc)) return kInvalidFile;
  if (get32(p + kDhVersion) != kDataVersion) return kInvalidFile;
  if (get32(p + kDhRecordLength) != def_.record_length || get32(p + kDhSlotSize) != slot_size_ ||
      get32(p + kDhSignature) != signature_)
    return kInvalidDeclaration;
  file_id_ = get64(p + kDhFileId);
  return 0;
}

// The cache's bound: as given, or (0) the size of both files within limits.
void DataFile::size_cache(uint64_t data_bytes, uint64_t key_pages) {
  if (opt_.cache_pages) {
    cache_cap_ = opt_.cache_pages;
    return;
  }
  cache_cap_ = size_t(std::clamp<uint64_t>(data_bytes / kPage + key_pages + 1, 4096, 16384));
}

void DataFile::close_handles() {
  assert(!writing());
  dat_.reset();
  idx_.reset();
  open_ = false;
  drop_cache();
  cache_seq_ = ~0ull;
  hint_key_ = -1;
  held_ = 0;
  new_hold_ = 0;
  hold_next_ = false;
  holds_ = 0;
  fresh_until_ms_ = 0;
}

namespace {

int map_io(const IoStatus& s) {
  if (s.err == ENOENT) return kFileNotFound;
  if (s.err == EACCES || s.err == EPERM || s.err == EROFS) return kAccessDenied;
  return kSystemError;
}

std::string base_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The key file's header page belongs to this data file, in the state whose
// change counter is `seq`, and was left by a clean shutdown or by a station of
// this boot.
bool DataFile::key_header_matches(const uint8_t* ih, uint64_t seq) {
  if (std::memcmp(ih, kKeyMagic, 8) != 0 || get32(ih + kHxCrc) != crc32c(ih, kHxCrc) ||
      get32(ih + kHxVersion) != kKeyVersion || get32(ih + kHxSignature) != signature_ ||
      get64(ih + kHxFileId) != file_id_ || get32(ih + kHxKeys) != def_.keys.size())
    return false;
  if (get64(ih + kHxDataSeq) != seq) return false;  // keys of another state of the records
  if (get32(ih + kHxDirty) == 1) {
    std::string boot(reinterpret_cast<const char*>(ih + kHxBoot),
                     strnlen(reinterpret_cast<const char*>(ih + kHxBoot), kHxBootLen));
    if (boot != env()->boot_id()) return false;  // the machine stopped with keys unsynced
  }
  return true;
}

// The key file was marked dirty by a boot that is not this one: a power cut
// stopped the machine in the middle of writing.
bool DataFile::stopped_by_power_cut() {
  if (!idx_) return false;
  uint8_t ih[kPage];
  size_t got = 0;
  if (!idx_->read_fresh(0, ih, kPage, &got).ok() || got < kPage) return false;
  if (std::memcmp(ih, kKeyMagic, 8) != 0 || get32(ih + kHxCrc) != crc32c(ih, kHxCrc) || get32(ih + kHxDirty) != 1)
    return false;
  std::string boot(reinterpret_cast<const char*>(ih + kHxBoot),
                   strnlen(reinterpret_cast<const char*>(ih + kHxBoot), kHxBootLen));
  return boot != env()->boot_id();
}

// Opens both files; the data file must be sound. Returns 46 when the key file
// is missing or does not belong to the data file in its present state (the
// handles stay open so that a rebuild can use them).
int DataFile::open_files(bool create_missing_index) {
  IoStatus s = env()->open(path(), &dat_);
  if (!s.ok()) {
    if (s.err == ENOENT && env()->exists(key_path())) {
      // Its keys are there, so the file was not new: the records are lost, not
      // yet to be made. Creating it empty would hide that.
      err_detail_ = base_of(path()) + " is missing; its key file " + base_of(key_path()) + " is there";
      return kInvalidFile;
    }
    err_detail_ = s.msg;
    return map_io(s);
  }
  uint8_t head[kPage];
  size_t got = 0;
  s = dat_->read(0, head, kPage, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  if (got < kPage) return kInvalidFile;
  int rc = validate_data_header(head);
  if (rc) return rc;
  s = create_missing_index ? env()->open_or_create(key_path(), &idx_) : env()->open(key_path(), &idx_);
  if (!s.ok()) {
    if (s.err == ENOENT) return kRebuildKeys;
    err_detail_ = s.msg;
    return map_io(s);
  }
  // The key file is compared with the data file's state under the lock that
  // orders the writers.
  if ((rc = lock_state(false))) return rc;
  uint64_t seq = 0;
  rc = read_seq(&seq);
  uint8_t ih[kPage];
  if (rc == 0) {
    s = idx_->read_fresh(0, ih, kPage, &got);
    if (!s.ok()) {
      err_detail_ = s.msg;
      rc = kSystemError;
    }
  }
  unlock_state();
  if (rc) return rc;
  if (seq & 1) return kRebuildKeys;  // a write was cut off (a live writer holds the lock)
  if (got < kPage || !key_header_matches(ih, seq)) return kRebuildKeys;
  uint64_t isize = 0, dsize = 0;
  idx_->size(&isize);
  dat_->size(&dsize);
  size_cache(dsize, isize / kPage);
  if (isize < uint64_t(get32(ih + kHxPageCount)) * kPage) return kRebuildKeys;
  return 0;
}

void DataFile::open() {
  if (open_) close();
  if (def_.keys.size() > kMaxKeys) return fail(kInvalidDeclaration);
  int rc = open_files(false);
  if (rc == 0) {
    if (!dat_->lock(kLockOpen, 1, LockKind::Shared, false).ok()) {
      // Only a closing station holds it exclusively, for an instant.
      IoStatus s = dat_->lock(kLockOpen, 1, LockKind::Shared, true);
      if (!s.ok()) rc = kSystemError;
    }
  }
  if (rc) {
    std::string detail = err_detail_;
    close_handles();
    return fail(rc, detail);
  }
  open_ = true;
  cur_key_ = -1;
  pointer_ = 0;
  ok();
}

void DataFile::close() {
  if (!open_) return ok();
  if (batch_) end_batch();
  if (held_) release_lock(held_);
  held_ = 0;
  // The last station to close syncs both files and marks the keys clean.
  if (lock_state(true) == 0) {
    uint64_t seq = 0;
    if (dat_->lock(kLockOpen, 1, LockKind::Exclusive, false).ok() && read_seq(&seq) == 0 && !(seq & 1) &&
        follow(seq) == 0) {
      drop_cache();
      Page* h;
      if (index_page(0, &h) == 0 && get32(h->d + kHxDirty) == 1 && dat_->sync().ok() && idx_->sync().ok()) {
        put32(h->d + kHxDirty, 0);
        std::memset(h->d + kHxBoot, 0, kHxBootLen);
        put32(h->d + kHxCrc, crc32c(h->d, kHxCrc));
        if (idx_->write(0, h->d, kPage).ok()) idx_->sync();
      }
    }
    unlock_state();
  }
  close_handles();
  ok();
}

// The header of an empty key file for file id `id`, at data state `seq`.
void DataFile::empty_key_header(uint8_t* ih, uint64_t id, uint64_t seq) const {
  std::memset(ih, 0, kPage);
  std::memcpy(ih, kKeyMagic, 8);
  put32(ih + kHxVersion, kKeyVersion);
  put32(ih + kHxSignature, signature_);
  put64(ih + kHxFileId, id);
  put32(ih + kHxPageCount, 1);
  put32(ih + kHxKeys, uint32_t(def_.keys.size()));
  put64(ih + kHxDataSeq, seq);
  set_key_tail(ih, 0, 0);
}

// Whole slots in the data file (a piece of one at the end does not count).
int DataFile::slot_count(uint32_t* slots) {
  uint64_t size = 0;
  IoStatus s = dat_->size(&size);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  *slots = size < kPage ? 0 : uint32_t((size - kPage) / slot_size_);
  return 0;
}

// The header page of a new data file.
void DataFile::data_header(uint8_t* head, uint64_t id, uint64_t seq) const {
  std::memset(head, 0, kPage);
  std::memcpy(head, kDataMagic, 8);
  put32(head + kDhVersion, kDataVersion);
  put32(head + kDhRecordLength, def_.record_length);
  put32(head + kDhSlotSize, slot_size_);
  put32(head + kDhSignature, signature_);
  put64(head + kDhFileId, id);
  std::strncpy(reinterpret_cast<char*>(head + kDhName), def_.file_name.c_str(), kDhNameLen - 1);
  put32(head + kDhCrc, crc32c(head, kDhCrc));
  put64(head + kDhSeq, seq);
}

uint64_t DataFile::new_file_id() {
  std::random_device rd;
  uint64_t id = (uint64_t(rd()) << 32) ^ rd() ^ uint64_t(env()->now_ms());
  return id ? id : 1;
}

void DataFile::create() {
  bool was_open = open_;
  note_write();
  if (def_.keys.size() > kMaxKeys) return fail(kInvalidDeclaration);
  std::unique_ptr<EnvFile> dat;
  if (was_open) {
    dat = std::move(dat_);
  } else {
    IoStatus s = env()->open_or_create(path(), &dat);
    if (!s.ok()) return fail(map_io(s), s.msg);
  }
  IoStatus s = dat->lock(kLockWrite, 1, LockKind::Exclusive, true);
  if (!s.ok()) {
    if (was_open) dat_ = std::move(dat);
    return fail(kSystemError, s.msg);
  }
  // Keep the file and its id when it is one of ours, so stations that have it
  // open follow along: its counter goes on to a value none of them has seen.
  uint8_t head[kPage];
  size_t got = 0;
  uint64_t id = 0;
  uint64_t seq = 0;
  if (dat->read_fresh(0, head, kPage, &got).ok() && got == kPage && std::memcmp(head, kDataMagic, 8) == 0 &&
      get32(head + kDhCrc) == crc32c(head, kDhCrc)) {
    id = get64(head + kDhFileId);
    seq = get64(head + kDhSeq);
  }
  if (id == 0) id = new_file_id();
  const bool ours = seq != 0;
  seq = (seq | 1) + 1;  // even, and different from every value a station has cached
  int rc = 0;
  std::string detail;
  if (ours) {
    // Odd while the file is remade, so a cut-off create is noticed.
    uint8_t b[8];
    put64(b, seq | 1);
    s = dat->write(kDhSeq, b, sizeof b);
  }
  // Key file first: empty keys, clean.
  std::unique_ptr<EnvFile> idx;
  if (s.ok()) s = env()->open_or_create(key_path(), &idx);
  if (s.ok()) s = idx->truncate(0);
  if (s.ok()) {
    uint8_t ih[kPage];
    empty_key_header(ih, id, seq);
    put32(ih + kHxCrc, crc32c(ih, kHxCrc));
    s = idx->write(0, ih, kPage);
    if (s.ok()) s = idx->sync();
  }
  if (s.ok()) s = dat->truncate(kPage);
  if (s.ok()) {
    data_header(head, id, seq);
    s = dat->write(0, head, kPage);
  }
  if (s.ok()) s = dat->sync();
  if (s.ok()) s = env()->sync_dir(opt_.dir);  // the new names must survive a power cut too
  if (!s.ok()) {
    rc = map_io(s) == kFileNotFound ? kSystemError : map_io(s);
    detail = s.msg;
  }
  dat->unlock(kLockWrite, 1);
  if (was_open) {
    dat_ = std::move(dat);
    idx_ = std::move(idx);
    file_id_ = id;
    drop_cache();
    cache_seq_ = ~0ull;
    hint_key_ = -1;
    cur_key_ = -1;
    pointer_ = 0;
    if (!idx_) close_handles();
  }
  if (rc) return fail(rc, detail);
  ok();
}

void DataFile::build() {
  bool was_open = open_;
  note_write();
  if (!was_open) {
    int rc = open_files(true);
    if (rc && rc != kRebuildKeys) {
      std::string d = err_detail_;
      close_handles();
      return fail(rc, d);
    }
    if (!idx_) {
      IoStatus s = env()->open_or_create(key_path(), &idx_);
      if (!s.ok()) {
        close_handles();
        return fail(map_io(s), s.msg);
      }
    }
  }
  int rc = lock_state(true);
  std::string d = err_detail_;
  if (rc == 0) {
    uint64_t seq = 0;
    rc = read_seq(&seq);
    if (rc == 0) rc = rebuild_locked((seq & 1) || stopped_by_power_cut());
    d = err_detail_;
    unlock_state();
  }
  if (rc == 0 && !damaged_.empty()) {
    // The keys are sound and hold every readable record; the damaged ones are
    // left in place for salvage.
    rc = kInvalidFile;
    d = damaged_list(damaged_);
  }
  if (!was_open) close_handles();
  if (rc) return fail(rc, d);
  ok();
}

std::string DataFile::damaged_list(const std::vector<int32_t>& recnos) {
  std::string s = recnos.size() == 1 ? "record " : "records ";
  for (size_t i = 0; i < recnos.size() && i < 10; ++i) s += (i ? ", " : "") + std::to_string(recnos[i]);
  if (recnos.size() > 10) s += " and " + std::to_string(recnos.size() - 10) + " more";
  return s + (recnos.size() == 1 ? " is damaged" : " are damaged");
}

// Reads every slot; live records go to fn. An unsound slot is a damaged
// record: listed in *damaged (or, without a list, the end of the scan with
// 36). With drop_torn_end (a write was cut off), an unsound last slot is the
// add that was cut off and never returned: it is cut away.
int DataFile::scan_slots(const std::function<void(int32_t, const uint8_t*)>& fn, bool drop_torn_end,
                         std::vector<int32_t>* damaged) {
  uint64_t size = 0;
  IoStatus s = dat_->size(&size);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  if (size < kPage) return kInvalidFile;
  uint64_t n = (size - kPage) / slot_size_;
  const bool partial = (size - kPage) % slot_size_ != 0;
  bool torn = false;
  auto report = [&](uint64_t recno) -> int {
    if (damaged) {
      damaged->push_back(int32_t(recno));
      return 0;
    }
    err_detail_ = damaged_list({int32_t(recno)});
    return kInvalidFile;
  };
  const uint64_t chunk = std::max<uint64_t>(1, std::min<uint64_t>(n, (256 * 1024) / slot_size_));
  std::vector<uint8_t> buf(chunk * slot_size_);
  for (uint64_t first = 0; first < n; first += chunk) {
    uint64_t cnt = std::min(chunk, n - first);
    size_t got = 0;
    s = dat_->read(kPage + first * slot_size_, buf.data(), cnt * slot_size_, &got);
    if (!s.ok()) {
      err_detail_ = s.msg;
      return kSystemError;
    }
    if (got < cnt * slot_size_) return kInvalidFile;
    for (uint64_t i = 0; i < cnt; ++i) {
      const uint8_t* sl = buf.data() + i * slot_size_;
      int32_t recno = int32_t(first + i + 1);
      bool sound = (sl[kSlotState] == kLive || sl[kSlotState] == kDeleted) &&
                   get32(sl + kSlotCrc) == slot_crc(recno, sl[kSlotState], sl + kSlotHead, def_.record_length);
      if (!sound && sl[0] == 0 && std::all_of(sl, sl + slot_size_, [](uint8_t b) { return b == 0; }))
        continue;  // an add whose sync was deferred and never came: a free slot
      if (!sound) {
        if (drop_torn_end && uint64_t(recno) == n && !partial) {  // the add that was cut off
          torn = true;
          n--;
          break;
        }
        if (int rc = report(uint64_t(recno))) return rc;
        continue;
      }
      if (sl[kSlotState] == kLive) fn(recno, sl + kSlotHead);
    }
  }
  if (partial) {
    if (drop_torn_end)
      torn = true;
    else if (int rc = report(n + 1))
      return rc;
  }
  if (torn && drop_torn_end) {
    s = dat_->truncate(kPage + n * slot_size_);
    if (s.ok() && opt_.sync) s = dat_->sync();
    if (!s.ok()) {
      err_detail_ = s.msg;
      return kSystemError;
    }
  }
  return 0;
}

int DataFile::collect_entries(int key, std::vector<uint8_t>* flat, std::vector<const uint8_t*>* order, uint32_t* live,
                              std::vector<int32_t>* damaged) {
  const KeyDef& kd = key_def(key);
  const int E = kd.encoded_width();
  flat->clear();
  uint32_t count = 0;
  int rc = scan_slots(
      [&](int32_t recno, const uint8_t* rec) {
        ++count;
        if (key_excludes(kd, rec)) return;
        std::string e = encode_entry(kd, rec, recno);
        flat->insert(flat->end(), e.begin(), e.end());
      },
      false, damaged);
  if (rc) return rc;
  if (live) *live = count;
  size_t m = flat->size() / E;
  order->resize(m);
  for (size_t i = 0; i < m; ++i) (*order)[i] = flat->data() + i * E;
  std::sort(order->begin(), order->end(), [E](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, E) < 0; });
  return 0;
}

// After a write was cut off: a put or delete that tore its slot is undone
// from the copy of the old slot that was made durable before the slot was
// touched. The copy counts only for the write that was cut off (its counter).
int DataFile::undo_torn_overwrite(uint64_t seq) {
  uint8_t head[kPage];
  size_t got = 0;
  IoStatus s = dat_->read_fresh(0, head, kPage, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  if (got < kPage) return 0;
  const uint8_t* j = head + kDhJournal;
  const int32_t recno = int32_t(get32(j + kJnRecno));
  if (recno < 1 || get32(j + kJnSize) != slot_size_ || get64(j + kJnSeq) != seq ||
      get32(j + kJnCrc) != journal_crc(j, slot_size_))
    return 0;
  std::vector<uint8_t> slot(slot_size_);
  s = dat_->read(slot_offset(recno, slot_size_), slot.data(), slot_size_, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  const uint8_t* sl = slot.data();
  const bool sound = got == slot_size_ && (sl[kSlotState] == kLive || sl[kSlotState] == kDeleted) &&
                     get32(sl + kSlotCrc) == slot_crc(recno, sl[kSlotState], sl + kSlotHead, def_.record_length);
  if (sound) return 0;  // wholly old or wholly new
  s = dat_->write(slot_offset(recno, slot_size_), j + kJnImage, slot_size_);
  if (s.ok()) s = dat_->sync();
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  return 0;
}

// Rebuilds the key file from the records, under kLockWrite held exclusively.
// `cut_off`: a write was cut off (a dead writer or a power cut), so a torn
// last slot is an add that never returned and a torn overwrite is undone.
// Damaged records are left out of the keys and listed in damaged_.
int DataFile::rebuild_locked(bool cut_off) {
  // Inside a write, the keys are in doubt from here until the rebuild is done.
  if (writing()) enter(WriteState::kKeysChanged);
  uint64_t seq = 0;
  int rc = read_seq(&seq);
  if (rc) return rc;
  if ((rc = store_seq(seq | 1))) return rc;
  drop_cache();
  cache_seq_ = ~0ull;
  hint_key_ = -1;
  damaged_.clear();
  // What the old keys knew of the slots, when they can tell: a data file
  // now shorter than that was cut short, and its missing records count as
  // damaged ones. After a write was cut off (a power cut may have dropped
  // adds whose sync was deferred) the data file is the measure.
  uint32_t had_slots = 0, had_left_out = 0;
  {
    uint8_t old[kPage];
    size_t got = 0;
    if (!cut_off && idx_->read_fresh(0, old, kPage, &got).ok() && got == kPage && std::memcmp(old, kKeyMagic, 8) == 0 &&
        get32(old + kHxCrc) == crc32c(old, kHxCrc) && get64(old + kHxFileId) == file_id_)
      key_tail(old, &had_slots, &had_left_out);
  }
  if (cut_off && (rc = undo_torn_overwrite(seq))) return rc;
  if (cut_off && (rc = replay_redo(seq))) return rc;
  if ((rc = scan_slots([](int32_t, const uint8_t*) {}, cut_off, &damaged_))) return rc;
  uint32_t slots = 0;
  if ((rc = slot_count(&slots))) return rc;
  for (uint32_t rn = std::max(slots, uint32_t(damaged_.empty() ? 0 : damaged_.back())) + 1; rn <= had_slots; ++rn)
    damaged_.push_back(int32_t(rn));
  IoStatus s = idx_->truncate(0);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  const uint64_t final_seq = (seq | 1) + 1;
  uint8_t ih[kPage];
  empty_key_header(ih, file_id_, final_seq);
  set_key_tail(ih, std::max(slots, had_slots), uint32_t(damaged_.size()));
  uint32_t next_page = 1;
  uint32_t live = 0;
  std::vector<uint8_t> out;  // pages waiting to be written, from page `out_first`
  uint32_t out_first = 1;
  auto emit = [&](uint8_t* pg) -> int {
    put32(pg + kNodeCrc, 0);
    put32(pg + kNodeCrc, crc32c(pg, kPage));
    out.insert(out.end(), pg, pg + kPage);
    next_page++;
    if (out.size() >= 64 * kPage) {
      IoStatus ws = idx_->write(uint64_t(out_first) * kPage, out.data(), out.size());
      if (!ws.ok()) {
        err_detail_ = ws.msg;
        return kSystemError;
      }
      out_first += uint32_t(out.size() / kPage);
      out.clear();
    }
    return 0;
  };
  std::vector<int32_t> seen;  // reported already, in the first scan
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    std::vector<uint8_t> flat;
    std::vector<const uint8_t*> order;
    seen.clear();
    rc = collect_entries(int(k), &flat, &order, &live, &seen);
    if (rc) return rc;
    Tree t(this, int(k));
    const int E = t.E();
    put64(ih + hx_count(int(k)), order.size());
    if (order.empty()) continue;
    // Leaves, about 85% full so that later adds do not split at once.
    int per_leaf = std::max(1, t.leaf_cap() * 85 / 100);
    size_t nleaves = (order.size() + per_leaf - 1) / per_leaf;
    std::vector<std::pair<uint32_t, const uint8_t*>> level;  // page, its first entry
    uint32_t first_leaf = next_page;
    for (size_t l = 0; l < nleaves; ++l) {
      uint8_t pg[kPage];
      std::memset(pg, 0, kPage);
      size_t from = l * per_leaf, to = std::min(order.size(), from + per_leaf);
      pg[kNodeKind] = kLeaf;
      pg[kNodeKey] = uint8_t(k);
      put16(pg + kNodeCount, uint16_t(to - from));
      for (size_t i = from; i < to; ++i) std::memcpy(pg + kNodeBody + (i - from) * E, order[i], E);
      uint32_t me = first_leaf + uint32_t(l);
      put32(pg + kNodePrev, l ? me - 1 : 0);
      put32(pg + kNodeNext, l + 1 < nleaves ? me + 1 : 0);
      level.push_back({me, order[from]});
      if ((rc = emit(pg))) return rc;
    }
    int per_inner = std::max(2, t.inner_cap() * 85 / 100 + 1);  // children per node
    while (level.size() > 1) {
      std::vector<std::pair<uint32_t, const uint8_t*>> up;
      for (size_t from = 0; from < level.size(); from += per_inner) {
        size_t to = std::min(level.size(), from + per_inner);
        uint8_t pg[kPage];
        std::memset(pg, 0, kPage);
        pg[kNodeKind] = kInner;
        pg[kNodeKey] = uint8_t(k);
        put32(pg + kNodeBody, level[from].first);
        for (size_t i = from + 1; i < to; ++i) {
          uint8_t* at = pg + kNodeBody + 4 + (i - from - 1) * (E + 4);
          std::memcpy(at, level[i].second, E);
          put32(at + E, level[i].first);
        }
        put16(pg + kNodeCount, uint16_t(to - from - 1));
        up.push_back({next_page, level[from].second});
        if ((rc = emit(pg))) return rc;
      }
      level.swap(up);
    }
    put32(ih + hx_root(int(k)), level[0].first);
  }
  if (def_.keys.empty()) {
    seen.clear();
    rc = scan_slots([&](int32_t, const uint8_t*) { ++live; }, false, &seen);
    if (rc) return rc;
  }
  if (!out.empty()) {
    s = idx_->write(uint64_t(out_first) * kPage, out.data(), out.size());
    if (!s.ok()) {
      err_detail_ = s.msg;
      return kSystemError;
    }
  }
  put32(ih + kHxPageCount, next_page);
  put32(ih + kHxLive, live);
  put32(ih + kHxCrc, crc32c(ih, kHxCrc));
  // A clean key header says no write is in doubt: the slot of the last
  // durable overwrite, covered only by its redo entry until now, goes to
  // the disk first.
  stats_.syncs++;
  s = dat_->sync();
  if (s.ok()) s = idx_->write(0, ih, kPage);
  if (s.ok()) s = idx_->sync();
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  drop_cache();
  if ((rc = store_seq(final_seq))) return rc;
  cache_seq_ = final_seq;
  if (writing()) {
    write_seq_ = final_seq;
    enter(WriteState::kLocked);
  }
  return 0;
}

}  // namespace pay
