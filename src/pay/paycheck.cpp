#include "pay/paycheck.h"

#include <algorithm>

namespace pay {

double per_period(double yearly, std::string_view period) {
  if (period == "W") return yearly / 52;
  if (period == "S") return yearly / 12 / 2;
  if (period == "B") return yearly / 52 * 2;
  return yearly / 12;
}

double base_wages(const MstRec& card, double hours) {
  if (card.MTHHRLY == "A") return round_to(per_period(card.GROSS, card.SALPERIOD.view()), 2);
  return round_to(card.GROSS.value() * hours, 2);
}

bool category_taxable(Session& s, std::string_view name) {
  s.ADJ.clear();
  s.ADJ.NM = name;
  s.ADJ.get(s.ADJ.KEY);
  return s.ADJ.error() != 0 || s.ADJ.TAXABLE == "Y";
}

void add_check_line(Session& s, std::string_view type, std::string_view name, double amount) {
  s.TAD.clear();
  s.TAD.CD = s.TRN.CD;
  s.TAD.DT = s.TRN.DT;
  s.TAD.DEDUCTADD = type;
  s.TAD.ADJNM = name;
  s.TAD.ADJAMT = amount;
  s.TAD.add();
  if (s.TAD.error()) {
    // A lost pay line would make every total of the check wrong.
    program_stop(s, s.TAD.error_text());
    return;
  }
  s.check_lines.push_back(s.TAD.pointer());
}

void delete_check_lines(Session& s) {
  for (int32_t rn : s.check_lines) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) program_stop(s, s.TAD.error_text());
  }
  s.check_lines.clear();
}

namespace {

// The employee's standing adjustments of one type whose category is (or is
// not) taxable, as pay lines, with the totals.
void apply_standing(Session& s, const char* type, bool taxable, bool before_taxes) {
  const std::string employee = upper(s.TRN.CD.view());
  s.MAD.clear();
  s.MAD.CD = s.TRN.CD;
  s.MAD.DEDUCTADD = type;
  s.MAD.set(s.MAD.MADKEY);
  for (s.MAD.next(); s.MAD.error() == 0; s.MAD.next()) {
    if (upper(s.MAD.CD.view()) != employee || upper(s.MAD.DEDUCTADD.view()) != type) break;
    const MadRec line = s.MAD.rec();
    if (category_taxable(s, line.ADJNM.view()) != taxable) continue;
    add_check_line(s, line.DEDUCTADD.view(), line.ADJNM.view(), line.ADJAMT);
    const double amount = line.ADJAMT;
    if (line.DEDUCTADD == "E") {
      s.TRN.GROSS += amount;
      s.TRN.TOTADD += amount;
      s.TRN.NETAMT += amount;
    } else {
      if (before_taxes) s.TRN.GROSS -= amount;
      s.TRN.TOTDED += amount;
      s.TRN.NETAMT -= amount;
    }
  }
}

}  // namespace

void calculate_check(Session& s, CheckState& c) {
  if (!c.first) {
    delete_check_lines(s);
    s.TRN.TOTDED = 0.0;
    s.TRN.TOTADD = 0.0;
    s.TRN.NETAMT = 0.0;
    s.TRN.GROSS = 0.0;
    c.base = 0;
  }
  c.first = false;
  // The card as it is now: another station may have stored a check since.
  if (c.employee) s.MST.get(c.employee);
  for (auto* ex : {&s.TRN.SUTAEXEMPT, &s.TRN.FUTAEXEMPT, &s.TRN.FICAEXEMPT, &s.TRN.MEDIEXEMPT}) *ex = 0.0;
  s.TRN.GROSS = base_wages(s.MST.rec(), s.TRN.HRSWRKD);
  c.base = s.TRN.GROSS;
  s.TRN.NETAMT = s.TRN.GROSS;
  apply_standing(s, "E", true, true);    // taxable earnings
  apply_standing(s, "D", false, true);   // pre-tax deductions
  if (s.MST.EMPCONT == "E") TAXCALC(s);  // contractors have no taxes withheld
  apply_standing(s, "D", true, false);   // after-tax deductions
  apply_standing(s, "E", false, false);  // non-taxable earnings
}

void recompute_taxes(Session& s) {
  std::vector<int32_t> keep;
  for (int32_t rn : s.check_lines) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0 && s.TAD.DEDUCTADD == "T") {
      s.TRN.TOTDED -= s.TAD.ADJAMT.value();
      s.TRN.NETAMT += s.TAD.ADJAMT.value();
      s.TAD.del();
      if (s.TAD.error()) program_stop(s, s.TAD.error_text());
    } else if (s.TAD.error() == 0) {
      keep.push_back(rn);
    }
  }
  s.check_lines = keep;
  if (s.MST.EMPCONT != "E") return;
  // The check's gross holds its non-taxable earnings too; the taxes are
  // computed on the wages without them, as in the first calculation.
  double untaxed = 0;
  for (int32_t rn : s.check_lines) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0 && s.TAD.DEDUCTADD == "E") {
      const TadRec line = s.TAD.rec();
      if (!category_taxable(s, line.ADJNM.view())) untaxed += line.ADJAMT.value();
    }
  }
  const double gross = s.TRN.GROSS;
  s.TRN.GROSS = gross - untaxed;
  TAXCALC(s);
  s.TRN.GROSS = gross;
}

void line_written(Session& s, int16_t request, std::string_view type, double amount, double old, bool taxable) {
  const double delta = request == kAdd ? amount : request == kChange ? amount - old : -amount;
  bool again;
  if (type == "E") {
    s.TRN.GROSS += delta;
    s.TRN.TOTADD += delta;
    s.TRN.NETAMT += delta;
    again = taxable;
  } else if (type == "T") {
    // A tax withheld by hand: off the net pay, not off the wages. It goes
    // when the taxes are computed again, like every tax line.
    s.TRN.TOTDED += delta;
    s.TRN.NETAMT -= delta;
    again = false;
  } else {
    s.TRN.TOTDED += delta;
    s.TRN.NETAMT -= delta;
    if (!taxable) s.TRN.GROSS -= delta;
    again = !taxable;
  }
  if (again) recompute_taxes(s);
}

int store_check(Session& s, CheckState& c, std::string* why) {
  s.TRN.add();
  if (s.TRN.error()) {
    *why = s.TRN.error_text();
    return s.TRN.error();
  }
  const int32_t check = s.TRN.pointer();
  const TrnRec stored = s.TRN.rec();
  s.MST.hold();
  s.MST.get(c.employee);
  if (s.MST.error() == 0) {
    s.MST.GROSS_TODT += stored.GROSS;
    s.MST.put();
  }
  if (s.MST.error()) {
    // Without the year-to-date gross the check must not stand.
    int err = s.MST.error();
    *why = s.MST.error_text();
    s.MST.release();
    s.TRN.get(check);
    if (s.TRN.error() == 0) s.TRN.del();
    s.TRN.rec() = stored;
    return err;
  }
  s.check_lines.clear();  // the lines belong to a stored check now
  return 0;
}

}  // namespace pay
