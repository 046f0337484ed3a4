#include "reports/paysums.h"

#include <algorithm>

#include "data/dates.h"
#include "data/range_cursor.h"

namespace pay {

namespace {

constexpr int kAllDays = 31;

struct MonthScan {
  int month, lo, hi;  // days lo..hi of the month, in every year; month 0: the whole file
};

// The months to read for a period, each once: the (year, month) pairs of the
// period when there are at most twelve of them (their months then differ),
// clipped to the period's first and last day; otherwise all twelve months.
std::vector<MonthScan> month_scans(const Period& p) {
  std::vector<MonthScan> out;
  if (p.to < p.from) return out;
  const int fy = p.from / 10000, fm = p.from / 100 % 100, fd = p.from % 100;
  const int ty = p.to / 10000, tm = p.to / 100 % 100, td = p.to % 100;
  const bool bounded = fm >= 1 && fm <= 12 && tm >= 1 && tm <= 12 && p.from > 0;
  const int pairs = bounded ? (ty * 12 + tm) - (fy * 12 + fm) + 1 : 13;
  if (pairs > 12 || (pairs == 12 && fd == 1 && td == 31 && fm == 1)) {
    out.push_back({0, 1, kAllDays});  // every month whole: one scan of the file
    return out;
  }
  for (int k = 0; k < pairs; ++k) {
    const int ym = fy * 12 + (fm - 1) + k;
    const int m = ym % 12 + 1;
    out.push_back({m, k == 0 ? fd : 1, k == pairs - 1 ? td : kAllDays});
  }
  return out;
}

// The two leading characters of a month as a date text may hold them: the
// stored form (" 3") and, for months below 10, a leading zero ("03").
std::vector<std::string> month_prefixes(int m) {
  if (m == 0) return {""};
  const std::string digits = {char('0' + m / 10), char('0' + m % 10)};
  if (m >= 10) return {digits + "/"};
  return {std::string(" ") + digits[1] + "/", digits + "/"};
}

int day_of(std::string_view dt) {
  int d = 0;
  for (char c : dt.substr(3, 2))
    if (c >= '0' && c <= '9') d = d * 10 + (c - '0');
  return d;
}

// The order of checks and pay lines (date text, then employee code, in
// upper case) into `k`, whose storage serves record after record.
void key_into(std::string& k, std::string_view dt, std::string_view cd) {
  k.assign(dt);
  k.append(cd);
  for (char& ch : k) ch = static_cast<char>(upper437(static_cast<uint8_t>(ch)));
}

std::string code_of(std::string_view cd) { return upper(rtrim(cd)); }

// The named taxes of a check, and the rest as local taxes.
void classify_tax(CheckSums& c, const std::string& state, const PayLine& l) {
  const std::string n = upper(l.name);
  if (n == "SO SEC")
    c.so_sec += l.amount;
  else if (n == "MEDI")
    c.medi += l.amount;
  else if (n == "FED")
    c.fed += l.amount;
  else if (n == "DIS")
    c.dis += l.amount;
  else if (n == state)
    c.state += l.amount;
  else {
    c.local += l.amount;
    c.locals.push_back(l);
  }
}

Cents sum(const std::vector<PayLine>& lines) {
  Cents t = 0;
  for (const auto& l : lines) t += l.amount;
  return t;
}

}  // namespace

Period Period::between(std::string_view start, std::string_view end) {
  Period p;
  if (int f = date_number(start).value_or(0)) p.from = f;
  if (int t = date_number(end).value_or(0)) p.to = t;
  return p;
}

Period Period::day(std::string_view date) {
  const int d = date_number(date).value_or(0);
  return d ? Period{d, d} : Period{1, 0};  // no date: an empty period
}

Period Period::year(int full_year) { return {full_year * 10000 + 101, full_year * 10000 + 1231}; }

Period Period::year_to(std::string_view date) {
  const int d = date_number(date).value_or(0);
  return d ? Period{d / 10000 * 10000 + 101, d} : Period{1, 0};
}

Cents CheckSums::base() const { return cents_of(trn.NETAMT) - cents_of(trn.TOTADD) + cents_of(trn.TOTDED); }
Cents CheckSums::regular() const { return cents_of(trn.GROSS) - cents_of(trn.TOTADD); }
Cents CheckSums::earnings_total() const { return sum(earnings); }
Cents CheckSums::deductions_total() const { return sum(deductions); }
Cents CheckSums::taxes_total() const { return sum(taxes); }

void PaySums::add(const CheckSums& c) {
  checks += 1;
  hours += c.trn.HRSWRKD.value();
  gross += cents_of(c.trn.GROSS);
  regular += c.regular();
  base += c.base();
  other += cents_of(c.trn.TOTADD);
  deducted += cents_of(c.trn.TOTDED);
  net += cents_of(c.trn.NETAMT);
  fica_exempt += cents_of(c.trn.FICAEXEMPT);
  medi_exempt += cents_of(c.trn.MEDIEXEMPT);
  suta_exempt += cents_of(c.trn.SUTAEXEMPT);
  futa_exempt += cents_of(c.trn.FUTAEXEMPT);
  so_sec += c.so_sec;
  medi += c.medi;
  fed += c.fed;
  state += c.state;
  dis += c.dis;
  local += c.local;
  for (const auto& l : c.earnings) earnings[upper(l.name)] += l.amount;
  for (const auto& l : c.deductions) deductions[upper(l.name)] += l.amount;
  for (const auto& l : c.taxes) taxes[upper(l.name)] += l.amount;
}

void PaySums::add(const PaySums& o) {
  checks += o.checks;
  hours += o.hours;
  gross += o.gross;
  regular += o.regular;
  base += o.base;
  other += o.other;
  deducted += o.deducted;
  net += o.net;
  fica_exempt += o.fica_exempt;
  medi_exempt += o.medi_exempt;
  suta_exempt += o.suta_exempt;
  futa_exempt += o.futa_exempt;
  so_sec += o.so_sec;
  medi += o.medi;
  fed += o.fed;
  state += o.state;
  dis += o.dis;
  local += o.local;
  for (const auto& [n, a] : o.earnings) earnings[n] += a;
  for (const auto& [n, a] : o.deductions) deductions[n] += a;
  for (const auto& [n, a] : o.taxes) taxes[n] += a;
}

Cents PaySums::line(std::string_view name) const {
  const std::string n = upper(rtrim(name));
  Cents t = 0;
  for (const auto* m : {&earnings, &deductions, &taxes})
    if (auto it = m->find(n); it != m->end()) t += it->second;
  return t;
}

std::string state_tax_name(const Session& s) { return upper(s.PRM.STATE.trimmed() + "S"); }

Status for_each_check(Session& s, const Period& p, const std::function<void(const CheckSums&)>& fn) {
  const std::string state = state_tax_name(s);
  for (const MonthScan& scan : month_scans(p)) {
    for (const std::string& prefix : month_prefixes(scan.month)) {
      std::string start = prefix;
      if (scan.lo > 1) start += {char('0' + scan.lo / 10), char('0' + scan.lo % 10)};
      auto in_window = [&](std::string_view dt) {
        return prefix.empty() || (dt.substr(0, 3) == prefix && day_of(dt) <= scan.hi);
      };

      s.TRN.clear();
      s.TRN.DT = start;
      RangeCursor checks(s.TRN, s.TRN.KEY, [&] { return in_window(s.TRN.DT.view()); });
      s.TAD.clear();
      s.TAD.DT = start;
      RangeCursor lines(s.TAD, s.TAD.TADKEY1, [&] { return in_window(s.TAD.DT.view()); });

      // The pay line in hand: read ahead, one at a time, until the end of the
      // month's window or a read that failed (lines.status()).
      bool have_line = false;
      std::string line_key;
      auto read_line = [&] {
        have_line = lines.next();
        if (have_line) key_into(line_key, s.TAD.DT.view(), s.TAD.CD.view());
        return lines.status().ok();
      };
      if (!read_line()) return lines.status();

      std::string check_key;
      while (checks.next()) {
        key_into(check_key, s.TRN.DT.view(), s.TRN.CD.view());
        // Lines of no stored check come before this one's: pass over them.
        while (have_line && line_key < check_key)
          if (!read_line()) return lines.status();
        const int date = date_number(s.TRN.DT.view()).value_or(0);
        const bool wanted = p.contains(date);
        CheckSums c;
        if (wanted) {
          c.trn = s.TRN.rec();
          c.date = date;
          c.code = code_of(c.trn.CD.view());
        }
        while (have_line && line_key == check_key) {
          if (wanted) {
            PayLine l{s.TAD.ADJNM.trimmed(), cents_of(s.TAD.ADJAMT)};
            const char kind = char(upper437(uint8_t(s.TAD.DEDUCTADD[0])));
            if (kind == 'E')
              c.earnings.push_back(std::move(l));
            else if (kind == 'D')
              c.deductions.push_back(std::move(l));
            else if (kind == 'T') {
              classify_tax(c, state, l);
              c.taxes.push_back(std::move(l));
            }
          }
          // A check whose lines could not all be read is never handed on.
          if (!read_line()) return lines.status();
        }
        if (wanted) fn(c);
      }
      if (!checks.status().ok()) return checks.status();
    }
  }
  return Status();
}

Status sums_by_employee(Session& s, const Period& p, std::map<std::string, PaySums>* out) {
  return for_each_check(s, p, [&](const CheckSums& c) { (*out)[c.code].add(c); });
}

Status sums_of_period(Session& s, const Period& p, PaySums* out) {
  return for_each_check(s, p, [&](const CheckSums& c) { out->add(c); });
}

}  // namespace pay
