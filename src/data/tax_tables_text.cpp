#include "data/tax_tables_text.h"

#include <cstdio>
#include <limits>
#include <map>
#include <optional>

#include "data/range_cursor.h"

namespace pay {

namespace {

struct BracketLine {
  std::string status;
  int64_t low = 0, up = 0, rate = 0;  // rate in thousandths of a percent
};

struct TableLine {
  std::string status, step2;
  int64_t over = 0, not_over = 0, tentative = 0, percent = 0;  // cents, thousandths
};

// One tax name with everything the text holds for it.
struct TaxSet {
  std::string tax;
  int64_t exempt = 0, std_single = 0, std_married = 0;  // cents
  bool has_method = false;
  std::string method;
  int64_t line1g_joint = 0, line1g_other = 0;
  std::vector<BracketLine> brackets;
  std::vector<TableLine> rows;
};

constexpr int64_t kMaxLimit = 2000000000;

std::string fixed(int64_t scaled, int decimals) {
  std::string digits = std::to_string(scaled < 0 ? -scaled : scaled);
  const size_t d = size_t(decimals);
  if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
  std::string out = scaled < 0 ? "-" : "";
  out.append(digits, 0, digits.size() - d);
  if (d) out.append(".").append(digits, digits.size() - d, d);
  return out;
}

// A number of at most `decimals` decimals and at most `max` (scaled), not
// negative: its scaled value, or nothing.
std::optional<int64_t> number(std::string_view t, int decimals, int64_t max) {
  if (t.empty()) return std::nullopt;
  int64_t v = 0;
  int after = -1;
  for (char c : t) {
    if (c == '.') {
      if (after >= 0 || decimals == 0) return std::nullopt;
      after = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (after >= 0 && ++after > decimals) return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > max * 10) return std::nullopt;  // far beyond: stop before overflowing
  }
  if (after == 0) return std::nullopt;  // "12."
  for (int i = after < 0 ? 0 : after; i < decimals; ++i) v *= 10;
  if (v > max) return std::nullopt;
  return v;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The file's error, its short name in front ("TAX: ...").
Status failed(const DataFile& f) { return Status::Error(f.error(), f.def().prefix + ": " + f.error_text()); }

bool same(std::string_view a, std::string_view b) { return upper(rtrim(a)) == upper(rtrim(b)); }

// Reads the text into tax sets, checking everything: OK, or kTextRefused
// with "line N: reason".
Status parse(std::string_view text, std::vector<TaxSet>* sets) {
  std::map<std::string, size_t> index;
  int n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++n;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    auto refuse = [n](const std::string& reason) {
      return Status::Error(kTextRefused, "line " + std::to_string(n) + ": " + reason);
    };
    const std::string kind(w[0]);
    const size_t want = kind == "name" ? 5 : kind == "method" ? 5 : kind == "bracket" ? 6 : kind == "table" ? 8 : 0;
    if (want == 0) return refuse("unknown kind \"" + kind + "\" (name, method, bracket or table)");
    if (w.size() != want)
      return refuse(kind + " takes " + std::to_string(want - 1) + " fields, not " + std::to_string(w.size() - 1));
    const std::string tax(w[1]);
    if (tax.size() > 3 || upper(tax) != tax) return refuse("bad tax name \"" + tax + "\"");
    auto amount = [&](size_t i, int64_t max, int64_t* out) {
      auto v = number(w[i], 2, max);
      if (v) *out = *v;
      return v.has_value();
    };
    auto bad_number = [&](size_t i) { return refuse("bad number \"" + std::string(w[i]) + "\""); };
    if (kind == "name") {
      if (index.count(tax)) return refuse("tax name " + tax + " named twice");
      TaxSet t;
      t.tax = tax;
      for (size_t i = 2; i <= 4; ++i)
        if (!amount(i, 9999999, i == 2 ? &t.exempt : i == 3 ? &t.std_single : &t.std_married)) return bad_number(i);
      index[tax] = sets->size();
      sets->push_back(t);
      continue;
    }
    auto it = index.find(tax);
    if (it == index.end()) return refuse("unknown tax name " + tax + " (no name line before)");
    TaxSet& t = (*sets)[it->second];
    if (kind == "method") {
      if (t.has_method) return refuse("second method for " + tax);
      if (w[2] != "A" && w[2] != "P") return refuse("unknown method \"" + std::string(w[2]) + "\" (A or P)");
      t.has_method = true;
      t.method = std::string(w[2]);
      if (!amount(3, 999999999, &t.line1g_joint)) return bad_number(3);
      if (!amount(4, 999999999, &t.line1g_other)) return bad_number(4);
      continue;
    }
    // The rate or percent: 3 decimals, over 100 refused.
    auto rate = [&](size_t i, int64_t max, int64_t* out) -> Status {
      auto v = number(w[i], 3, std::numeric_limits<int64_t>::max() / 100);
      if (!v) return bad_number(i);
      if (*v > 100000) return refuse("rate " + std::string(w[i]) + " is over 100");
      if (*v > max) return refuse("rate " + std::string(w[i]) + " does not fit (" + fixed(max, 3) + " at most)");
      *out = *v;
      return Status();
    };
    auto limit = [&](size_t i, int64_t* out) {
      auto v = number(w[i], 0, kMaxLimit);
      if (v) *out = *v;
      return v.has_value();
    };
    // In order and without overlap after the one before of the same table.
    auto follows = [&](int64_t low, int64_t up, bool has_before, int64_t before_low, int64_t before_up) -> Status {
      if (up != 0 && up <= low)
        return refuse("upper limit " + std::to_string(up) + " is not above " + std::to_string(low));
      if (!has_before) return Status();
      if (low <= before_low)
        return refuse("out of order: " + std::to_string(low) + " after " + std::to_string(before_low));
      if (before_up == 0) return refuse("overlaps the line before, which has no top");
      if (low < before_up) return refuse("overlaps the line before (up to " + std::to_string(before_up) + ")");
      return Status();
    };
    if (kind == "bracket") {
      BracketLine b;
      b.status = std::string(w[2]);
      if (b.status != "S" && b.status != "M") return refuse("unknown status \"" + b.status + "\" (S or M)");
      if (!limit(3, &b.low)) return bad_number(3);
      if (!limit(4, &b.up)) return bad_number(4);
      if (Status r = rate(5, 99999, &b.rate); !r.ok()) return r;
      const BracketLine* before = nullptr;
      for (const BracketLine& o : t.brackets)
        if (o.status == b.status) before = &o;
      if (Status r = follows(b.low, b.up, before, before ? before->low : 0, before ? before->up : 0); !r.ok()) return r;
      t.brackets.push_back(b);
      continue;
    }
    TableLine r;
    r.status = std::string(w[2]);
    r.step2 = std::string(w[3]);
    if (r.status != "S" && r.status != "M" && r.status != "H")
      return refuse("unknown status \"" + r.status + "\" (S, M or H)");
    if (r.step2 != "N" && r.step2 != "Y") return refuse("unknown table \"" + r.step2 + "\" (N or Y)");
    if (!limit(4, &r.over)) return bad_number(4);
    if (!limit(5, &r.not_over)) return bad_number(5);
    if (!amount(6, 999999999, &r.tentative)) return bad_number(6);
    if (Status e = rate(7, 100000, &r.percent); !e.ok()) return e;
    const TableLine* before = nullptr;
    for (const TableLine& o : t.rows)
      if (o.status == r.status && o.step2 == r.step2) before = &o;
    if (Status e = follows(r.over, r.not_over, before, before ? before->over : 0, before ? before->not_over : 0);
        !e.ok())
      return e;
    t.rows.push_back(r);
  }
  return Status();
}

// Reads the records of one range of `f` from the buffer's key value on,
// while `mine` says the record belongs; a read that fails stops it with its
// error, never taken for the range's end.
template <typename F, typename Mine, typename Each>
Status read_range(F& f, const Key& key, Mine mine, Each each) {
  RangeCursor c(f, key, mine);
  while (c.next()) each();
  if (!c.status().ok()) return failed(f);
  return Status();
}

// Whether every record a replace of `tax` changes can be read now (none
// held at another station, none damaged): checked for every tax name of the
// text before any is changed, so that a record met half way does not leave
// a tax name with part of its tables.
Status readable(TaxTableFiles f, const std::string& tax) {
  // The tax name record is not read here: the tax computation holds it a
  // moment at a time, and the replace waits for it.
  const auto low = std::numeric_limits<int32_t>::min();
  f.TXM.clear();
  f.TXM.TAXTYPE = tax;
  f.TXM.get(f.TXM.KEY);
  if (f.TXM.error() && f.TXM.error() != kRecordNotFound) return failed(f.TXM);
  f.TAX.clear();
  f.TAX.TAXTYPE = tax;
  f.TAX.LOWLIMIT = low;
  if (Status st = read_range(
          f.TAX, f.TAX.KEY, [&] { return same(f.TAX.TAXTYPE.view(), tax); }, [] {});
      !st.ok())
    return st;
  f.TPC.clear();
  f.TPC.TAXTYPE = tax;
  f.TPC.OVER = low;
  return read_range(
      f.TPC, f.TPC.KEY, [&] { return same(f.TPC.TAXTYPE.view(), tax); }, [] {});
}

// Deletes every record of the tax name from a file keyed on it first, each
// read under a hold; a record that cannot be read stops it with its error.
template <typename F, typename Fill>
Status delete_all(F& f, Key key, std::string_view tax, Fill fill_key) {
  for (;;) {
    f.clear();
    fill_key();
    RangeCursor c(f, key, [&] { return same(f.TAXTYPE.view(), tax); });
    f.hold();
    if (!c.next()) {
      if (!c.status().ok()) return failed(f);
      f.release();  // the hold of a record past the range
      return Status();
    }
    f.del();
    if (f.error()) return failed(f);
  }
}

Status replace(TaxTableFiles f, const TaxSet& t) {
  // The tax name record, held from here to its rewrite at the end. A
  // station calculating holds it a moment while it reads the tables.
  auto hold_name = [&] {
    for (int tries = 1;; ++tries) {
      f.TXP.clear();
      f.TXP.TAXTYPE = t.tax;
      f.TXP.hold();
      f.TXP.get(f.TXP.TXPKEY);
      const bool held = f.TXP.error() == kNotAvailable || f.TXP.error() == kAlreadyHeld;
      if (!held || tries == 20) return;
    }
  };
  hold_name();
  if (f.TXP.error() == kRecordNotFound) {
    f.TXP.clear();
    f.TXP.TAXTYPE = t.tax;
    f.TXP.add();
    if (f.TXP.error()) return failed(f.TXP);
    hold_name();
  }
  if (f.TXP.error()) return failed(f.TXP);
  const TxpRec held = f.TXP.rec();
  auto done = [&](Status st) {
    if (!st.ok()) f.TXP.release();
    return st;
  };
  const auto low = std::numeric_limits<int32_t>::min();
  if (Status st = delete_all(f.TAX, f.TAX.KEY, t.tax,
                             [&] {
                               f.TAX.TAXTYPE = t.tax;
                               f.TAX.LOWLIMIT = low;
                             });
      !st.ok())
    return done(st);
  if (Status st = delete_all(f.TPC, f.TPC.KEY, t.tax,
                             [&] {
                               f.TPC.TAXTYPE = t.tax;
                               f.TPC.OVER = low;
                             });
      !st.ok())
    return done(st);
  if (Status st = delete_all(f.TXM, f.TXM.KEY, t.tax, [&] { f.TXM.TAXTYPE = t.tax; }); !st.ok()) return done(st);
  for (const BracketLine& b : t.brackets) {
    f.TAX.clear();
    f.TAX.TAXTYPE = t.tax;
    f.TAX.FSTATUS = b.status;
    f.TAX.LOWLIMIT = int32_t(b.low);
    f.TAX.UPRLIMIT = int32_t(b.up);
    f.TAX.TAXRATE.set_scaled(b.rate);
    f.TAX.add();
    if (f.TAX.error()) return done(failed(f.TAX));
  }
  for (const TableLine& r : t.rows) {
    f.TPC.clear();
    f.TPC.TAXTYPE = t.tax;
    f.TPC.FSTATUS = r.status;
    f.TPC.STEP2 = r.step2;
    f.TPC.OVER = int32_t(r.over);
    f.TPC.NOTOVER = int32_t(r.not_over);
    f.TPC.TENTATIVE.set_scaled(r.tentative);
    f.TPC.PERCENT.set_scaled(r.percent);
    f.TPC.add();
    if (f.TPC.error()) return done(failed(f.TPC));
  }
  if (t.has_method) {
    f.TXM.clear();
    f.TXM.TAXTYPE = t.tax;
    f.TXM.METHOD = t.method;
    f.TXM.LINE1GM.set_scaled(t.line1g_joint);
    f.TXM.LINE1GO.set_scaled(t.line1g_other);
    f.TXM.add();
    if (f.TXM.error()) return done(failed(f.TXM));
  }
  f.TXP.rec() = held;
  f.TXP.AMTEXEMP.set_scaled(t.exempt);
  f.TXP.STDDEDS.set_scaled(t.std_single);
  f.TXP.STDDEDM.set_scaled(t.std_married);
  f.TXP.put();  // gives up the hold
  if (f.TXP.error()) return done(failed(f.TXP));
  return Status();
}

}  // namespace

Status export_tax_tables(TaxTableFiles f, std::string* out) {
  std::string o =
      "# Tax tables of the payroll, written by paydata tables export.\n"
      "#   name    TAX EXEMPT STD-SINGLE STD-MARRIED\n"
      "#   method  TAX A|P LINE1G-JOINTLY LINE1G-OTHERS\n"
      "#   bracket TAX S|M LOW UP RATE\n"
      "#   table   TAX S|M|H N|Y OVER NOT-OVER TENTATIVE PERCENT\n"
      "# An upper limit or NOT-OVER of 0 has no top. A: allowances; P: annual\n"
      "# percentage (Forms W-4 from 2020 on); table N standard, Y Step 2 box.\n";
  std::vector<TxpRec> names;
  f.TXP.clear();
  if (Status st = read_range(
          f.TXP, f.TXP.TXPKEY, [] { return true; }, [&] { names.push_back(f.TXP.rec()); });
      !st.ok())
    return st;
  const auto low = std::numeric_limits<int32_t>::min();
  for (const TxpRec& n : names) {
    const std::string tax = upper(n.TAXTYPE.trimmed());
    o += "\nname " + tax + " " + fixed(n.AMTEXEMP.scaled(), 2) + " " + fixed(n.STDDEDS.scaled(), 2) + " " +
         fixed(n.STDDEDM.scaled(), 2) + "\n";
    f.TXM.clear();
    f.TXM.TAXTYPE = tax;
    f.TXM.get(f.TXM.KEY);
    if (f.TXM.error() == 0)
      o += "method " + tax + " " + upper(f.TXM.METHOD.trimmed()) + " " + fixed(f.TXM.LINE1GM.scaled(), 2) + " " +
           fixed(f.TXM.LINE1GO.scaled(), 2) + "\n";
    else if (f.TXM.error() != kRecordNotFound)
      return failed(f.TXM);
    f.TAX.clear();
    f.TAX.TAXTYPE = tax;
    f.TAX.LOWLIMIT = low;
    Status st = read_range(
        f.TAX, f.TAX.KEY, [&] { return same(f.TAX.TAXTYPE.view(), tax); },
        [&] {
          o += "bracket " + tax + " " + upper(f.TAX.FSTATUS.trimmed()) + " " + std::to_string(f.TAX.LOWLIMIT.value()) +
               " " + std::to_string(f.TAX.UPRLIMIT.value()) + " " + fixed(f.TAX.TAXRATE.scaled(), 3) + "\n";
        });
    if (!st.ok()) return st;
    f.TPC.clear();
    f.TPC.TAXTYPE = tax;
    f.TPC.OVER = low;
    st = read_range(
        f.TPC, f.TPC.KEY, [&] { return same(f.TPC.TAXTYPE.view(), tax); },
        [&] {
          o += "table " + tax + " " + upper(f.TPC.FSTATUS.trimmed()) + " " + upper(f.TPC.STEP2.trimmed()) + " " +
               std::to_string(f.TPC.OVER.value()) + " " + std::to_string(f.TPC.NOTOVER.value()) + " " +
               fixed(f.TPC.TENTATIVE.scaled(), 2) + " " + fixed(f.TPC.PERCENT.scaled(), 3) + "\n";
        });
    if (!st.ok()) return st;
  }
  *out = std::move(o);
  return Status();
}

Status import_tax_tables(TaxTableFiles f, std::string_view text, std::vector<std::string>* replaced) {
  std::vector<TaxSet> sets;
  if (Status refused = parse(text, &sets); !refused.ok()) return refused;
  replaced->clear();
  for (const TaxSet& t : sets)
    if (Status st = readable(f, t.tax); !st.ok()) return st;
  for (const TaxSet& t : sets) {
    if (Status st = replace(f, t); !st.ok()) return st;
    replaced->push_back(t.tax);
  }
  return Status();
}

}  // namespace pay
