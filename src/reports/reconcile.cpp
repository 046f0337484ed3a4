#include "reports/reconcile.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "data/dates.h"
#include "data/payroll_check.h"
#include "data/range_cursor.h"
#include "reports/tax_common.h"
#include "reports/taxsums.h"

namespace pay {

namespace {

std::string code_of(std::string_view cd) { return upper(rtrim(cd)); }

// The full year of a two-digit report year; 0 for a blank one.
int full_report_year(std::string_view yy) {
  if (yy.size() != 2 || yy[0] < '0' || yy[0] > '9' || yy[1] < '0' || yy[1] > '9') return 0;
  return full_year((yy[0] - '0') * 10 + (yy[1] - '0'));
}

// --- The checks' own pass -------------------------------------------------

// A card as this pass reads it.
struct CardSeen {
  std::string cd;    // as stored
  std::string kind;  // MST:EMPCONT
  Cents ytd = 0;     // MST:GROSS_TODT
  Cents checks = 0;  // the gross of its stored checks
};

// A stored check with the sums of its pay lines.
struct CheckSeen {
  TrnRec trn{};
  int date = 0;                         // yyyymmdd; 0 when the date is none
  Cents earned = 0;                     // earning lines ("E")
  Cents deducted = 0;                   // every other line
  Cents pre_tax = 0;                    // deduction lines of a category that is not taxable
  Cents fed = 0, so_sec = 0, medi = 0;  // tax lines by name
};

// The figures of one quarter's checks, by the forms' rules of whose checks
// count: employees (kind "E") for the 941 and the unemployment reports,
// everyone but contractors (a missing card too) for the WRS-2.
struct QuarterSeen {
  int checks = 0;  // checks of employees
  Cents gross = 0, fed = 0, so_sec = 0, medi = 0, suta_exempt = 0, futa_exempt = 0;
  Cents not_contractors_gross = 0;
};

struct Seen {
  std::map<std::string, CardSeen> cards;    // by code_of
  std::map<std::string, CheckSeen> checks;  // by code_of + "|" + date text
};

std::string check_key(std::string_view cd, std::string_view dt) { return code_of(cd) + "|" + upper(dt); }

// Whether deductions of this category come off before the taxes (and so are
// already out of the check's gross): a category marked not taxable. A name
// with no category counts as taxable, as the pay calculation takes it.
class Categories {
 public:
  explicit Categories(Session& s) : s_(s) {}
  Status pre_tax(std::string_view name, bool* out) {
    const std::string key = upper(rtrim(name));
    if (auto it = cache_.find(key); it != cache_.end()) {
      *out = it->second;
      return {};
    }
    s_.ADJ.clear();
    s_.ADJ.NM = name;
    s_.ADJ.get(s_.ADJ.KEY);
    if (s_.ADJ.error() != kOk && s_.ADJ.error() != kRecordNotFound) return status_of(s_.ADJ);
    *out = s_.ADJ.error() == kOk && s_.ADJ.TAXABLE != "Y";
    cache_.emplace(key, *out);
    return {};
  }

 private:
  Session& s_;
  std::map<std::string, bool> cache_;
};

// Every card, every stored check and every pay line, each read once in key
// order. Lines of no stored check are left to the data tool's finder.
Status read_seen(Session& s, Seen* seen) {
  s.MST.clear();
  auto cards = file_cursor(s.MST, s.MST.KEY);
  while (cards.next()) {
    CardSeen& c = seen->cards[code_of(s.MST.CD.view())];
    c.cd = s.MST.CD.str();
    c.kind = s.MST.EMPCONT.trimmed();
    c.ytd += s.MST.GROSS_TODT.scaled();
  }
  if (!cards.status().ok()) return cards.status();

  s.TRN.clear();
  auto checks = file_cursor(s.TRN, s.TRN.KEY);
  while (checks.next()) {
    CheckSeen& c = seen->checks[check_key(s.TRN.CD.view(), s.TRN.DT.view())];
    c.trn = s.TRN.rec();
    c.date = date_number(s.TRN.DT.view()).value_or(0);
  }
  if (!checks.status().ok()) return checks.status();

  Categories categories(s);
  s.TAD.clear();
  auto lines = file_cursor(s.TAD, s.TAD.TADKEY1);
  while (lines.next()) {
    auto it = seen->checks.find(check_key(s.TAD.CD.view(), s.TAD.DT.view()));
    if (it == seen->checks.end()) continue;
    CheckSeen& c = it->second;
    const Cents amount = s.TAD.ADJAMT.scaled();
    const char kind = char(upper437(uint8_t(s.TAD.DEDUCTADD[0])));
    if (kind == 'E') {
      c.earned += amount;
      continue;
    }
    c.deducted += amount;
    if (kind == 'D') {
      bool pre = false;
      if (Status st = categories.pre_tax(s.TAD.ADJNM.view(), &pre); !st.ok()) return st;
      if (pre) c.pre_tax += amount;
    } else if (kind == 'T') {
      const std::string name = upper(rtrim(s.TAD.ADJNM.view()));
      if (name == "FED") c.fed += amount;
      if (name == "SO SEC") c.so_sec += amount;
      if (name == "MEDI") c.medi += amount;
    }
  }
  return lines.status();
}

// --- The ties -------------------------------------------------------------

class Ties {
 public:
  explicit Ties(std::vector<Tie>* out) : out_(out) {}
  void section(std::string name) { section_ = std::move(name); }
  // A figure that must agree to the cent; a difference up to `rounding`
  // cents is rounding.
  void tie(std::string what, Cents figure, Cents must_equal, Cents rounding = 0) {
    out_->push_back(make(std::move(what), figure, must_equal, rounding));
  }
  // A tie of one check or card, kept only when it does not agree.
  void tie_of(std::string_view cd, std::string_view dt, std::string what, Cents figure, Cents must_equal) {
    if (figure != must_equal) fault(cd, dt, std::move(what), figure, must_equal);
  }
  // What must not be there at all, whatever its amount.
  void fault(std::string_view cd, std::string_view dt, std::string what, Cents figure, Cents must_equal) {
    Tie t = make(std::move(what), figure, must_equal, 0);
    t.agreement = Agreement::Mismatch;
    t.employee = std::string(rtrim(cd));
    t.date = std::string(dt);
    out_->push_back(std::move(t));
  }

 private:
  Tie make(std::string what, Cents figure, Cents must_equal, Cents rounding) const {
    Tie t;
    t.section = section_;
    t.what = std::move(what);
    t.figure = figure;
    t.must_equal = must_equal;
    const Cents d = figure > must_equal ? figure - must_equal : must_equal - figure;
    t.agreement = d == 0 ? Agreement::Ok : d <= rounding ? Agreement::Rounding : Agreement::Mismatch;
    return t;
  }
  std::vector<Tie>* out_;
  std::string section_;
};

QuarterSeen quarter_seen(const Seen& seen, int year, int q) {
  QuarterSeen r;
  for (const auto& [key, c] : seen.checks) {
    if (c.date / 10000 != year || (c.date / 100 % 100 - 1) / 3 + 1 != q) continue;
    auto card = seen.cards.find(code_of(c.trn.CD.view()));
    const std::string kind = card == seen.cards.end() ? std::string() : card->second.kind;
    if (kind != "C") r.not_contractors_gross += c.trn.GROSS.scaled();
    if (kind != "E") continue;
    r.checks++;
    r.gross += c.trn.GROSS.scaled();
    r.fed += c.fed;
    r.so_sec += c.so_sec;
    r.medi += c.medi;
    r.suta_exempt += c.trn.SUTAEXEMPT.scaled();
    r.futa_exempt += c.trn.FUTAEXEMPT.scaled();
  }
  return r;
}

// What a year's ties add up from the quarters.
struct YearTotals {
  int checks = 0;
  Cents line2 = 0, line3 = 0, t1 = 0, t2 = 0;
  FiguresSuta suta[4];
};

Status tie_quarter(Session& s, Ties& ties, const Seen& seen, const std::string& year, int q, YearTotals* totals) {
  const Quarter quarter = quarter_of(q, year);
  const QuarterSeen c = quarter_seen(seen, full_report_year(year), q);
  const std::string of = ", quarter " + std::to_string(q);

  const Sums941 sums = sums_941(s, quarter);
  if (!sums.status.ok()) return sums.status;
  const Figures941 f = figures_941(sums, s.PRM);
  ties.section("941" + of + " / the checks");
  ties.tie("Line 2 / gross", f.line2, c.gross);
  ties.tie("Line 3 / FED lines", f.line3, c.fed);
  ties.tie("Line 6 / SO SEC lines x 2", f.t1, 2 * c.so_sec, c.checks);
  ties.tie("Line 6a / MEDI lines x 2", f.t2, 2 * c.medi, c.checks);
  ties.tie("Line 16 / FED + taxes x 2", f.line16, c.fed + 2 * (c.so_sec + c.medi), 2 * c.checks);
  ties.tie("Months' liability / line 16", f.month[0] + f.month[1] + f.month[2], f.line16);

  const SumsWrs2 wrs2 = sums_wrs2(s, quarter);
  if (!wrs2.status.ok()) return wrs2.status;
  ties.section("WRS-2" + of + " / the checks");
  ties.tie("Total / gross", wrs2.total, c.not_contractors_gross);

  const SumsSuta suta = sums_suta(s, quarter);
  if (!suta.status.ok()) return suta.status;
  const FiguresSuta u = figures_suta(suta, s.PRM);
  ties.section("SUTA & FUTA" + of + " / the checks");
  ties.tie("Remuneration / gross", u.total, c.gross);
  ties.tie("SUTA excess / exempt parts", u.state_exceed, c.suta_exempt);
  ties.tie("FUTA excess / exempt parts", u.fed_exceed, c.futa_exempt);

  totals->checks += c.checks;
  totals->line2 += f.line2;
  totals->line3 += f.line3;
  totals->t1 += f.t1;
  totals->t2 += f.t2;
  totals->suta[q - 1] = u;
  return {};
}

Status tie_year(Session& s, Ties& ties, const std::string& year, const YearTotals& t) {
  const Sums940 sums = sums_940(s, year);
  if (!sums.status.ok()) return sums.status;
  const Figures940 f = figures_940(sums, s.PRM);
  for (int k = 0; k < 4; ++k) {
    ties.section("940, quarter " + std::to_string(k + 1) + " / SUTA & FUTA");
    ties.tie("Payments / remuneration", sums.quarter[k].gross, t.suta[k].total);
    ties.tie("FUTA excess / FUTA excess", sums.quarter[k].futa_exempt, t.suta[k].fed_exceed);
    ties.tie("Liability / FUTA contribution", f.liability[k], t.suta[k].fed_contribution);
  }

  const SumsPeople w2 = sums_people(s, "E", year);
  if (!w2.status.ok()) return w2.status;
  ties.section("941, four quarters / W-3");
  ties.tie("Lines 2 / wages", t.line2, w2.wages);
  ties.tie("Lines 3 / federal tax", t.line3, w2.fed);
  ties.tie("Lines 6 / soc. security x 2", t.t1, 2 * w2.so_sec, t.checks);
  ties.tie("Lines 6a / Medicare x 2", t.t2, 2 * w2.medi, t.checks);

  PersonSums each;
  for (const PersonSums& p : w2.people) {
    each.wages += p.wages;
    each.fed += p.fed;
    each.so_sec += p.so_sec;
    each.medi += p.medi;
  }
  ties.section("W-3 / the W-2s");
  ties.tie("Wages", w2.wages, each.wages);
  ties.tie("Federal income tax", w2.fed, each.fed);
  ties.tie("Social security tax", w2.so_sec, each.so_sec);
  ties.tie("Medicare tax", w2.medi, each.medi);
  return {};
}

// The checks of the period against their lines; the cards against their
// checks. Only what does not agree is kept; the counts say how many agreed.
void tie_checks(Ties& ties, Seen& seen, int year, int q, Reconciliation* r) {
  auto in_scope = [&](int date) { return date / 10000 == year && (q == 0 || (date / 100 % 100 - 1) / 3 + 1 == q); };
  std::vector<const CheckSeen*> scope;
  for (const auto& [key, c] : seen.checks) {
    if (in_scope(c.date)) scope.push_back(&c);
  }
  std::sort(scope.begin(), scope.end(), [](const CheckSeen* a, const CheckSeen* b) {
    return std::tuple(code_of(a->trn.CD.view()), a->date) < std::tuple(code_of(b->trn.CD.view()), b->date);
  });
  ties.section("Pay checks / their pay lines");
  for (const CheckSeen* c : scope) {
    const TrnRec& t = c->trn;
    r->checks++;
    ties.tie_of(t.CD.view(), t.DT.view(), "Other earnings", t.TOTADD.scaled(), c->earned);
    ties.tie_of(t.CD.view(), t.DT.view(), "Deductions", t.TOTDED.scaled(), c->deducted);
    ties.tie_of(t.CD.view(), t.DT.view(), "Net pay", t.NETAMT.scaled(), t.GROSS.scaled() + c->pre_tax - c->deducted);
  }

  ties.section("Employee cards / their checks");
  std::map<std::string, Cents> no_card;  // gross of the checks of a code with no card
  std::map<std::string, std::string> no_card_cd;
  for (const auto& [key, c] : seen.checks) {
    const std::string code = code_of(c.trn.CD.view());
    auto card = seen.cards.find(code);
    if (card != seen.cards.end()) {
      card->second.checks += c.trn.GROSS.scaled();
    } else {
      no_card[code] += c.trn.GROSS.scaled();
      no_card_cd.emplace(code, c.trn.CD.str());
    }
  }
  for (const auto& [code, c] : seen.cards) {
    r->cards++;
    ties.tie_of(c.cd, "", "Year-to-date", c.ytd, c.checks);
  }
  // Checks of no card are named once per employee, with all their gross.
  for (const auto& [code, gross] : no_card) ties.fault(no_card_cd[code], "", "Checks, no card", gross, 0);
}

}  // namespace

int Reconciliation::mismatches() const {
  return static_cast<int>(
      std::count_if(ties.begin(), ties.end(), [](const Tie& t) { return t.agreement == Agreement::Mismatch; }));
}

int Reconciliation::roundings() const {
  return static_cast<int>(
      std::count_if(ties.begin(), ties.end(), [](const Tie& t) { return t.agreement == Agreement::Rounding; }));
}

Reconciliation reconcile(Session& s, int quarter) {
  Reconciliation r;
  r.quarter = quarter;
  const uint64_t read_before = records_read(s);
  auto done = [&](Status st) {
    r.status = st;
    if (!st.ok()) r.ties.clear();
    return r;
  };
  if (Status st = read_company_and_year(s, &r.year); !st.ok()) return done(st);
  const int year = full_report_year(r.year);

  Seen seen;
  if (Status st = read_seen(s, &seen); !st.ok()) return done(st);
  const PayrollFindings found = check_payroll(s.dir, s.env);
  if (!found.error.empty()) return done(Status::Error(found.error_code, found.error));

  Ties ties(&r.ties);
  if (year != 0) {
    YearTotals totals;
    for (int q = 1; q <= 4; ++q) {
      if (quarter != 0 && q != quarter) continue;
      if (Status st = tie_quarter(s, ties, seen, r.year, q, &totals); !st.ok()) return done(st);
    }
    if (quarter == 0)
      if (Status st = tie_year(s, ties, r.year, totals); !st.ok()) return done(st);
  }
  // Pay lines of no check: those of the period, or for the year every one,
  // whatever its date, since none of them should be there.
  ties.section("Pay lines of no stored check");
  for (const PayrollFindings::LooseLines& l : found.loose) {
    const int date = date_number(l.dt).value_or(0);
    const bool in_quarter = date / 10000 == year && (date / 100 % 100 - 1) / 3 + 1 == quarter;
    if (quarter != 0 && !in_quarter) continue;
    ties.fault(l.cd, l.dt, std::to_string(l.records.size()) + " pay line(s)", l.earned + l.deducted, 0);
  }
  tie_checks(ties, seen, year, quarter, &r);
  r.records = records_read(s) - read_before + uint64_t(found.checks + found.lines + found.cards);
  return done({});
}

}  // namespace pay
