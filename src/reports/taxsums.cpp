#include "reports/taxsums.h"

#include <map>
#include <set>
#include <unordered_map>

#include "data/dates.h"
#include "data/range_cursor.h"

namespace pay {

namespace {

int month_of(int date) { return (date / 100) % 100; }

// The full year of a two-digit report year; 0 for a blank one.
int full_report_year(std::string_view yy) {
  if (yy.size() != 2 || yy[0] < '0' || yy[0] > '9' || yy[1] < '0' || yy[1] > '9') return 0;
  return full_year((yy[0] - '0') * 10 + (yy[1] - '0'));
}

std::string code_of(std::string_view cd) { return upper(rtrim(cd)); }

// A contractor's social security is often typed in by hand as "FICA".
Cents typed_fica(const PaySums& sums) {
  auto it = sums.taxes.find("FICA");
  return it == sums.taxes.end() ? 0 : it->second;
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
  // The card of an employee code; a missing card has a blank kind. Nothing
  // when the card file could not be read (`st` says why).
  const CardInfo* of(std::string_view cd, Status& st) {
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

// The checks of a period (with their pay lines) and the card of each.
template <typename F>
Status for_each_with_card(Session& s, const Period& p, F&& fn) {
  Cards cards(s);
  Status inner;
  Status r = for_each_check(s, p, [&](const CheckSums& c) {
    if (!inner.ok()) return;
    const CardInfo* card = cards.of(c.trn.CD.view(), inner);
    if (card) fn(c, *card);
  });
  if (!r.ok()) return r;
  return inner;
}

// The quarter's checks; `fn` also gets the month's index 0..2.
template <typename F>
Status for_each_in_quarter(Session& s, const Quarter& q, F&& fn) {
  const int y = full_report_year(q.year);
  if (y == 0) return {};
  const Period p{.from = y * 10000 + q.m1 * 100 + 1, .to = y * 10000 + q.m3 * 100 + 31};
  return for_each_with_card(s, p,
                            [&](const CheckSums& c, const CardInfo& card) { fn(c, card, month_of(c.date) - q.m1); });
}

}  // namespace

Status report_year(Session& s, std::string* year) {
  *year = "  ";
  if (s.TRN.records() <= 0) return {};
  // Record numbers are never reused; the first live one is the first stored.
  // A deleted slot stays deleted, so a few may come first; the bound only
  // guards against a file whose count is wrong. Any other failed read (a
  // check held by another station, a damaged one) leaves the year unknown.
  const int64_t bound = s.TRN.records() * 8 + 4096;
  for (int64_t n = 1; n <= bound; ++n) {
    s.TRN.get(static_cast<int32_t>(n));
    if (s.TRN.error() == kOk) {
      *year = s.TRN.DT.str().substr(6, 2);
      return {};
    }
    if (s.TRN.error() != kRecordNotFound) return status_of(s.TRN);
  }
  return {};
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

// --- 941 -----------------------------------------------------------------

Sums941 sums_941(Session& s, const Quarter& q) {
  Sums941 r;
  std::set<std::string> counted;
  r.status = for_each_in_quarter(s, q, [&](const CheckSums& c, const CardInfo& card, int k) {
    if (card.kind != "E") return;
    counted.insert(c.code);
    auto& m = r.month[k];
    m.gross += c.trn.GROSS.scaled();
    m.fica_exempt += c.trn.FICAEXEMPT.scaled();
    m.medi_exempt += c.trn.MEDIEXEMPT.scaled();
    m.fed += c.fed;
  });
  r.employees = static_cast<int>(counted.size());
  return r;
}

Figures941 figures_941(const Sums941& sums, const PrmRec& prm) {
  Figures941 f;
  f.employees = sums.employees;
  f.rate_ss = round_to(prm.FICARATE.value() * 2 / 100, 4);
  f.rate_med = round_to(prm.MEDICRATE.value() * 2 / 100, 4);
  Cents g = 0, fed = 0, e1 = 0, e2 = 0;
  for (int k = 0; k < 3; ++k) {
    const auto& m = sums.month[k];
    g += m.gross;
    fed += m.fed;
    e1 += m.fica_exempt;
    e2 += m.medi_exempt;
    f.month[k] = cents_of(dollars(m.gross - m.fica_exempt) * f.rate_ss) + m.fed +
                 cents_of(dollars(m.gross - m.medi_exempt) * f.rate_med);
  }
  f.line2 = g;
  f.line3 = fed;
  f.line5 = f.line3;
  f.w1 = g - e1;
  f.t1 = cents_of(dollars(f.w1) * f.rate_ss);
  f.w2 = g - e2;
  f.t2 = cents_of(dollars(f.w2) * f.rate_med);
  f.line8 = f.t1 + f.t2;
  f.line10 = f.line8;
  f.line13 = 0;
  f.line14 = f.line5 + f.line10 + f.line13;
  f.line16 = f.line14;
  f.month[2] += f.line16 - (f.month[0] + f.month[1] + f.month[2]);
  f.total = f.line16;
  return f;
}

// --- WRS-2 ---------------------------------------------------------------

SumsWrs2 sums_wrs2(Session& s, const Quarter& q) {
  SumsWrs2 r;
  std::map<std::string, Wrs2Line> by_code;  // upper-case codes: the order of the employee key
  r.status = for_each_in_quarter(s, q, [&](const CheckSums& c, const CardInfo& card, int) {
    if (card.kind == "C") return;
    auto [it, fresh] = by_code.try_emplace(upper(c.trn.CD.view()));
    if (fresh) {
      it->second.cd = c.trn.CD.trimmed();
      it->second.card = card.found;
      it->second.ssno = card.ssno;
      it->second.nm = card.nm;
    }
    it->second.gross += c.trn.GROSS.scaled();
  });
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
  std::set<std::string> seen[3];
  r.status = for_each_in_quarter(s, q, [&](const CheckSums& c, const CardInfo& card, int k) {
    seen[k].insert(c.code);
    if (card.kind != "E") return;
    r.gross += c.trn.GROSS.scaled();
    r.suta_exempt += c.trn.SUTAEXEMPT.scaled();
    r.futa_exempt += c.trn.FUTAEXEMPT.scaled();
  });
  for (int k = 0; k < 3; ++k) r.employees[k] = static_cast<int>(seen[k].size());
  return r;
}

FiguresSuta figures_suta(const SumsSuta& sums, const PrmRec& prm) {
  FiguresSuta f;
  for (int k = 0; k < 3; ++k) f.employees[k] = sums.employees[k];
  f.total = sums.gross;
  f.state_exceed = sums.suta_exempt;
  f.state_subject = sums.gross - sums.suta_exempt;
  f.state_contribution = cents_of(dollars(f.state_subject) * prm.SUTARATE.value() / 100);
  f.fed_exceed = sums.futa_exempt;
  f.fed_subject = sums.gross - sums.futa_exempt;
  f.fed_contribution = cents_of(dollars(f.fed_subject) * prm.FUTARATE.value() / 100);
  return f;
}

// --- 940 -----------------------------------------------------------------

Sums940 sums_940(Session& s, std::string_view year) {
  Sums940 r;
  const int y = full_report_year(year);
  if (y == 0) return r;
  r.status = for_each_with_card(s, Period::year(y), [&](const CheckSums& c, const CardInfo& card) {
    if (card.kind == "C") return;
    auto& qs = r.quarter[(month_of(c.date) - 1) / 3];
    qs.gross += c.trn.GROSS.scaled();
    qs.futa_exempt += c.trn.FUTAEXEMPT.scaled();
    qs.suta_exempt += c.trn.SUTAEXEMPT.scaled();
  });
  return r;
}

Figures940 figures_940(const Sums940& sums, const PrmRec& prm) {
  Figures940 f;
  const double futa_rate = prm.FUTARATE.value();
  for (int k = 0; k < 4; ++k) {
    const auto& q = sums.quarter[k];
    f.payments += q.gross;
    f.futa_exempt += q.futa_exempt;
    f.suta_exempt += q.suta_exempt;
    f.liability[k] = cents_of(dollars(q.gross - q.futa_exempt) * futa_rate / 100);
    f.futa_paid += f.liability[k];
  }
  f.suta_contributions = cents_of(dollars(f.payments - f.suta_exempt) * prm.SUTARATE.value() / 100);
  f.taxable = f.payments - f.futa_exempt;
  f.futa_tax = cents_of(dollars(f.taxable) * futa_rate / 100);
  if (f.futa_paid > f.futa_tax) {
    f.overpayment = f.futa_paid - f.futa_tax;
  } else {
    f.balance_due = f.futa_tax - f.futa_paid;
  }
  return f;
}

// --- W-2 and 1099 --------------------------------------------------------

SumsPeople sums_people(Session& s, std::string_view kind, std::string_view year) {
  SumsPeople r;
  const int y = full_report_year(year);
  std::map<std::string, PaySums> by_code;
  if (y != 0) {
    Status read = sums_by_employee(s, Period::year(y), &by_code);
    if (!read.ok()) {
      r.status = read;
      return r;
    }
  }
  const PaySums none;
  s.MST.clear();
  auto cards = file_cursor(s.MST, s.MST.KEY);
  while (cards.next()) {
    if (s.MST.EMPCONT != kind) continue;
    PersonSums p;
    p.card = s.MST.rec();
    auto it = by_code.find(code_of(p.card.CD.view()));
    const PaySums& sums = it == by_code.end() ? none : it->second;
    p.wages = sums.gross;
    p.fed = sums.fed;
    p.so_sec = sums.so_sec + (kind == "C" ? typed_fica(sums) : 0);
    p.medi = kind == "C" ? 0 : sums.medi;  // the 1099 has no Medicare line
    p.state = sums.state;
    p.so_sec_wages = sums.gross - sums.fica_exempt;
    p.medi_wages = sums.gross - sums.medi_exempt;
    r.wages += p.wages;
    r.fed += p.fed;
    r.so_sec += p.so_sec;
    r.medi += p.medi;
    r.state += p.state;
    r.so_sec_wages += p.so_sec_wages;
    r.medi_wages += p.medi_wages;
    r.people.push_back(p);
  }
  r.status = cards.status();
  return r;
}

// --- Tax liability -------------------------------------------------------

Liability tax_liability(Session& s, std::string_view start, std::string_view end) {
  Liability r;
  if (!date_number(end)) return r;
  if (!blank_date(start) && !date_number(start)) return r;
  PaySums sums;
  Status read = sums_of_period(s, Period::between(start, end), &sums);
  if (!read.ok()) {
    r.status = read;
    return r;
  }
  // The employer pays as much social security and Medicare again.
  r.federal = sums.fed + 2 * (sums.so_sec + sums.medi);
  r.state = sums.state;
  r.city = sums.local;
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
