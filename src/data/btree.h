// The B+tree of one key over the key file's pages (node layout in
// record_format.h). Inserts split full nodes; erases leave nodes as they are.
// Every node read is checked to be a sound node of this key; anything else
// gives 46, so a damaged key file is rebuilt, never trusted. What the read
// checks, the changes keep: they assert it of every node they leave.
#pragma once

#include <cassert>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/page_cache.h"
#include "data/record_file.h"
#include "data/record_format.h"

namespace pay {

// Entries a node of a key with entries of E bytes holds at most.
inline int leaf_capacity(int E) { return int((format::kPage - format::kNodeBody) / uint32_t(E)); }
inline int inner_capacity(int E) { return int((format::kPage - format::kNodeBody - 4) / uint32_t(E + 4)); }

// The structure of one node page `self` of a key file of `page_count` pages,
// its key's entries E bytes wide: a leaf or an inner node, no more entries
// than it has room for, the entries of a leaf and the separators of an inner
// node in strictly ascending order, and links (children, neighbour leaves)
// that name other pages of the file. A page read from the file is checked
// once, when it comes into the cache; a write asserts it of the nodes it
// changed.
inline bool node_sound(const uint8_t* d, int E, uint32_t self, uint32_t page_count) {
  using namespace format;
  const int n = get16(d + kNodeCount);
  auto link_ok = [&](uint32_t pg) { return pg != self && pg < page_count; };
  if (d[kNodeKind] == kLeaf) {
    if (n > leaf_capacity(E)) return false;
    const uint8_t* e = d + kNodeBody;
    for (int i = 1; i < n; ++i)
      if (std::memcmp(e + size_t(i - 1) * E, e + size_t(i) * E, size_t(E)) >= 0) return false;
    const uint32_t next = get32(d + kNodeNext), prev = get32(d + kNodePrev);
    return (next == 0 || link_ok(next)) && (prev == 0 || link_ok(prev));
  }
  if (d[kNodeKind] != kInner || n > inner_capacity(E)) return false;
  const uint8_t* pairs = d + kNodeBody + 4;
  const size_t PE = size_t(E) + 4;
  if (get32(d + kNodeBody) == 0 || !link_ok(get32(d + kNodeBody))) return false;
  for (int i = 0; i < n; ++i) {
    const uint32_t child = get32(pairs + i * PE + E);
    if (child == 0 || !link_ok(child)) return false;
    if (i > 0 && std::memcmp(pairs + (i - 1) * PE, pairs + i * PE, size_t(E)) >= 0) return false;
  }
  return true;
}

class DataFile::Tree {
 public:
  struct Pos {
    uint32_t page = 0;
    int idx = 0;
  };

  Tree(DataFile* f, int key) : f_(f), key_(key), E_(f->def_.keys[key].encoded_width()) {
    leaf_cap_ = leaf_capacity(E_);
    inner_cap_ = inner_capacity(E_);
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
    if ((rc = node(leaf, format::kLeaf, &p))) return rc;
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
    if ((rc = node(leaf, format::kLeaf, &p))) return rc;
    int i = or_equal ? upper(p, t) : lower(p, t);
    pos->page = leaf;
    pos->idx = i - 1;
    return settle_backward(pos, found);
  }

  int first(Pos* pos, bool* found) { return seek_ge(std::string(E_, '\0'), false, pos, found); }
  int last(Pos* pos, bool* found) { return seek_lt(std::string(E_, '\xff'), true, pos, found); }

  int entry(const Pos& pos, std::string* out) {
    Page* p;
    int rc = node(pos.page, format::kLeaf, &p);
    if (rc) return rc;
    out->assign(reinterpret_cast<const char*>(p->d + format::kNodeBody + pos.idx * E_), E_);
    return 0;
  }

  int insert(const std::string& t) {
    uint32_t root = 0;
    if (int rc = f_->root_of(key_, &root)) return rc;
    if (root == 0) {
      Page* p;
      if (int rc = f_->new_index_page(&p)) return rc;
      p->d[format::kNodeKind] = format::kLeaf;
      p->d[format::kNodeKey] = uint8_t(key_);
      format::put16(p->d + format::kNodeCount, 1);
      std::memcpy(p->d + format::kNodeBody, t.data(), E_);
      return f_->set_root(key_, uint32_t(p->id));
    }
    std::vector<std::pair<uint32_t, int>> path;  // inner page, child slot taken
    uint32_t leaf;
    int rc = descend(t, &leaf, &path);
    if (rc) return rc;
    Page* p;
    if ((rc = node(leaf, format::kLeaf, &p))) return rc;
    int n = format::get16(p->d + format::kNodeCount);
    int i = lower(p, t);
    if (i < n && std::memcmp(p->d + format::kNodeBody + i * E_, t.data(), E_) == 0) return 0;
    f_->mark_dirty(p);
    if (n < leaf_cap_) {
      uint8_t* at = p->d + format::kNodeBody + i * E_;
      std::memmove(at + E_, at, size_t(n - i) * E_);
      std::memcpy(at, t.data(), E_);
      format::put16(p->d + format::kNodeCount, uint16_t(n + 1));
      assert(leaf_in_order(p));
      return 0;
    }
    // Split the leaf. Appending at the end leaves the old leaf full, so keys
    // added in ascending order fill their pages.
    Page* r;
    if ((rc = f_->new_index_page(&r))) return rc;
    r->d[format::kNodeKind] = format::kLeaf;
    r->d[format::kNodeKey] = uint8_t(key_);
    int keep = (i == n) ? n : n / 2;
    int moved = n - keep;
    std::memcpy(r->d + format::kNodeBody, p->d + format::kNodeBody + keep * E_, size_t(moved) * E_);
    format::put16(r->d + format::kNodeCount, uint16_t(moved));
    format::put16(p->d + format::kNodeCount, uint16_t(keep));
    uint32_t next = format::get32(p->d + format::kNodeNext);
    format::put32(r->d + format::kNodeNext, next);
    format::put32(r->d + format::kNodePrev, uint32_t(p->id));
    format::put32(p->d + format::kNodeNext, uint32_t(r->id));
    if (next) {
      Page* q;
      if ((rc = node(next, format::kLeaf, &q))) return rc;
      f_->mark_dirty(q);
      format::put32(q->d + format::kNodePrev, uint32_t(r->id));
    }
    Page* target = i <= keep && i != n ? p : r;
    int ti = target == p ? i : i - keep;
    int tn = format::get16(target->d + format::kNodeCount);
    uint8_t* at = target->d + format::kNodeBody + ti * E_;
    std::memmove(at + E_, at, size_t(tn - ti) * E_);
    std::memcpy(at, t.data(), E_);
    format::put16(target->d + format::kNodeCount, uint16_t(tn + 1));
    // Both halves hold entries, in order, every entry of the left one below
    // the first of the right one, which goes up as their separator.
    assert(format::get16(p->d + format::kNodeCount) >= 1 && format::get16(r->d + format::kNodeCount) >= 1);
    assert(leaf_in_order(p) && leaf_in_order(r));
    assert(std::memcmp(p->d + format::kNodeBody + (format::get16(p->d + format::kNodeCount) - 1) * E_,
                       r->d + format::kNodeBody, E_) < 0);
    std::string sep(reinterpret_cast<const char*>(r->d + format::kNodeBody), E_);
    return insert_up(path, sep, uint32_t(r->id), uint32_t(p->id));
  }

  // Removes entry t; *removed tells whether it was there.
  int erase(const std::string& t, bool* removed) {
    *removed = false;
    uint32_t leaf;
    int rc = descend(t, &leaf, nullptr);
    if (rc || leaf == 0) return rc;
    Page* p;
    if ((rc = node(leaf, format::kLeaf, &p))) return rc;
    int n = format::get16(p->d + format::kNodeCount);
    int i = lower(p, t);
    if (i >= n || std::memcmp(p->d + format::kNodeBody + i * E_, t.data(), E_) != 0) return 0;
    f_->mark_dirty(p);
    uint8_t* at = p->d + format::kNodeBody + i * E_;
    std::memmove(at, at + E_, size_t(n - i - 1) * E_);
    format::put16(p->d + format::kNodeCount, uint16_t(n - 1));
    assert(leaf_in_order(p));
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
    int cap = d[format::kNodeKind] == format::kLeaf ? leaf_cap_ : inner_cap_;
    if ((kind && d[format::kNodeKind] != kind) ||
        (d[format::kNodeKind] != format::kLeaf && d[format::kNodeKind] != format::kInner) ||
        d[format::kNodeKey] != key_ || format::get16(d + format::kNodeCount) > cap)
      return kRebuildKeys;
    return 0;
  }

 private:
  int lower(Page* p, const std::string& t) {
    int lo = 0, hi = format::get16(p->d + format::kNodeCount);
    while (lo < hi) {
      int m = (lo + hi) / 2;
      if (std::memcmp(p->d + format::kNodeBody + m * E_, t.data(), E_) < 0)
        lo = m + 1;
      else
        hi = m;
    }
    return lo;
  }
  int upper(Page* p, const std::string& t) {
    int lo = 0, hi = format::get16(p->d + format::kNodeCount);
    while (lo < hi) {
      int m = (lo + hi) / 2;
      if (std::memcmp(p->d + format::kNodeBody + m * E_, t.data(), E_) <= 0)
        lo = m + 1;
      else
        hi = m;
    }
    return lo;
  }
  uint8_t* sep_at(Page* p, int i) { return p->d + format::kNodeBody + 4 + i * (E_ + 4); }
  // For the asserts of the changes: the node's entries (separators) in
  // strictly ascending order and within its room.
  bool leaf_in_order(Page* p) {
    return p->d[format::kNodeKind] == format::kLeaf && node_sound(p->d, E_, uint32_t(p->id), ~0u);
  }
  bool inner_in_order(Page* p) {
    return p->d[format::kNodeKind] == format::kInner && node_sound(p->d, E_, uint32_t(p->id), ~0u);
  }
  uint32_t child_at(Page* p, int i) {  // i = 0 first child, i >= 1 the child after separator i-1
    return i == 0 ? format::get32(p->d + format::kNodeBody) : format::get32(sep_at(p, i - 1) + E_);
  }

  int descend(const std::string& t, uint32_t* leaf, std::vector<std::pair<uint32_t, int>>* path) {
    uint32_t pg = 0;
    *leaf = 0;
    if (int rc = f_->root_of(key_, &pg)) return rc;
    if (pg == 0) return 0;
    for (int depth = 0; depth < 32; ++depth) {
      Page* p;
      int rc = node(pg, 0, &p);
      if (rc) return rc;
      if (p->d[format::kNodeKind] == format::kLeaf) {
        *leaf = pg;
        return 0;
      }
      int n = format::get16(p->d + format::kNodeCount);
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
      int rc = node(pg, format::kInner, &p);
      if (rc) return rc;
      f_->mark_dirty(p);
      int n = format::get16(p->d + format::kNodeCount);
      const int PE = E_ + 4;
      if (n < inner_cap_) {
        uint8_t* at = sep_at(p, slot);
        std::memmove(at + PE, at, size_t(n - slot) * PE);
        std::memcpy(at, sep.data(), E_);
        format::put32(at + E_, right);
        format::put16(p->d + format::kNodeCount, uint16_t(n + 1));
        assert(inner_in_order(p));
        return 0;
      }
      // Split the inner node: gather its pairs with the new one and push the
      // middle separator up.
      std::vector<uint8_t> pairs(size_t(n + 1) * PE);
      std::memcpy(pairs.data(), sep_at(p, 0), size_t(slot) * PE);
      std::memcpy(pairs.data() + size_t(slot) * PE, sep.data(), E_);
      format::put32(pairs.data() + size_t(slot) * PE + E_, right);
      std::memcpy(pairs.data() + size_t(slot + 1) * PE, sep_at(p, slot), size_t(n - slot) * PE);
      int total = n + 1;
      int mid = total / 2;
      Page* r;
      if ((rc = f_->new_index_page(&r))) return rc;
      r->d[format::kNodeKind] = format::kInner;
      r->d[format::kNodeKey] = uint8_t(key_);
      std::memcpy(sep_at(p, 0), pairs.data(), size_t(mid) * PE);
      format::put16(p->d + format::kNodeCount, uint16_t(mid));
      const uint8_t* up = pairs.data() + size_t(mid) * PE;
      format::put32(r->d + format::kNodeBody, format::get32(up + E_));
      int rn = total - mid - 1;
      std::memcpy(sep_at(r, 0), up + PE, size_t(rn) * PE);
      format::put16(r->d + format::kNodeCount, uint16_t(rn));
      // The separator going up lies between the two halves, each in order.
      assert(mid >= 1 && inner_in_order(p) && inner_in_order(r));
      assert(std::memcmp(sep_at(p, mid - 1), up, E_) < 0 && (rn == 0 || std::memcmp(up, sep_at(r, 0), E_) < 0));
      sep.assign(reinterpret_cast<const char*>(up), E_);
      right = uint32_t(r->id);
      left = pg;
    }
    // New root.
    Page* root;
    if (int rc = f_->new_index_page(&root)) return rc;
    root->d[format::kNodeKind] = format::kInner;
    root->d[format::kNodeKey] = uint8_t(key_);
    format::put32(root->d + format::kNodeBody, left);
    std::memcpy(sep_at(root, 0), sep.data(), E_);
    format::put32(sep_at(root, 0) + E_, right);
    format::put16(root->d + format::kNodeCount, 1);
    return f_->set_root(key_, uint32_t(root->id));
  }

  int settle_forward(Pos* pos, bool* found) {
    for (int guard = 0; guard < 1 << 20; ++guard) {
      Page* p;
      int rc = node(pos->page, format::kLeaf, &p);
      if (rc) return rc;
      if (pos->idx < format::get16(p->d + format::kNodeCount)) {
        *found = true;
        return 0;
      }
      uint32_t nx = format::get32(p->d + format::kNodeNext);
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
      int rc = node(pos->page, format::kLeaf, &p);
      if (rc) return rc;
      if (pos->idx >= 0) {
        if (pos->idx >= format::get16(p->d + format::kNodeCount)) return kRebuildKeys;
        *found = true;
        return 0;
      }
      uint32_t pv = format::get32(p->d + format::kNodePrev);
      if (pv == 0) {
        *found = false;
        return 0;
      }
      if (pv == pos->page) return kRebuildKeys;
      Page* q;
      if ((rc = node(pv, format::kLeaf, &q))) return rc;
      pos->page = pv;
      pos->idx = format::get16(q->d + format::kNodeCount) - 1;
    }
    return kRebuildKeys;
  }

  DataFile* f_;
  int key_;
  int E_;
  int leaf_cap_ = 0, inner_cap_ = 0;
};

}  // namespace pay
