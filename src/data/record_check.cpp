// The tools' view: every record in slot order, and the keys checked against the records.
#include "data/record_file.h"

#include <algorithm>
#include <cstring>

#include "data/btree.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

// ----- tools -----------------------------------------------------------------

void DataFile::scan(const std::function<void(int32_t, const uint8_t*)>& fn) {
  if (!open_) return fail(kNotOpen);
  // Every readable record; the damaged ones are named at the end.
  std::vector<int32_t> damaged;
  int rc = read_op([&]() -> int {
    damaged.clear();
    return scan_slots(fn, false, &damaged);
  });
  if (rc == 0 && !damaged.empty()) return fail(kInvalidFile, damaged_list(damaged));
  rc ? fail(rc, err_detail_) : ok();
}

std::vector<int32_t> DataFile::find_damaged() {
  std::vector<int32_t> damaged;
  if (!open_) {
    fail(kNotOpen);
    return damaged;
  }
  int rc = read_op([&]() -> int {
    damaged.clear();
    int r = scan_slots([](int32_t, const uint8_t*) {}, false, &damaged);
    uint32_t n = 0, slots = 0, left_out = 0;
    if (r == 0) r = slot_count(&n);
    if (r == 0) r = slots_expected(&slots, &left_out);
    if (r) return r;
    for (uint32_t rn = std::max(n, uint32_t(damaged.empty() ? 0 : damaged.back())) + 1; rn <= slots; ++rn)
      damaged.push_back(int32_t(rn));  // beyond the end of a file cut short
    return 0;
  });
  rc ? fail(rc, err_detail_) : ok();
  return damaged;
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
      std::vector<int32_t> damaged;
      if ((r = collect_entries(int(k), &flat, &order, &live, &damaged))) return r;
      if (k == 0 && !damaged.empty()) problems.push_back(damaged_list(damaged) + " (paydata salvage copies the rest)");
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
        problems.push_back(kd.name + ": " + std::to_string(missing) + " entries missing, " + std::to_string(extra) +
                           " entries that match no record");
      uint64_t count = get64(hd + hx_count(int(k)));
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
