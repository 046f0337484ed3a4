#include "data/record_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "data/crc32c.h"
#include "data/field.h"

namespace pay {

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint64_t kLockWrite = 1ull << 40;
constexpr uint64_t kLockOpen = kLockWrite + 1;
constexpr uint64_t kLockHold = kLockWrite + 16;
constexpr uint32_t kSeqOff = 512;
constexpr uint32_t kHoldCountOff = 520;
constexpr uint32_t kSlotHead = 6;
constexpr int kMaxKeys = 8;
constexpr uint64_t kDataSpace = 1ull << 40;  // page ids of data pages

// key file header fields
constexpr uint32_t kHxPageCount = 24, kHxKeys = 28, kHxDirty = 32, kHxBoot = 36, kHxLive = 76,
                   kHxRoots = 80, kHxCrc = 208;
// node fields
constexpr uint32_t kNodeKind = 0, kNodeKey = 1, kNodeCount = 2, kNodeNext = 4, kNodePrev = 8,
                   kNodeCrc = 12, kNodeBody = 16;
constexpr uint8_t kLeaf = 1, kInner = 2;

uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
uint64_t get64(const uint8_t* p) { return get32(p) | (uint64_t(get32(p + 4)) << 32); }
void put64(uint8_t* p, uint64_t v) {
  put32(p, uint32_t(v));
  put32(p + 4, uint32_t(v >> 32));
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint32_t get_be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

uint32_t slot_size_for(uint32_t reclen) {
  uint32_t s = 16;
  while (s < reclen + kSlotHead) s *= 2;
  return s;
}

uint32_t signature_of(const FileDef& d) {
  std::string s = std::to_string(d.record_length);
  for (const auto& k : d.keys) {
    s += "|" + std::to_string(k.unique) + std::to_string(k.all_records);
    for (const auto& p : k.parts)
      s += "," + std::to_string(p.type) + ":" + std::to_string(p.offset) + ":" + std::to_string(p.width) +
           ":" + std::to_string(p.digits);
  }
  return crc32c(s.data(), s.size());
}

uint32_t slot_crc(int32_t recno, uint8_t state, const uint8_t* rec, size_t n) {
  uint8_t head[5];
  put32(head, uint32_t(recno));
  head[4] = state;
  return crc32c(rec, n, crc32c(head, 5));
}

std::atomic_ref<uint64_t> shared_word(uint8_t* base, uint32_t off) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + off));
}

}  // namespace

const char* error_text_of(int code) {
  switch (code) {
    case kOk: return "";
    case kFileNotFound: return "FILE NOT FOUND";
    case kAccessDenied: return "ACCESS DENIED";
    case kNotAvailable: return "RECORD NOT AVAILABLE";
    case kEndOfFile: return "END OF FILE";
    case kRecordNotFound: return "RECORD NOT FOUND";
    case kInvalidFile: return "INVALID DATA FILE";
    case kNotOpen: return "FILE NOT OPEN";
    case kDuplicateKey: return "CREATES DUPLICATE KEY";
    case kAlreadyHeld: return "RECORD IS ALREADY HELD";
    case kRebuildKeys: return "KEY FILE MUST BE REBUILT";
    case kInvalidDeclaration: return "INVALID RECORD DECLARATION";
    default: return "FILE SYSTEM ERROR";
  }
}

int KeyDef::encoded_width() const {
  int w = 0;
  for (const auto& p : parts) w += p.type == KeyPart::Decimal ? 8 : p.width;
  return w + 4;
}

struct DataFile::Page {
  uint64_t id;
  bool dirty = false;
  std::list<Page*>::iterator lru;
  uint8_t d[kPage];
};

// ---------------------------------------------------------------------------
// B+tree over the key file's pages.

class DataFile::Tree {
 public:
  struct Pos {
    uint32_t page = 0;
    int idx = 0;
  };

  Tree(DataFile* f, int key) : f_(f), key_(key), E_(f->def_.keys[key].encoded_width()) {
    leaf_cap_ = int((kPage - kNodeBody) / E_);
    inner_cap_ = int((kPage - kNodeBody - 4) / (E_ + 4));
  }

  int leaf_cap() const { return leaf_cap_; }
  int inner_cap() const { return inner_cap_; }
  int E() const { return E_; }

  // First entry >= t (strict: > t).
  int seek_ge(const std::string& t, bool strict, Pos* pos, bool* found) {
    *found = false;
    uint32_t leaf;
    int rc = descend(t, &leaf, nullptr);
    if (rc || leaf == 0) return rc;
    Page* p;
    if ((rc = node(leaf, kLeaf, &p))) return rc;
    int i = strict ? upper(p, t) : lower(p, t);
    pos->page = leaf;
    pos->idx = i;
    return settle_forward(pos, found);
  }

  // Last entry < t (or <= t).
  int seek_lt(const std::string& t, bool or_equal, Pos* pos, bool* found) {
    *found = false;
    uint32_t leaf;
    int rc = descend(t, &leaf, nullptr);
    if (rc || leaf == 0) return rc;
    Page* p;
    if ((rc = node(leaf, kLeaf, &p))) return rc;
    int i = or_equal ? upper(p, t) : lower(p, t);
    pos->page = leaf;
    pos->idx = i - 1;
    return settle_backward(pos, found);
  }

  int first(Pos* pos, bool* found) { return seek_ge(std::string(E_, '\0'), false, pos, found); }
  int last(Pos* pos, bool* found) { return seek_lt(std::string(E_, '\xff'), true, pos, found); }

  int entry(const Pos& pos, std::string* out) {
    Page* p;
    int rc = node(pos.page, kLeaf, &p);
    if (rc) return rc;
    out->assign(reinterpret_cast<const char*>(p->d + kNodeBody + pos.idx * E_), E_);
    return 0;
  }

  int insert(const std::string& t) {
    uint32_t root = f_->root_of(key_);
    if (root == 0) {
      Page* p = f_->new_index_page();
      p->d[kNodeKind] = kLeaf;
      p->d[kNodeKey] = uint8_t(key_);
      put16(p->d + kNodeCount, 1);
      std::memcpy(p->d + kNodeBody, t.data(), E_);
      f_->set_root(key_, uint32_t(p->id));
      return 0;
    }
    std::vector<std::pair<uint32_t, int>> path;  // inner page, child slot taken
    uint32_t leaf;
    int rc = descend(t, &leaf, &path);
    if (rc) return rc;
    Page* p;
    if ((rc = node(leaf, kLeaf, &p))) return rc;
    int n = get16(p->d + kNodeCount);
    int i = lower(p, t);
    if (i < n && std::memcmp(p->d + kNodeBody + i * E_, t.data(), E_) == 0) return 0;
    f_->mark_dirty(p);
    if (n < leaf_cap_) {
      uint8_t* at = p->d + kNodeBody + i * E_;
      std::memmove(at + E_, at, size_t(n - i) * E_);
      std::memcpy(at, t.data(), E_);
      put16(p->d + kNodeCount, uint16_t(n + 1));
      return 0;
    }
    // Split the leaf. Appending at the end leaves the old leaf full, so keys
    // added in ascending order fill their pages.
    Page* r = f_->new_index_page();
    r->d[kNodeKind] = kLeaf;
    r->d[kNodeKey] = uint8_t(key_);
    int keep = (i == n) ? n : n / 2;
    int moved = n - keep;
    std::memcpy(r->d + kNodeBody, p->d + kNodeBody + keep * E_, size_t(moved) * E_);
    put16(r->d + kNodeCount, uint16_t(moved));
    put16(p->d + kNodeCount, uint16_t(keep));
    uint32_t next = get32(p->d + kNodeNext);
    put32(r->d + kNodeNext, next);
    put32(r->d + kNodePrev, uint32_t(p->id));
    put32(p->d + kNodeNext, uint32_t(r->id));
    if (next) {
      Page* q;
      if ((rc = node(next, kLeaf, &q))) return rc;
      f_->mark_dirty(q);
      put32(q->d + kNodePrev, uint32_t(r->id));
    }
    Page* target = i <= keep && i != n ? p : r;
    int ti = target == p ? i : i - keep;
    int tn = get16(target->d + kNodeCount);
    uint8_t* at = target->d + kNodeBody + ti * E_;
    std::memmove(at + E_, at, size_t(tn - ti) * E_);
    std::memcpy(at, t.data(), E_);
    put16(target->d + kNodeCount, uint16_t(tn + 1));
    std::string sep(reinterpret_cast<const char*>(r->d + kNodeBody), E_);
    return insert_up(path, sep, uint32_t(r->id), uint32_t(p->id));
  }

  // Removes entry t; *removed tells whether it was there.
  int erase(const std::string& t, bool* removed) {
    *removed = false;
    uint32_t leaf;
    int rc = descend(t, &leaf, nullptr);
    if (rc || leaf == 0) return rc;
    Page* p;
    if ((rc = node(leaf, kLeaf, &p))) return rc;
    int n = get16(p->d + kNodeCount);
    int i = lower(p, t);
    if (i >= n || std::memcmp(p->d + kNodeBody + i * E_, t.data(), E_) != 0) return 0;
    f_->mark_dirty(p);
    uint8_t* at = p->d + kNodeBody + i * E_;
    std::memmove(at, at + E_, size_t(n - i - 1) * E_);
    put16(p->d + kNodeCount, uint16_t(n - 1));
    *removed = true;
    return 0;
  }

  int advance(Pos* pos, bool* found) {
    pos->idx++;
    return settle_forward(pos, found);
  }
  int retreat(Pos* pos, bool* found) {
    pos->idx--;
    return settle_backward(pos, found);
  }

  // Reads a node and checks it is a sound node of this key.
  int node(uint32_t pgno, uint8_t kind, Page** out) {
    int rc = f_->index_page(pgno, out);
    if (rc) return rc;
    const uint8_t* d = (*out)->d;
    int cap = d[kNodeKind] == kLeaf ? leaf_cap_ : inner_cap_;
    if ((kind && d[kNodeKind] != kind) || (d[kNodeKind] != kLeaf && d[kNodeKind] != kInner) ||
        d[kNodeKey] != key_ || get16(d + kNodeCount) > cap)
      return kRebuildKeys;
    return 0;
  }

 private:
  int lower(Page* p, const std::string& t) {
    int lo = 0, hi = get16(p->d + kNodeCount);
    while (lo < hi) {
      int m = (lo + hi) / 2;
      if (std::memcmp(p->d + kNodeBody + m * E_, t.data(), E_) < 0)
        lo = m + 1;
      else
        hi = m;
    }
    return lo;
  }
  int upper(Page* p, const std::string& t) {
    int lo = 0, hi = get16(p->d + kNodeCount);
    while (lo < hi) {
      int m = (lo + hi) / 2;
      if (std::memcmp(p->d + kNodeBody + m * E_, t.data(), E_) <= 0)
        lo = m + 1;
      else
        hi = m;
    }
    return lo;
  }
  uint8_t* sep_at(Page* p, int i) { return p->d + kNodeBody + 4 + i * (E_ + 4); }
  uint32_t child_at(Page* p, int i) {  // i = 0 first child, i >= 1 the child after separator i-1
    return i == 0 ? get32(p->d + kNodeBody) : get32(sep_at(p, i - 1) + E_);
  }

  int descend(const std::string& t, uint32_t* leaf, std::vector<std::pair<uint32_t, int>>* path) {
    uint32_t pg = f_->root_of(key_);
    *leaf = 0;
    if (pg == 0) return 0;
    for (int depth = 0; depth < 32; ++depth) {
      Page* p;
      int rc = node(pg, 0, &p);
      if (rc) return rc;
      if (p->d[kNodeKind] == kLeaf) {
        *leaf = pg;
        return 0;
      }
      int n = get16(p->d + kNodeCount);
      int lo = 0, hi = n;  // number of separators <= t
      while (lo < hi) {
        int m = (lo + hi) / 2;
        if (std::memcmp(sep_at(p, m), t.data(), E_) <= 0)
          lo = m + 1;
        else
          hi = m;
      }
      if (path) path->push_back({pg, lo});
      uint32_t c = child_at(p, lo);
      if (c == 0 || c == pg) return kRebuildKeys;
      pg = c;
    }
    return kRebuildKeys;  // deeper than any sound tree
  }

  int insert_up(std::vector<std::pair<uint32_t, int>>& path, std::string sep, uint32_t right, uint32_t left) {
    while (!path.empty()) {
      auto [pg, slot] = path.back();
      path.pop_back();
      Page* p;
      int rc = node(pg, kInner, &p);
      if (rc) return rc;
      f_->mark_dirty(p);
      int n = get16(p->d + kNodeCount);
      const int PE = E_ + 4;
      if (n < inner_cap_) {
        uint8_t* at = sep_at(p, slot);
        std::memmove(at + PE, at, size_t(n - slot) * PE);
        std::memcpy(at, sep.data(), E_);
        put32(at + E_, right);
        put16(p->d + kNodeCount, uint16_t(n + 1));
        return 0;
      }
      // Split the inner node: gather its pairs with the new one and push the
      // middle separator up.
      std::vector<uint8_t> pairs(size_t(n + 1) * PE);
      std::memcpy(pairs.data(), sep_at(p, 0), size_t(slot) * PE);
      std::memcpy(pairs.data() + size_t(slot) * PE, sep.data(), E_);
      put32(pairs.data() + size_t(slot) * PE + E_, right);
      std::memcpy(pairs.data() + size_t(slot + 1) * PE, sep_at(p, slot), size_t(n - slot) * PE);
      int total = n + 1;
      int mid = total / 2;
      Page* r = f_->new_index_page();
      r->d[kNodeKind] = kInner;
      r->d[kNodeKey] = uint8_t(key_);
      std::memcpy(sep_at(p, 0), pairs.data(), size_t(mid) * PE);
      put16(p->d + kNodeCount, uint16_t(mid));
      const uint8_t* up = pairs.data() + size_t(mid) * PE;
      put32(r->d + kNodeBody, get32(up + E_));
      int rn = total - mid - 1;
      std::memcpy(sep_at(r, 0), up + PE, size_t(rn) * PE);
      put16(r->d + kNodeCount, uint16_t(rn));
      sep.assign(reinterpret_cast<const char*>(up), E_);
      right = uint32_t(r->id);
      left = pg;
    }
    // New root.
    Page* root = f_->new_index_page();
    root->d[kNodeKind] = kInner;
    root->d[kNodeKey] = uint8_t(key_);
    put32(root->d + kNodeBody, left);
    std::memcpy(sep_at(root, 0), sep.data(), E_);
    put32(sep_at(root, 0) + E_, right);
    put16(root->d + kNodeCount, 1);
    f_->set_root(key_, uint32_t(root->id));
    return 0;
  }

  int settle_forward(Pos* pos, bool* found) {
    for (int guard = 0; guard < 1 << 20; ++guard) {
      Page* p;
      int rc = node(pos->page, kLeaf, &p);
      if (rc) return rc;
      if (pos->idx < get16(p->d + kNodeCount)) {
        *found = true;
        return 0;
      }
      uint32_t nx = get32(p->d + kNodeNext);
      if (nx == 0) {
        *found = false;
        return 0;
      }
      if (nx == pos->page) return kRebuildKeys;
      pos->page = nx;
      pos->idx = 0;
    }
    return kRebuildKeys;
  }
  int settle_backward(Pos* pos, bool* found) {
    for (int guard = 0; guard < 1 << 20; ++guard) {
      Page* p;
      int rc = node(pos->page, kLeaf, &p);
      if (rc) return rc;
      if (pos->idx >= 0) {
        if (pos->idx >= get16(p->d + kNodeCount)) return kRebuildKeys;
        *found = true;
        return 0;
      }
      uint32_t pv = get32(p->d + kNodePrev);
      if (pv == 0) {
        *found = false;
        return 0;
      }
      if (pv == pos->page) return kRebuildKeys;
      Page* q;
      if ((rc = node(pv, kLeaf, &q))) return rc;
      pos->page = pv;
      pos->idx = get16(q->d + kNodeCount) - 1;
    }
    return kRebuildKeys;
  }

  DataFile* f_;
  int key_;
  int E_;
  int leaf_cap_ = 0, inner_cap_ = 0;
};

// ---------------------------------------------------------------------------

DataFile::DataFile(const FileDef& def, uint8_t* buffer) : def_(def), buf_(buffer) {
  slot_size_ = slot_size_for(def_.record_length);
  signature_ = signature_of(def_);
}

DataFile::~DataFile() {
  if (open_) close();
}

Env* DataFile::env() const { return opt_.env ? opt_.env : posix_env(); }

std::string DataFile::path() const { return opt_.dir + "/" + def_.file_name; }
std::string DataFile::key_path() const {
  std::string p = path();
  auto dot = p.rfind('.');
  return (dot == std::string::npos ? p : p.substr(0, dot)) + ".IDX";
}

void DataFile::fail(int code, const std::string& detail) {
  err_ = code;
  err_text_ = error_text_of(code);
  if (code == kSystemError && !detail.empty()) err_text_ += ": " + detail;
}

void DataFile::clear() {
  if (blank_.size() == def_.record_length)
    std::memcpy(buf_, blank_.data(), def_.record_length);
  else
    std::memset(buf_, ' ', def_.record_length);
}

uint64_t DataFile::load_seq() const { return shared_word(shared_, kSeqOff).load(std::memory_order_acquire); }
void DataFile::store_seq(uint64_t v) { shared_word(shared_, kSeqOff).store(v, std::memory_order_release); }

// ----- page cache ----------------------------------------------------------

namespace {
size_t front_slot(uint64_t id) { return size_t((id ^ (id >> 37)) & 63); }
}  // namespace

void DataFile::drop_cache() {
  pages_.clear();
  lru_.clear();
  dirty_.clear();
  for (auto& f : front_) f = FrontSlot{};
}

DataFile::Page* DataFile::cached(uint64_t id) {
  FrontSlot& f = front_[front_slot(id)];
  Page* p = nullptr;
  if (f.id == id) {
    p = f.page;
  } else {
    auto it = pages_.find(id);
    if (it == pages_.end()) return nullptr;
    p = it->second.get();
    f = {id, p};
  }
  if (p->lru != lru_.begin()) lru_.splice(lru_.begin(), lru_, p->lru);
  return p;
}

DataFile::Page* DataFile::adopt(std::unique_ptr<Page> pg) {
  Page* p = pg.get();
  lru_.push_front(p);
  p->lru = lru_.begin();
  front_[front_slot(p->id)] = {p->id, p};
  pages_.emplace(p->id, std::move(pg));
  return p;
}

void DataFile::forget(uint64_t id) {
  FrontSlot& f = front_[front_slot(id)];
  if (f.id == id) f = FrontSlot{};
  auto it = pages_.find(id);
  if (it == pages_.end()) return;
  lru_.erase(it->second->lru);
  pages_.erase(it);
}

void DataFile::evict_if_needed() {
  while (pages_.size() > opt_.cache_pages && !lru_.empty()) {
    Page* victim = lru_.back();
    if (victim->dirty) {
      // Dirty pages stay until the write ends; look further forward.
      auto it = std::find_if(lru_.rbegin(), lru_.rend(), [](Page* p) { return !p->dirty; });
      if (it == lru_.rend()) return;
      victim = *it;
    }
    // The most recent page is the one being handed out: it stays, even when
    // every other page is dirty and the cache runs over for a while.
    if (victim == lru_.front()) return;
    forget(victim->id);
  }
}

int DataFile::index_page(uint32_t pgno, Page** out) {
  if (Page* p = cached(pgno)) {
    *out = p;
    return 0;
  }
  if (pgno != 0) {
    Page* h;
    int rc = index_page(0, &h);
    if (rc) return rc;
    if (pgno >= get32(h->d + kHxPageCount)) return kRebuildKeys;
  }
  auto pg = std::make_unique<Page>();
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
    if (std::memcmp(pg->d, "PAYIDX1\0", 8) != 0 || get32(pg->d + kHxCrc) != crc32c(pg->d, kHxCrc))
      return kRebuildKeys;
  } else {
    uint32_t want = get32(pg->d + kNodeCrc);
    put32(pg->d + kNodeCrc, 0);
    if (crc32c(pg->d, kPage) != want) return kRebuildKeys;
    put32(pg->d + kNodeCrc, want);
  }
  Page* p = adopt(std::move(pg));
  evict_if_needed();
  *out = p;
  return 0;
}

int DataFile::data_page(uint32_t pgno, Page** out) {
  uint64_t id = kDataSpace | pgno;
  if (Page* p = cached(id)) {
    *out = p;
    return 0;
  }
  auto pg = std::make_unique<Page>();
  pg->id = id;
  size_t got = 0;
  IoStatus s = dat_->read(uint64_t(pgno) * kPage, pg->d, kPage, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  stats_.pages_read++;
  std::memset(pg->d + got, 0, kPage - got);
  Page* p = adopt(std::move(pg));
  evict_if_needed();
  *out = p;
  return 0;
}

DataFile::Page* DataFile::new_index_page() {
  Page* h = nullptr;
  index_page(0, &h);  // the header is always cached during a write
  uint32_t pgno = get32(h->d + kHxPageCount);
  put32(h->d + kHxPageCount, pgno + 1);
  mark_dirty(h);
  auto pg = std::make_unique<Page>();
  pg->id = pgno;
  std::memset(pg->d, 0, kPage);
  Page* p = adopt(std::move(pg));
  mark_dirty(p);
  return p;
}

void DataFile::mark_dirty(Page* p) {
  if (!p->dirty) {
    p->dirty = true;
    dirty_.push_back(p);
  }
  index_touched_ = true;
}

uint32_t DataFile::root_of(int key) {
  Page* h;
  if (index_page(0, &h)) return 0;
  return get32(h->d + kHxRoots + 16 * key);
}
void DataFile::set_root(int key, uint32_t pg) {
  Page* h;
  index_page(0, &h);
  put32(h->d + kHxRoots + 16 * key, pg);
  mark_dirty(h);
}
void DataFile::add_count(int key, int64_t delta) {
  Page* h;
  index_page(0, &h);
  uint8_t* c = key < 0 ? h->d + kHxLive : h->d + kHxRoots + 16 * key + 8;
  if (key < 0)
    put32(c, uint32_t(int64_t(get32(c)) + delta));
  else
    put64(c, uint64_t(int64_t(get64(c)) + delta));
  mark_dirty(h);
}

int DataFile::flush_index() {
  // Write the header last so its page count never names a page not yet written.
  std::sort(dirty_.begin(), dirty_.end(), [](Page* a, Page* b) { return a->id > b->id; });
  for (Page* p : dirty_) {
    if (p->id == 0) {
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
  dirty_.clear();
  evict_if_needed();
  return 0;
}

// ----- keys ----------------------------------------------------------------

std::string DataFile::entry_of(int key, const uint8_t* rec, int32_t recno) const {
  const KeyDef& k = def_.keys[key];
  std::string e;
  e.reserve(k.encoded_width());
  for (const auto& p : k.parts) {
    const uint8_t* f = rec + p.offset;
    switch (p.type) {
      case KeyPart::Text:
        for (int i = 0; i < p.width; ++i) {
          uint8_t c = f[i] == 0 ? ' ' : upper437(f[i]);
          e.push_back(char(c));
        }
        break;
      case KeyPart::Long:
      case KeyPart::Short: {
        uint32_t v = p.type == KeyPart::Long ? get32(f) : uint32_t(int32_t(int16_t(get16(f))));
        if (p.type == KeyPart::Long) {
          v ^= 0x80000000u;
          for (int s = 24; s >= 0; s -= 8) e.push_back(char(v >> s));
        } else {
          uint16_t w = uint16_t(get16(f) ^ 0x8000u);
          e.push_back(char(w >> 8));
          e.push_back(char(w));
        }
        break;
      }
      case KeyPart::Decimal: {
        uint64_t v = uint64_t(unpack_decimal(f, p.digits)) ^ 0x8000000000000000ull;
        for (int s = 56; s >= 0; s -= 8) e.push_back(char(v >> s));
        break;
      }
    }
  }
  uint8_t rn[4];
  put_be32(rn, uint32_t(recno));
  e.append(reinterpret_cast<char*>(rn), 4);
  return e;
}

bool DataFile::excluded(int key, const uint8_t* rec) const {
  const KeyDef& k = def_.keys[key];
  if (k.all_records) return false;
  for (const auto& p : k.parts) {
    const uint8_t* f = rec + p.offset;
    switch (p.type) {
      case KeyPart::Text:
        for (int i = 0; i < p.width; ++i)
          if (f[i] != ' ' && f[i] != 0) return false;
        break;
      case KeyPart::Long:
        if (get32(f) != 0) return false;
        break;
      case KeyPart::Short:
        if (get16(f) != 0) return false;
        break;
      case KeyPart::Decimal:
        if (unpack_decimal(f, p.digits) != 0) return false;
        break;
    }
  }
  return true;
}

// ----- records -------------------------------------------------------------

int DataFile::read_slot(int32_t recno, std::vector<uint8_t>* rec) {
  if (recno < 1) return kRecordNotFound;
  uint64_t off = kPage + uint64_t(recno - 1) * slot_size_;
  Page* p;
  int rc = data_page(uint32_t(off / kPage), &p);
  if (rc) return rc;
  const uint8_t* s = p->d + off % kPage;
  if (s[0] != 'L') return s[0] == 'D' || s[0] == 0 ? kRecordNotFound : kInvalidFile;
  if (get32(s + 2) != slot_crc(recno, s[0], s + kSlotHead, def_.record_length)) return kInvalidFile;
  rec->assign(s + kSlotHead, s + kSlotHead + def_.record_length);
  return 0;
}

int DataFile::write_slot(int32_t recno, uint8_t state, const uint8_t* rec) {
  std::vector<uint8_t> slot(slot_size_, 0);
  slot[0] = state;
  std::memcpy(slot.data() + kSlotHead, rec, def_.record_length);
  put32(slot.data() + 2, slot_crc(recno, state, rec, def_.record_length));
  uint64_t off = kPage + uint64_t(recno - 1) * slot_size_;
  IoStatus s = dat_->write(off, slot.data(), slot.size());
  // Keep a cached copy of the page in step, whatever the outcome.
  const uint64_t id = kDataSpace | (off / kPage);
  if (!s.ok()) {
    forget(id);
  } else if (Page* p = cached(id)) {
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

int DataFile::held_check(int32_t recno) {
  uint64_t lockb = kLockHold + uint64_t(recno);
  if (hold_next_) {
    if (held_ == recno) return 0;
    shared_word(shared_, kHoldCountOff).fetch_add(1);
    if (!dat_->lock(lockb, 1, LockKind::Exclusive, false).ok()) {
      shared_word(shared_, kHoldCountOff).fetch_sub(1);
      return kAlreadyHeld;
    }
    new_hold_ = recno;
    return 0;
  }
  if (held_ == recno) return 0;
  if (shared_word(shared_, kHoldCountOff).load() == 0) return 0;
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
  shared_word(shared_, kHoldCountOff).fetch_sub(1);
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
  std::memset(h->d + kHxBoot, 0, 40);
  std::memcpy(h->d + kHxBoot, boot.data(), std::min<size_t>(boot.size(), 39));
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
    if (rc == 0 && dirty_.size() > 2048) rc = flush_index();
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

// ----- open, create, close, build -------------------------------------------

int DataFile::validate_data_header(const uint8_t* p) {
  if (std::memcmp(p, "PAYDAT1\0", 8) != 0) return kInvalidFile;
  if (get32(p + 48) != crc32c(p, 48)) return kInvalidFile;
  if (get32(p + 8) != 1) return kInvalidFile;
  if (get32(p + 12) != def_.record_length || get32(p + 16) != slot_size_ || get32(p + 20) != signature_)
    return kInvalidDeclaration;
  file_id_ = get64(p + 24);
  return 0;
}

void DataFile::close_handles() {
  dat_.reset();
  idx_.reset();
  shared_ = nullptr;
  open_ = false;
  drop_cache();
  cache_seq_ = ~0ull;
  hint_key_ = -1;
  held_ = 0;
  new_hold_ = 0;
  hold_next_ = false;
}

namespace {
int map_io(const IoStatus& s) {
  if (s.err == ENOENT) return kFileNotFound;
  if (s.err == EACCES || s.err == EPERM || s.err == EROFS) return kAccessDenied;
  return kSystemError;
}
}  // namespace

// Opens both files; the data file must be sound. Returns 46 when the key file
// is missing or does not belong to the data file (the handles stay open so
// that a rebuild can use them).
int DataFile::open_files(bool create_missing_index) {
  IoStatus s = env()->open(path(), &dat_);
  if (!s.ok()) {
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
  shared_ = static_cast<uint8_t*>(dat_->map_head(kPage));
  if (!shared_) {
    err_detail_ = "cannot map " + path();
    return kSystemError;
  }
  s = create_missing_index ? env()->open_or_create(key_path(), &idx_) : env()->open(key_path(), &idx_);
  if (!s.ok()) {
    if (s.err == ENOENT) return kRebuildKeys;
    err_detail_ = s.msg;
    return map_io(s);
  }
  uint8_t ih[kPage];
  s = idx_->read(0, ih, kPage, &got);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  if (got < kPage || std::memcmp(ih, "PAYIDX1\0", 8) != 0 || get32(ih + kHxCrc) != crc32c(ih, kHxCrc) ||
      get32(ih + 12) != signature_ || get64(ih + 16) != file_id_ || get32(ih + kHxKeys) != def_.keys.size())
    return kRebuildKeys;
  uint64_t isize = 0;
  idx_->size(&isize);
  if (isize < uint64_t(get32(ih + kHxPageCount)) * kPage) return kRebuildKeys;
  if (get32(ih + kHxDirty) == 1) {
    std::string boot(reinterpret_cast<const char*>(ih + kHxBoot), strnlen(reinterpret_cast<const char*>(ih + kHxBoot), 40));
    if (boot != env()->boot_id()) return kRebuildKeys;  // the machine stopped with keys unsynced
  }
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
  if (rc == 0 && (load_seq() & 1)) {
    // A write was cut off, unless its writer is still at it.
    IoStatus s = dat_->lock(kLockWrite, 1, LockKind::Exclusive, true);
    if (s.ok()) {
      if (load_seq() & 1) rc = kRebuildKeys;
      dat_->unlock(kLockWrite, 1);
    } else {
      rc = kSystemError;
    }
  }
  if (rc == 0 && dat_->lock(kLockOpen, 1, LockKind::Exclusive, false).ok()) {
    // Alone: no one can hold a record, whatever the counter says.
    shared_word(shared_, kHoldCountOff).store(0);
    dat_->lock(kLockOpen, 1, LockKind::Shared, false);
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
  // The last station to close syncs the keys and marks them clean.
  if (dat_->lock(kLockWrite, 1, LockKind::Exclusive, true).ok()) {
    if (dat_->lock(kLockOpen, 1, LockKind::Exclusive, false).ok() && !(load_seq() & 1)) {
      drop_cache();
      Page* h;
      if (index_page(0, &h) == 0 && get32(h->d + kHxDirty) == 1 && idx_->sync().ok()) {
        put32(h->d + kHxDirty, 0);
        std::memset(h->d + kHxBoot, 0, 40);
        put32(h->d + kHxCrc, crc32c(h->d, kHxCrc));
        if (idx_->write(0, h->d, kPage).ok()) idx_->sync();
      }
    }
    dat_->unlock(kLockWrite, 1);
  }
  close_handles();
  ok();
}

void DataFile::create() {
  bool was_open = open_;
  if (def_.keys.size() > kMaxKeys) return fail(kInvalidDeclaration);
  std::unique_ptr<EnvFile> dat;
  if (was_open) {
    dat = std::move(dat_);
  } else {
    IoStatus s = env()->open_or_create(path(), &dat);
    if (!s.ok()) return fail(map_io(s), s.msg);
  }
  uint8_t* shared = was_open ? shared_ : nullptr;
  IoStatus s = dat->lock(kLockWrite, 1, LockKind::Exclusive, true);
  if (!s.ok()) {
    if (was_open) dat_ = std::move(dat);
    return fail(kSystemError, s.msg);
  }
  // Keep the file (and page 0, which other stations have mapped) and its id
  // when it is one of ours, so stations that have it open follow along.
  uint8_t head[kPage];
  size_t got = 0;
  uint64_t id = 0;
  uint64_t seq = 0;
  if (dat->read(0, head, kPage, &got).ok() && got == kPage && std::memcmp(head, "PAYDAT1\0", 8) == 0 &&
      get32(head + 48) == crc32c(head, 48)) {
    id = get64(head + 24);
    seq = get64(head + kSeqOff);
  }
  if (id == 0) {
    std::random_device rd;
    id = (uint64_t(rd()) << 32) ^ rd() ^ uint64_t(env()->now_ms());
    if (id == 0) id = 1;
  }
  std::memset(head, 0, kPage);
  std::memcpy(head, "PAYDAT1\0", 8);
  put32(head + 8, 1);
  put32(head + 12, def_.record_length);
  put32(head + 16, slot_size_);
  put32(head + 20, signature_);
  put64(head + 24, id);
  std::strncpy(reinterpret_cast<char*>(head + 32), def_.file_name.c_str(), 15);
  put32(head + 48, crc32c(head, 48));
  seq = (seq | 1) + 1;  // even, and different from every value a station has cached
  int rc = 0;
  std::string detail;
  if (shared) store_seq(seq | 1);
  // Key file first: empty keys, clean.
  std::unique_ptr<EnvFile> idx;
  s = env()->open_or_create(key_path(), &idx);
  if (s.ok()) s = idx->truncate(0);
  if (s.ok()) {
    uint8_t ih[kPage];
    std::memset(ih, 0, kPage);
    std::memcpy(ih, "PAYIDX1\0", 8);
    put32(ih + 8, 1);
    put32(ih + 12, signature_);
    put64(ih + 16, id);
    put32(ih + kHxPageCount, 1);
    put32(ih + kHxKeys, uint32_t(def_.keys.size()));
    put32(ih + kHxCrc, crc32c(ih, kHxCrc));
    s = idx->write(0, ih, kPage);
    if (s.ok()) s = idx->sync();
  }
  if (s.ok()) s = dat->truncate(kPage);
  if (s.ok()) {
    if (shared) {
      // Write around the shared counter, which is set below.
      s = dat->write(0, head, kSeqOff);
    } else {
      put64(head + kSeqOff, seq);
      s = dat->write(0, head, kPage);
    }
  }
  if (s.ok()) s = dat->sync();
  if (!s.ok()) {
    rc = map_io(s) == kFileNotFound ? kSystemError : map_io(s);
    detail = s.msg;
  }
  if (shared) store_seq(rc ? (seq | 1) : seq);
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
  }
  if (rc) return fail(rc, detail);
  ok();
}

void DataFile::build() {
  bool was_open = open_;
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
  IoStatus s = dat_->lock(kLockWrite, 1, LockKind::Exclusive, true);
  int rc = s.ok() ? rebuild_locked() : kSystemError;
  std::string d = s.ok() ? err_detail_ : s.msg;
  if (s.ok()) dat_->unlock(kLockWrite, 1);
  if (!was_open) close_handles();
  if (rc) return fail(rc, d);
  ok();
}

// Reads every slot; live records go to fn. Drops a torn slot at the end.
int DataFile::scan_slots(const std::function<void(int32_t, const uint8_t*)>& fn, bool repair) {
  uint64_t size = 0;
  IoStatus s = dat_->size(&size);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  if (size < kPage) return kInvalidFile;
  uint64_t n = (size - kPage) / slot_size_;
  bool torn = (size - kPage) % slot_size_ != 0;
  const uint64_t chunk = std::max<uint64_t>(1, (256 * 1024) / slot_size_);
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
      bool sound = (sl[0] == 'L' || sl[0] == 'D') &&
                   get32(sl + 2) == slot_crc(recno, sl[0], sl + kSlotHead, def_.record_length);
      if (!sound && sl[0] == 0 && std::all_of(sl, sl + slot_size_, [](uint8_t b) { return b == 0; }))
        continue;  // an add whose sync was deferred and never came: a free slot
      if (!sound) {
        if (uint64_t(recno) == n) {  // an add cut off in the middle
          torn = true;
          n--;
          break;
        }
        err_detail_ = "record " + std::to_string(recno) + " is damaged";
        return kInvalidFile;
      }
      if (sl[0] == 'L') fn(recno, sl + kSlotHead);
    }
  }
  if (torn && repair) {
    s = dat_->truncate(kPage + n * slot_size_);
    if (s.ok() && opt_.sync) s = dat_->sync();
    if (!s.ok()) {
      err_detail_ = s.msg;
      return kSystemError;
    }
  }
  return 0;
}

int DataFile::collect_entries(int key, std::vector<uint8_t>* flat, std::vector<const uint8_t*>* order,
                              uint32_t* live) {
  const int E = def_.keys[key].encoded_width();
  flat->clear();
  uint32_t count = 0;
  int rc = scan_slots(
      [&](int32_t recno, const uint8_t* rec) {
        ++count;
        if (excluded(key, rec)) return;
        std::string e = entry_of(key, rec, recno);
        flat->insert(flat->end(), e.begin(), e.end());
      },
      false);
  if (rc) return rc;
  if (live) *live = count;
  size_t m = flat->size() / E;
  order->resize(m);
  for (size_t i = 0; i < m; ++i) (*order)[i] = flat->data() + i * E;
  std::sort(order->begin(), order->end(),
            [E](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, E) < 0; });
  return 0;
}

int DataFile::rebuild_locked() {
  if (shared_) store_seq(load_seq() | 1);
  drop_cache();
  hint_key_ = -1;
  int rc = scan_slots([](int32_t, const uint8_t*) {}, true);
  if (rc) return rc;
  IoStatus s = idx_->truncate(0);
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  uint8_t ih[kPage];
  std::memset(ih, 0, kPage);
  std::memcpy(ih, "PAYIDX1\0", 8);
  put32(ih + 8, 1);
  put32(ih + 12, signature_);
  put64(ih + 16, file_id_);
  put32(ih + kHxKeys, uint32_t(def_.keys.size()));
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
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    std::vector<uint8_t> flat;
    std::vector<const uint8_t*> order;
    rc = collect_entries(int(k), &flat, &order, &live);
    if (rc) return rc;
    Tree t(this, int(k));
    const int E = t.E();
    put64(ih + kHxRoots + 16 * k + 8, order.size());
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
    put32(ih + kHxRoots + 16 * k, level[0].first);
  }
  if (def_.keys.empty()) {
    rc = scan_slots([&](int32_t, const uint8_t*) { ++live; }, false);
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
  s = idx_->write(0, ih, kPage);
  if (s.ok()) s = idx_->sync();
  if (!s.ok()) {
    err_detail_ = s.msg;
    return kSystemError;
  }
  drop_cache();
  if (shared_) {
    uint64_t v = load_seq() + 1;
    store_seq(v);
    cache_seq_ = ~0ull;
    if (in_write_) write_seq_ = v;
  }
  return 0;
}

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
    if (int(cur_entry_.size()) == t.E() && t.node(hint_leaf_, kLeaf, &p) == 0 &&
        hint_idx_ < get16(p->d + kNodeCount) &&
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

int32_t DataFile::recno_of(const std::string& e) {
  return int32_t(get_be32(reinterpret_cast<const uint8_t*>(e.data() + e.size() - 4)));
}

int DataFile::step(int dir) {
  if (!open_) return kNotOpen;
  int64_t deadline = -1;  // set at the first conflict
  bool repaired = false;
  for (;;) {
    std::string e;
    std::vector<uint8_t> rec;
    uint32_t leaf = 0;
    int idx = 0;
    int rc = read_op([&]() -> int {
      bool found;
      int r = entry_from_position(dir, &e, &found, &leaf, &idx);
      if (r) return r;
      if (!found) return kEndOfFile;
      int32_t rn = recno_of(e);
      if ((r = held_check(rn))) return r;
      r = read_slot(rn, &rec);
      if (r == kRecordNotFound) r = kRebuildKeys;  // the key names a record that is gone
      return r;
    });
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
    if (rc) {
      drop_new_hold();
      return rc;
    }
    take_new_hold();
    cur_mode_ = dir > 0 ? 3 : 2;
    cur_entry_ = e;
    remember_position(leaf, idx);
    std::memcpy(buf_, rec.data(), rec.size());
    pointer_ = recno_of(e);
    stats_.records_read++;
    return 0;
  }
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
  int rc = read_op([&]() -> int {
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
  });
  rc ? fail(rc, err_detail_) : ok();
}

bool DataFile::eof() {
  bool found = false;
  int rc = read_op([&]() -> int {
    std::string e;
    return entry_from_position(+1, &e, &found);
  });
  return rc != 0 || !found;
}

bool DataFile::bof() {
  bool found = false;
  int rc = read_op([&]() -> int {
    std::string e;
    return entry_from_position(-1, &e, &found);
  });
  return rc != 0 || !found;
}

void DataFile::set(const Key& k) {
  if (!open_) return fail(kNotOpen);
  cur_key_ = k.index;
  if (excluded_all_blank(k.index)) {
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
  int rc = read_op([&]() -> int { return read_slot(recno, &rec); });
  if (rc) return fail(rc, err_detail_);
  cur_key_ = k.index;
  cur_mode_ = after ? 3 : 2;
  cur_entry_ = entry_of(k.index, rec.data(), recno);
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

// True when every component of the key is blank or zero in the buffer.
bool DataFile::excluded_all_blank(int key) const {
  KeyDef k = def_.keys[key];
  k.all_records = false;
  for (const auto& p : k.parts) {
    const uint8_t* f = buf_ + p.offset;
    switch (p.type) {
      case KeyPart::Text:
        for (int i = 0; i < p.width; ++i)
          if (f[i] != ' ' && f[i] != 0) return false;
        break;
      case KeyPart::Long:
        if (get32(f) != 0) return false;
        break;
      case KeyPart::Short:
        if (get16(f) != 0) return false;
        break;
      case KeyPart::Decimal:
        if (unpack_decimal(f, p.digits) != 0) return false;
        break;
    }
  }
  return true;
}

// ----- direct access ---------------------------------------------------------

int DataFile::read_with_holds(const std::function<int(int32_t*)>& locate, std::vector<uint8_t>* rec,
                              int32_t* recno) {
  int64_t deadline = -1;  // set at the first conflict
  for (;;) {
    int rc = read_op([&]() -> int {
      int r = locate(recno);
      if (r) return r;
      if ((r = held_check(*recno))) return r;
      return read_slot(*recno, rec);
    });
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

void DataFile::get(const Key& k) {
  if (!open_) return fail(kNotOpen);
  std::string target = entry_of(k.index, buf_, 0);
  const size_t kw = target.size() - 4;
  bool blank = !def_.keys[k.index].all_records && excluded(k.index, buf_);
  std::vector<uint8_t> rec;
  int32_t recno = 0;
  int rc = read_with_holds(
      [&](int32_t* rn) -> int {
        if (blank) return kRecordNotFound;
        Tree t(this, k.index);
        Tree::Pos pos;
        bool found;
        int r = t.seek_ge(target, false, &pos, &found);
        if (r) return r;
        if (!found) return kRecordNotFound;
        std::string e;
        if ((r = t.entry(pos, &e))) return r;
        if (std::memcmp(e.data(), target.data(), kw) != 0) return kRecordNotFound;
        *rn = recno_of(e);
        return 0;
      },
      &rec, &recno);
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
  int rc = read_with_holds([&](int32_t*) { return 0; }, &rec, &rn);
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
    n = int64_t(get64(h->d + kHxRoots + 16 * k.index + 8));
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
      if (recno_of(e) != self) return kDuplicateKey;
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
      if (removed) add_count(int(k), -1);
    }
    if (has) {
      int r = t.insert(ne);
      if (r) return r;
      add_count(int(k), +1);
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
    if (batch_) batch_slots_ = n + 1;
    if (n >= 0x7FFFFFFE) return kSystemError;
    recno = int32_t(n + 1);
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, 'L', buf_))) {
      dat_->truncate(size);  // the record is not there
      return r;
    }
    if ((r = change_keys(nullptr, buf_, recno))) return r;
    add_count(-1, +1);
    return 0;
  });
  if (rc) return fail(rc, err_detail_);
  pointer_ = recno;
  ok();
}

void DataFile::put() {
  if (!open_) return fail(kNotOpen);
  if (pointer_ <= 0) return fail(kRecordNotFound);
  int32_t recno = pointer_;
  int rc = write_op([&]() -> int {
    if (held_ != recno && shared_word(shared_, kHoldCountOff).load() != 0 &&
        dat_->locked_by_other(kLockHold + uint64_t(recno), 1))
      return kNotAvailable;
    std::vector<uint8_t> old;
    int r = read_slot(recno, &old);
    if (r) return r;
    if ((r = unique_check(buf_, recno))) return r;
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, 'L', buf_))) {
      write_slot(recno, 'L', old.data());  // put the old record back
      return r;
    }
    return change_keys(old.data(), buf_, recno);
  });
  if (rc) return fail(rc, err_detail_);
  if (held_ == recno) {
    release_lock(held_);
    held_ = 0;
  }
  ok();
}

void DataFile::del() {
  if (!open_) return fail(kNotOpen);
  if (pointer_ <= 0) return fail(kRecordNotFound);
  int32_t recno = pointer_;
  int rc = write_op([&]() -> int {
    if (held_ != recno && shared_word(shared_, kHoldCountOff).load() != 0 &&
        dat_->locked_by_other(kLockHold + uint64_t(recno), 1))
      return kNotAvailable;
    std::vector<uint8_t> old;
    int r = read_slot(recno, &old);
    if (r) return r;
    if ((r = begin_change())) return r;
    if ((r = write_slot(recno, 'D', old.data()))) {
      write_slot(recno, 'L', old.data());
      return r;
    }
    if ((r = change_keys(old.data(), nullptr, recno))) return r;
    add_count(-1, -1);
    return 0;
  });
  if (rc) return fail(rc, err_detail_);
  if (held_ == recno) {
    release_lock(held_);
    held_ = 0;
  }
  ok();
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
    dat_->unlock(kLockWrite, 1);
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
  if (rc == 0) {
    store_seq(write_seq_ + 2);
    cache_seq_ = write_seq_ + 2;
  } else {
    drop_cache();  // the counter stays odd: the keys are rebuilt
  }
  in_write_ = false;
  changing_ = false;
  dat_->unlock(kLockWrite, 1);
  rc ? fail(rc, err_detail_) : ok();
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

// ----- tools -----------------------------------------------------------------

void DataFile::scan(const std::function<void(int32_t, const uint8_t*)>& fn) {
  if (!open_) return fail(kNotOpen);
  int rc = read_op([&]() -> int { return scan_slots(fn, false); });
  rc ? fail(rc, err_detail_) : ok();
}

std::vector<std::string> DataFile::check() {
  std::vector<std::string> problems;
  if (!open_) {
    fail(kNotOpen);
    return problems;
  }
  int rc = read_op([&]() -> int {
    problems.clear();
    // The header's counts, copied: walking a tree may evict its page.
    uint8_t head[kPage];
    {
      Page* h;
      int r = index_page(0, &h);
      if (r) return r;
      std::memcpy(head, h->d, kPage);
    }
    const uint8_t* hd = head;
    int r = 0;
    for (size_t k = 0; k < def_.keys.size(); ++k) {
      std::vector<uint8_t> flat;
      std::vector<const uint8_t*> order;
      uint32_t live = 0;
      if ((r = collect_entries(int(k), &flat, &order, &live))) return r;
      if (k == 0 && live != get32(hd + kHxLive))
        problems.push_back("record count " + std::to_string(get32(hd + kHxLive)) + ", records found " +
                           std::to_string(live));
      const KeyDef& kd = def_.keys[k];
      Tree t(this, int(k));
      const int E = t.E();
      Tree::Pos pos;
      bool found;
      if ((r = t.first(&pos, &found))) return r;
      size_t i = 0, missing = 0, extra = 0;
      while (found) {
        std::string e;
        if ((r = t.entry(pos, &e))) return r;
        while (i < order.size() && std::memcmp(order[i], e.data(), E) < 0) ++i, ++missing;
        if (i < order.size() && std::memcmp(order[i], e.data(), E) == 0)
          ++i;
        else
          ++extra;
        if ((r = t.advance(&pos, &found))) return r;
      }
      missing += order.size() - i;
      if (missing || extra)
        problems.push_back(kd.name + ": " + std::to_string(missing) + " entries missing, " +
                           std::to_string(extra) + " entries that match no record");
      uint64_t count = get64(hd + kHxRoots + 16 * k + 8);
      if (count != order.size())
        problems.push_back(kd.name + ": entry count " + std::to_string(count) + ", records in the key " +
                           std::to_string(order.size()));
      if (kd.unique)
        for (size_t j = 1; j < order.size(); ++j)
          if (std::memcmp(order[j - 1], order[j], E - 4) == 0)
            problems.push_back(kd.name + ": two records share a unique key value");
    }
    return 0;
  });
  if (rc) {
    fail(rc, err_detail_);
    problems.push_back(err_text_);
  } else {
    ok();
  }
  return problems;
}

}  // namespace pay
