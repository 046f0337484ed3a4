// Salvage: every readable record of a damaged data file copied into a new one.
#include "data/record_file.h"

#include <algorithm>
#include <cstring>

#include "data/crc32c.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

// The new file takes its header and layout from this program's declaration,
// not from the old header, which may be what is damaged. Every slot keeps its
// record number; a damaged slot becomes a deleted one. The old file stays
// beside the new one, and the keys are built anew.
void DataFile::salvage(std::vector<int32_t>* damaged, std::string* kept_as) {
  if (open_) close();
  damaged->clear();
  kept_as->clear();
  if (def_.keys.size() > kMaxKeys) return fail(kInvalidDeclaration);
  std::unique_ptr<EnvFile> old;
  IoStatus s = env()->open(path(), &old);
  if (!s.ok()) return fail(s.err == ENOENT ? kFileNotFound : kSystemError, s.msg);
  if (!old->lock(kLockOpen, 1, LockKind::Exclusive, false).ok())
    return fail(kAccessDenied, def_.file_name + " is open at another station");
  s = old->lock(kLockWrite, 1, LockKind::Exclusive, true);
  if (!s.ok()) return fail(kSystemError, s.msg);
  uint64_t size = 0;
  if (!(s = old->size(&size)).ok()) return fail(kSystemError, s.msg);
  const uint64_t body = size > kPage ? size - kPage : 0;
  const uint64_t n = body / slot_size_;
  const bool partial = body % slot_size_ != 0;
  // The slots the file had, as far as its key file knows: those beyond its
  // end are missing records, kept as deleted slots so that their numbers are
  // never given to new records.
  uint64_t had = n + (partial ? 1 : 0);
  {
    std::unique_ptr<EnvFile> keys;
    uint8_t ih[kPage];
    size_t got = 0;
    uint32_t slots = 0, left_out = 0;
    if (env()->open(key_path(), &keys).ok() && keys->read(0, ih, kPage, &got).ok() && got == kPage &&
        std::memcmp(ih, kKeyMagic, 8) == 0 && key_tail(ih, &slots, &left_out))
      had = std::max<uint64_t>(had, slots);
  }

  const std::string fresh = path() + ".NEW";
  std::unique_ptr<EnvFile> out;
  s = env()->open_or_create(fresh, &out);
  if (s.ok()) s = out->truncate(0);
  if (!s.ok()) return fail(kSystemError, s.msg);
  uint8_t head[kPage];
  data_header(head, new_file_id(), 2);
  s = out->write(0, head, kPage);

  std::vector<uint8_t> blank(def_.record_length, ' ');
  if (blank_.size() == def_.record_length) blank = blank_;
  auto deleted_slot = [&](uint8_t* sl, int32_t recno) {
    std::memset(sl, 0, slot_size_);
    sl[kSlotState] = kDeleted;
    std::memcpy(sl + kSlotHead, blank.data(), def_.record_length);
    put32(sl + kSlotCrc, slot_crc(recno, kDeleted, sl + kSlotHead, def_.record_length));
  };
  // A durable put or delete whose slot a power cut dropped is in its redo
  // entry: the newest durable entry of a record gives its slot.
  std::vector<uint8_t> area(size_t(kRedoEntries) * kRedoStride, 0);
  std::vector<std::pair<int32_t, const uint8_t*>> redo;  // record, its new slot image
  if (s.ok() && redo_fits()) {
    size_t got = 0;
    s = old->read(kDhRedo, area.data(), area.size(), &got);  // short: no entries, zeros
    auto entry = [&](uint32_t i) -> const uint8_t* {
      const uint8_t* e = area.data() + redo_entry(i) - kDhRedo;
      return redo_valid(e) ? e : nullptr;
    };
    for (uint32_t i = 0; s.ok() && i < kRedoEntries; ++i) {
      const uint8_t* e = entry(i);
      if (!e || get32(e + kRdKind) != kRedoDurable) continue;
      bool newest = true;
      for (uint32_t j = 0; j < kRedoEntries; ++j)
        if (const uint8_t* o = entry(j);
            o && j != i && get32(o + kRdRecno) == get32(e + kRdRecno) && get64(o + kRdSeq) > get64(e + kRdSeq))
          newest = false;
      if (newest) redo.push_back({int32_t(get32(e + kRdRecno)), e + kRdOld + slot_size_});
    }
  }
  const uint64_t chunk = std::max<uint64_t>(1, std::min<uint64_t>(n, (256 * 1024) / slot_size_));
  std::vector<uint8_t> buf(chunk * slot_size_);
  for (uint64_t first = 0; s.ok() && first < n; first += chunk) {
    const uint64_t cnt = std::min(chunk, n - first);
    size_t got = 0;
    s = old->read(kPage + first * slot_size_, buf.data(), cnt * slot_size_, &got);
    if (!s.ok()) break;
    std::fill(buf.begin() + std::min<size_t>(got, buf.size()), buf.end(), 0);
    for (uint64_t i = 0; i < cnt; ++i) {
      uint8_t* sl = buf.data() + i * slot_size_;
      const int32_t recno = int32_t(first + i + 1);
      for (const auto& [rn, image] : redo)
        if (rn == recno) std::memcpy(sl, image, slot_size_);
      const bool sound = (sl[kSlotState] == kLive || sl[kSlotState] == kDeleted) &&
                         get32(sl + kSlotCrc) == slot_crc(recno, sl[kSlotState], sl + kSlotHead, def_.record_length);
      if (sound) continue;
      if (!std::all_of(sl, sl + slot_size_, [](uint8_t b) { return b == 0; })) damaged->push_back(recno);
      deleted_slot(sl, recno);
    }
    s = out->write(kPage + first * slot_size_, buf.data(), cnt * slot_size_);
  }
  std::vector<uint8_t> sl(slot_size_);
  for (uint64_t rn = n + 1; s.ok() && rn <= had; ++rn) {  // cut short: missing records
    damaged->push_back(int32_t(rn));
    deleted_slot(sl.data(), int32_t(rn));
    s = out->write(kPage + (rn - 1) * slot_size_, sl.data(), slot_size_);
  }
  if (s.ok()) s = out->sync();
  if (!s.ok()) {
    out.reset();
    env()->remove(fresh);
    return fail(kSystemError, s.msg);
  }
  out.reset();
  // The old file keeps its place under a name of its own.
  std::string keep = path() + ".OLD";
  for (int i = 1; env()->exists(keep); ++i) keep = path() + ".OLD" + std::to_string(i);
  s = env()->rename(path(), keep);
  if (s.ok()) s = env()->rename(fresh, path());
  if (s.ok()) s = env()->remove(key_path());
  if (s.ok()) s = env()->sync_dir(opt_.dir);
  old.reset();
  if (!s.ok()) return fail(kSystemError, s.msg);
  *kept_as = keep;
  build();
}

}  // namespace pay
