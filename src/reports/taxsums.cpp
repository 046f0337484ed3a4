#include "reports/taxsums.h"

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "data/dates.h"

namespace pay {

namespace {

constexpr int32_t kNoDate = 0;

int32_t year_of(int32_t date) { return date / 10000; }
int month_of(int32_t date) { return (date / 100) % 100; }

// The full year of a two-digit report year; 0 for a blank one.
int full_report_year(std::string_view yy) {
  if (yy.size() != 2 || yy[0] < '0' || yy[0] > '9' || yy[1] < '0' || yy[1] > '9') return 0;
  return full_year((yy[0] - '0') * 10 + (yy[1] - '0'));
}

std::string code_of(std::string_view cd) { return upper(rtrim(cd)); }

SumStatus status_of(const DataFile& f) { return {f.error(), f.error_text()}; }

// After next(): true while a record was read; false at the end. A failed
// read leaves its status in `st`.
bool read_ok(const DataFile& f, SumStatus& st) {
  if (f.error() == 0) return true;
  if (f.error() != kEndOfFile) st = status_of(f);
  return false;
}

// The month of a date text from its first two characters ("10", " 7"); 0
// when they are no month.
int text_month(std::string_view dt) {
  if (dt.size() < 2 || dt[1] < '0' || dt[1] > '9') return 0;
  int m = dt[1] - '0';
  if (dt[0] >= '0' && dt[0] <= '9') {
    m += 10 * (dt[0] - '0');
  } else if (dt[0] != ' ') {
    return 0;
  }
  return m;
}

// Visits the records of `key`, whose first component is the date field `dt`,
// dated from `from` (kNoDate: no lower bound) to `to`, both as dates.
// A key orders dates as mm/dd/yy text: months in calendar order, each month
// of every year in one stretch. A range shorter than a year reads the
// stretch of its months (two when it runs across a year end) and skips the
// other years met there; a longer one reads the key once from the start.
template <typename F>
SumStatus scan_dated(DataFile& f, const Key& key, Text<8>& dt, int32_t from, int32_t to, F&& fn) {
  SumStatus st;
  if (from != kNoDate && to < from) return st;
  std::vector<std::pair<int, int>> stretches;  // first and last month
  int months_apart = from == kNoDate ? 12
                                     : (year_of(to) - year_of(from)) * 12 + month_of(to) - month_of(from);
  if (months_apart >= 12) {
    stretches.push_back({0, 99});
  } else if (month_of(from) <= month_of(to) && year_of(from) == year_of(to)) {
    stretches.push_back({month_of(from), month_of(to)});
  } else {
    stretches.push_back({month_of(from), 12});
    stretches.push_back({1, month_of(to)});
  }
  for (auto [first, last] : stretches) {
    f.clear();
    if (first == 0) {
      f.set_start(key);
    } else {
      dt = format_date(2000, first, 1).substr(0, 3);
      f.set(key);
    }
    for (f.next(); read_ok(f, st); f.next()) {
      int m = text_month(dt.view());
      if (first != 0 && (m < first || m > last)) break;
      auto d = date_number(dt.view());
      if (!d || *d > to || (from != kNoDate && *d < from)) continue;
      fn(*d);
    }
    if (!st.ok()) return st;
  }
  return st;
}

// What the reports need of an employee card, read once per employee.
struct CardInfo {
  bool found = false;
  std::string kind;  // "E", "C" or blank (also for a missing card)
  std::string ssno, nm;
};

class Cards {
 public:
  explicit Cards(Session& s) : s_(s) {}
  // The card of an employee code; a missing card has a blank kind.
  const CardInfo* of(std::string_view cd, SumStatus& st) {
    std::string key = code_of(cd);
    auto it = cache_.find(key);
    if (it != cache_.end()) return &it->second;
    CardInfo c;
    s_.MST.clear();
    s_.MST.CD = cd;
    s_.MST.get(s_.MST.KEY);
    if (s_.MST.error() == 0) {
      c.found = true;
      c.kind = s_.MST.EMPCONT.trimmed();
      c.ssno = s_.MST.SSNO.str();
      c.nm = s_.MST.NM.str();
    } else if (s_.MST.error() != kRecordNotFound) {
      st = status_of(s_.MST);
      return nullptr;
    }
    return &cache_.emplace(key, std::move(c)).first->second;
  }

 private:
  Session& s_;
  std::unordered_map<std::string, CardInfo> cache_;
};

// The quarter's date range as numbers.
std::pair<int32_t, int32_t> range_of(const Quarter& q) {
  int y = full_report_year(q.year);
  if (y == 0) return {1, 0};  // no year: an empty range
  return {y * 10000 + q.m1 * 100 + 1, y * 10000 + q.m3 * 100 + 31};
}

// Sum of the lines of one name over a person's checks of the given dates, by
// (code, name, date).
SumStatus sum_lines(Session& s, std::string_view cd, std::string_view name, const std::set<std::string>& dates,
                    Cents* sum) {
  SumStatus st;
  if (dates.empty()) return st;
  const std::string code = code_of(cd);
  const std::string nm = upper(name);
  s.TAD.clear();
  s.TAD.CD = cd;
  s.TAD.ADJNM = name;
  s.TAD.set(s.TAD.TADKEY3);
  for (s.TAD.next(); read_ok(s.TAD, st); s.TAD.next()) {
    if (code_of(s.TAD.CD.view()) != code || upper(rtrim(s.TAD.ADJNM.view())) != nm) break;
    if (dates.count(s.TAD.DT.str())) *sum += s.TAD.ADJAMT.scaled();
  }
  return st;
}

}  // namespace

std::string report_year(Session& s) {
  if (s.TRN.records() <= 0) return "  ";
  // Record numbers are never reused; the first live one is the first stored.
  // A deleted slot stays deleted, so a few may come first; the bound only
  // guards against a file whose count is wrong.
  const int64_t bound = s.TRN.records() * 8 + 4096;
  for (int64_t n = 1; n <= bound; ++n) {
    s.TRN.get(static_cast<int32_t>(n));
    if (s.TRN.error() == 0) return s.TRN.DT.str().substr(6, 2);
    if (s.TRN.error() != kRecordNotFound && s.TRN.error() != kNotAvailable) break;
  }
  return "  ";
}

Quarter quarter_of(int q, std::string_view year) {
  Quarter r;
  r.q = q;
  r.year = std::string(year.substr(0, 2));
  r.year.resize(2, ' ');
  r.m1 = 3 * q - 2;
  r.m2 = 3 * q - 1;
  r.m3 = 3 * q;
  if (q == 4) {
    r.start = "10/01/" + r.year;
    r.end = "12/31/" + r.year;
  } else {
    r.start = " " + std::to_string(r.m1) + "/01/" + r.year;
    r.end = " " + std::to_string(r.m3) + (q == 1 ? "/31/" : "/30/") + r.year;
  }
  return r;
}

double to_cents(double v) { return round_to(v, 2); }

// --- 941 -----------------------------------------------------------------

Sums941 sums_941(Session& s, const Quarter& q) {
  Sums941 r;
  Cards cards(s);
  std::set<std::string> counted;
  auto [from, to] = range_of(q);
  SumStatus inner;
  r.status = scan_dated(s.TRN, s.TRN.KEY, s.TRN.DT, from, to, [&](int32_t date) {
    if (!inner.ok()) return;
    const TrnRec check = s.TRN.rec();
    const CardInfo* card = cards.of(check.CD.view(), inner);
    if (!card || card->kind != "E") return;
    counted.insert(code_of(check.CD.view()));
    auto& m = r.month[month_of(date) - q.m1];
    m.gross += check.GROSS.scaled();
    m.fica_exempt += check.FICAEXEMPT.scaled();
    m.medi_exempt += check.MEDIEXEMPT.scaled();
    // The check's federal income tax: its lines named "FED".
    const std::string code = code_of(check.CD.view());
    s.TAD.clear();
    s.TAD.CD = check.CD;
    s.TAD.ADJNM = "FED";
    s.TAD.DT = check.DT;
    s.TAD.get(s.TAD.TADKEY3);
    if (s.TAD.error() == kRecordNotFound) return;
    if (s.TAD.error()) {
      inner = status_of(s.TAD);
      return;
    }
    for (;;) {
      m.fed += s.TAD.ADJAMT.scaled();
      s.TAD.next();
      if (!read_ok(s.TAD, inner)) return;
      if (code_of(s.TAD.CD.view()) != code || upper(rtrim(s.TAD.ADJNM.view())) != "FED" ||
          s.TAD.DT != check.DT.view())
        return;
    }
  });
  if (r.status.ok()) r.status = inner;
  r.employees = static_cast<int>(counted.size());
  return r;
}

Figures941 figures_941(const Sums941& sums, const PrmRec& prm) {
  Figures941 f;
  f.employees = sums.employees;
  f.rate_ss = round_to(prm.FICARATE.value() * 2 / 100, 4);
  f.rate_med = round_to(prm.MEDICRATE.value() * 2 / 100, 4);
  Cents g = 0, fed = 0, e1 = 0, e2 = 0;
  Cents months = 0;
  for (int k = 0; k < 3; ++k) {
    const auto& m = sums.month[k];
    g += m.gross;
    fed += m.fed;
    e1 += m.fica_exempt;
    e2 += m.medi_exempt;
    f.month[k] = to_cents(to_cents(dollars(m.gross - m.fica_exempt) * f.rate_ss) + dollars(m.fed) +
                          to_cents(dollars(m.gross - m.medi_exempt) * f.rate_med));
  }
  f.line2 = dollars(g);
  f.line3 = dollars(fed);
  f.line5 = f.line3;
  f.w1 = dollars(g - e1);
  f.t1 = to_cents(f.w1 * f.rate_ss);
  f.w2 = dollars(g - e2);
  f.t2 = to_cents(f.w2 * f.rate_med);
  f.line8 = to_cents(f.t1 + f.t2);
  f.line10 = f.line8;
  f.line13 = 0;
  f.line14 = to_cents(f.line5 + f.line10 + f.line13);
  f.line16 = f.line14;
  for (double m : f.month) months += std::llround(m * 100);
  f.month[2] = to_cents(f.month[2] + dollars(std::llround(f.line16 * 100) - months));
  f.total = f.line16;
  return f;
}

// --- WRS-2 ---------------------------------------------------------------

SumsWrs2 sums_wrs2(Session& s, const Quarter& q) {
  SumsWrs2 r;
  Cards cards(s);
  std::map<std::string, Wrs2Line> by_code;
  auto [from, to] = range_of(q);
  SumStatus inner;
  r.status = scan_dated(s.TRN, s.TRN.KEY, s.TRN.DT, from, to, [&](int32_t) {
    if (!inner.ok()) return;
    const CardInfo* card = cards.of(s.TRN.CD.view(), inner);
    if (!card || card->kind == "C") return;
    // Codes as the key orders them: upper case, three characters.
    std::string key = upper(s.TRN.CD.view());
    auto [it, fresh] = by_code.try_emplace(key);
    if (fresh) {
      it->second.cd = s.TRN.CD.str();
      it->second.card = card->found;
      it->second.ssno = card->ssno;
      it->second.nm = card->nm;
    }
    it->second.gross += s.TRN.GROSS.scaled();
  });
  if (r.status.ok()) r.status = inner;
  for (auto& [code, line] : by_code) {
    if (line.gross == 0) continue;
    r.total += line.gross;
    r.lines.push_back(std::move(line));
  }
  return r;
}

// --- Unemployment reports ------------------------------------------------

SumsSuta sums_suta(Session& s, const Quarter& q) {
  SumsSuta r;
  Cards cards(s);
  std::set<std::string> seen[3];
  auto [from, to] = range_of(q);
  SumStatus inner;
  r.status = scan_dated(s.TRN, s.TRN.KEY, s.TRN.DT, from, to, [&](int32_t date) {
    if (!inner.ok()) return;
    seen[month_of(date) - q.m1].insert(code_of(s.TRN.CD.view()));
    const CardInfo* card = cards.of(s.TRN.CD.view(), inner);
    if (!card || card->kind != "E") return;
    r.gross += s.TRN.GROSS.scaled();
    r.suta_exempt += s.TRN.SUTAEXEMPT.scaled();
    r.futa_exempt += s.TRN.FUTAEXEMPT.scaled();
  });
  if (r.status.ok()) r.status = inner;
  for (int k = 0; k < 3; ++k) r.employees[k] = static_cast<int>(seen[k].size());
  return r;
}

FiguresSuta figures_suta(const SumsSuta& sums, const PrmRec& prm) {
  FiguresSuta f;
  for (int k = 0; k < 3; ++k) f.employees[k] = sums.employees[k];
  f.total = dollars(sums.gross);
  f.state_exceed = dollars(sums.suta_exempt);
  f.state_subject = dollars(sums.gross - sums.suta_exempt);
  f.state_contribution = to_cents(f.state_subject * prm.SUTARATE.value() / 100);
  f.fed_exceed = dollars(sums.futa_exempt);
  f.fed_subject = dollars(sums.gross - sums.futa_exempt);
  f.fed_contribution = to_cents(f.fed_subject * prm.FUTARATE.value() / 100);
  return f;
}

// --- 940 -----------------------------------------------------------------

Sums940 sums_940(Session& s, std::string_view year) {
  Sums940 r;
  int y = full_report_year(year);
  if (y == 0) return r;
  Cards cards(s);
  SumStatus inner;
  r.status = scan_dated(s.TRN, s.TRN.KEY, s.TRN.DT, y * 10000 + 101, y * 10000 + 1231, [&](int32_t date) {
    if (!inner.ok()) return;
    const CardInfo* card = cards.of(s.TRN.CD.view(), inner);
    if (!card || card->kind == "C") return;
    auto& qs = r.quarter[(month_of(date) - 1) / 3];
    qs.gross += s.TRN.GROSS.scaled();
    qs.futa_exempt += s.TRN.FUTAEXEMPT.scaled();
    qs.suta_exempt += s.TRN.SUTAEXEMPT.scaled();
  });
  if (r.status.ok()) r.status = inner;
  return r;
}

Figures940 figures_940(const Sums940& sums, const PrmRec& prm) {
  Figures940 f;
  const double futa_rate = prm.FUTARATE.value();
  Cents p = 0, x = 0, sx = 0, d = 0;
  for (int k = 0; k < 4; ++k) {
    const auto& q = sums.quarter[k];
    p += q.gross;
    x += q.futa_exempt;
    sx += q.suta_exempt;
    f.liability[k] = to_cents(dollars(q.gross - q.futa_exempt) * futa_rate / 100);
    d += std::llround(f.liability[k] * 100);
  }
  f.payments = dollars(p);
  f.futa_exempt = dollars(x);
  f.suta_exempt = dollars(sx);
  f.futa_paid = dollars(d);
  f.suta_contributions = to_cents(dollars(p - sx) * prm.SUTARATE.value() / 100);
  f.taxable = dollars(p - x);
  f.futa_tax = to_cents(f.taxable * futa_rate / 100);
  Cents tax = std::llround(f.futa_tax * 100);
  if (d > tax) {
    f.overpayment = dollars(d - tax);
  } else {
    f.balance_due = dollars(tax - d);
  }
  return f;
}

// --- W-2 and 1099 --------------------------------------------------------

SumsPeople sums_people(Session& s, std::string_view kind, std::string_view year) {
  SumsPeople r;
  const int y = full_report_year(year);
  const std::string state_tax = s.PRM.STATE.trimmed() + "S";
  s.MST.clear();
  s.MST.set_start(s.MST.KEY);
  for (s.MST.next(); read_ok(s.MST, r.status); s.MST.next()) {
    if (s.MST.EMPCONT != kind) continue;
    PersonSums p;
    p.card = s.MST.rec();
    const std::string code = code_of(p.card.CD.view());
    // The person's checks of the year; their dates say which lines count.
    std::set<std::string> dates;
    s.TRN.clear();
    s.TRN.CD = p.card.CD;
    s.TRN.set(s.TRN.KEY1);
    for (s.TRN.next(); read_ok(s.TRN, r.status); s.TRN.next()) {
      if (code_of(s.TRN.CD.view()) != code) break;
      auto d = date_number(s.TRN.DT.view());
      if (!d || year_of(*d) != y) continue;
      dates.insert(s.TRN.DT.str());
      p.wages += kind == "C" ? s.TRN.NETAMT.scaled() : s.TRN.GROSS.scaled();
    }
    if (!r.status.ok()) return r;
    struct {
      const char* name;
      Cents* sum;
    } names[] = {{"FED", &p.fed}, {"SO SEC", &p.so_sec}, {"MEDI", &p.medi}, {state_tax.c_str(), &p.state}};
    for (auto& n : names) {
      if (kind == "C" && n.sum == &p.medi) continue;  // the 1099 has no Medicare line
      r.status = sum_lines(s, p.card.CD.view(), n.name, dates, n.sum);
      if (!r.status.ok()) return r;
    }
    r.wages += p.wages;
    r.fed += p.fed;
    r.so_sec += p.so_sec;
    r.medi += p.medi;
    r.state += p.state;
    r.people.push_back(p);
  }
  return r;
}

// --- Tax liability -------------------------------------------------------

Liability tax_liability(Session& s, std::string_view start, std::string_view end) {
  Liability r;
  auto to = date_number(end);
  if (!to) return r;
  int32_t from = kNoDate;
  if (!blank_date(start)) {
    auto f = date_number(start);
    if (!f) return r;
    from = *f;
  }
  const std::string state_tax = upper(s.PRM.STATE.trimmed() + "S");
  // Only lines of stored checks count: a check being calculated at another
  // station has lines but no check yet.
  std::string group;
  bool stored = false;
  SumStatus inner;
  r.status = scan_dated(s.TAD, s.TAD.TADKEY2, s.TAD.DT, from, *to, [&](int32_t) {
    if (!inner.ok()) return;
    std::string g = upper(s.TAD.EMPADJGRP());
    if (g != group) {
      group = g;
      const TadRec line = s.TAD.rec();
      s.TRN.clear();
      s.TRN.CD = line.CD;
      s.TRN.DT = line.DT;
      s.TRN.get(s.TRN.KEY1);
      stored = s.TRN.error() == 0;
      if (s.TRN.error() && s.TRN.error() != kRecordNotFound) inner = status_of(s.TRN);
    }
    if (!stored) return;
    const std::string name = upper(rtrim(s.TAD.ADJNM.view()));
    const Cents amount = s.TAD.ADJAMT.scaled();
    if (name == "FED") {
      r.federal += amount;
    } else if (name == "SO SEC" || name == "MEDI") {
      r.federal += 2 * amount;
    } else if (name == state_tax) {
      r.state += amount;
    } else if (name == "DIS") {
    } else if (s.TAD.DEDUCTADD == "T") {
      r.city += amount;
    }
  });
  if (r.status.ok()) r.status = inner;
  return r;
}

uint64_t records_read(Session& s) {
  return s.TRN.stats().records_read + s.TAD.stats().records_read + s.MST.stats().records_read;
}

void reset_records_read(Session& s) {
  s.TRN.reset_stats();
  s.TAD.reset_stats();
  s.MST.reset_stats();
}

}  // namespace pay
