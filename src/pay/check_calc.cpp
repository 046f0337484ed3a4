// The pay check's calculation: base wages, the standing earnings and
// deductions in their order, the taxes, and the totals after a line changed.
#include <algorithm>

#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "pay/check_internal.h"
#include "pay/paycheck.h"

namespace pay {

using check::failed;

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

Status taxable_category(Session& s, std::string_view name, bool* taxable) {
  s.ADJ.clear();
  s.ADJ.NM = name;
  s.ADJ.get(s.ADJ.KEY);
  *taxable = true;
  if (s.ADJ.error() == kRecordNotFound) return Status();
  if (s.ADJ.error()) return failed(s.ADJ);
  *taxable = s.ADJ.TAXABLE == "Y";
  return Status();
}

bool category_taxable(Session& s, std::string_view name) {
  bool taxable;
  if (Status st = taxable_category(s, name, &taxable); !st.ok()) program_stop(s, st.text());
  return taxable;
}

void add_check_line(Session& s, std::string_view type, std::string_view name, double amount,
                    std::vector<int32_t>* lines) {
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
  if (lines) lines->push_back(s.TAD.pointer());
}

void line_written_totals(Session& s, int16_t request, std::string_view type, double amount, double old) {
  const double delta = request == kAdd ? amount : request == kChange ? amount - old : -amount;
  if (type == "E") {
    s.TRN.GROSS += delta;
    s.TRN.TOTADD += delta;
    s.TRN.NETAMT += delta;
  } else {
    s.TRN.TOTDED += delta;
    s.TRN.NETAMT -= delta;
  }
}

void PayCheck::add_line(std::string_view type, std::string_view name, double amount) {
  add_check_line(s_, type, name, amount, &lines_);
}

void PayCheck::delete_lines() {
  for (int32_t rn : lines_) {
    s_.TAD.get(rn);
    if (s_.TAD.error() == 0) s_.TAD.del();
    if (s_.TAD.error() && s_.TAD.error() != kRecordNotFound) program_stop(s_, s_.TAD.error_text());
  }
  lines_.clear();
}

void PayCheck::note_line(int16_t request, int32_t recno) {
  if (request == kAdd) lines_.push_back(recno);
  if (request == kDelete) lines_.erase(std::remove(lines_.begin(), lines_.end(), recno), lines_.end());
}

namespace {

// The employee's standing adjustments of one type whose category is (or is
// not) taxable, as pay lines of `c`, with the totals. A standing adjustment
// that cannot be read fails the calculation: never a check short of it.
Status apply_standing(Session& s, PayCheck& c, const char* type, bool taxable, bool before_taxes) {
  const std::string employee = upper(s.TRN.CD.view());
  s.MAD.clear();
  s.MAD.CD = s.TRN.CD;
  s.MAD.DEDUCTADD = type;
  RangeCursor standing(s.MAD, s.MAD.MADKEY,
                       [&] { return upper(s.MAD.CD.view()) == employee && upper(s.MAD.DEDUCTADD.view()) == type; });
  while (standing.next()) {
    const MadRec line = s.MAD.rec();
    bool counts;
    if (Status st = taxable_category(s, line.ADJNM.view(), &counts); !st.ok()) return st;
    if (counts != taxable) continue;
    c.add_line(line.DEDUCTADD.view(), line.ADJNM.view(), line.ADJAMT);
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
  return standing.status().ok() ? Status() : failed(s.MAD);
}

}  // namespace

// The calculation itself, under the claim.
Status PayCheck::calculate_lines() {
  if (!first_) {
    delete_lines();
    s_.TRN.TOTDED = 0.0;
    s_.TRN.TOTADD = 0.0;
    s_.TRN.NETAMT = 0.0;
    s_.TRN.GROSS = 0.0;
    base_ = 0;
  }
  first_ = false;
  // The card as it is now: a stop after storing a check and before updating
  // the card left it short.
  if (employee_) {
    bool mended;
    {
      check::KeepBuffer form(s_.TRN);
      if (Status st = check::mend_card(s_, check::code_of(form.kept().CD.view()), employee_, &mended); !st.ok())
        return st;
    }
    s_.MST.get(employee_);
    if (s_.MST.error() == kRecordNotFound) return Status::Error(kRecordNotFound, kEmployeeDeleted);
    if (s_.MST.error()) return failed(s_.MST);
  }
  ytd_ = s_.MST.GROSS_TODT.scaled();
  for (auto* ex : {&s_.TRN.SUTAEXEMPT, &s_.TRN.FUTAEXEMPT, &s_.TRN.FICAEXEMPT, &s_.TRN.MEDIEXEMPT}) *ex = 0.0;
  s_.TRN.GROSS = base_wages(s_.MST.rec(), s_.TRN.HRSWRKD);
  base_ = s_.TRN.GROSS;
  s_.TRN.NETAMT = s_.TRN.GROSS;
  if (Status st = apply_standing(s_, *this, "E", true, true); !st.ok()) return st;   // taxable earnings
  if (Status st = apply_standing(s_, *this, "D", false, true); !st.ok()) return st;  // pre-tax deductions
  if (s_.MST.EMPCONT == "E")                                                         // contractors: no taxes withheld
    if (Status st = TAXCALC(s_, &lines_); !st.ok()) return st;
  if (Status st = apply_standing(s_, *this, "D", true, false); !st.ok()) return st;  // after-tax deductions
  return apply_standing(s_, *this, "E", false, false);                               // non-taxable earnings
}

Status PayCheck::calculate() {
  if (!holds_claim(s_.TRN.CD.view(), s_.TRN.DT.view())) {
    // A check calculated for another pair goes with that pair's claim.
    {
      check::KeepBuffer form(s_.TRN);
      abandon();
    }
    if (Status st = claim(s_.TRN.CD.view(), s_.TRN.DT.view()); !st.ok()) return st;
  }
  const Status st = calculate_lines();
  if (st.ok()) return st;
  // A check that could not be calculated whole is abandoned: its lines go
  // and so does the claim; what was typed stays.
  const TrnRec form = s_.TRN.rec();
  abandon();
  s_.TRN.CD = form.CD;
  s_.TRN.DT = form.DT;
  s_.TRN.HRSWRKD = form.HRSWRKD;
  return st;
}

Status PayCheck::recompute_taxes() {
  std::vector<int32_t> keep;
  for (int32_t rn : lines_) {
    s_.TAD.get(rn);
    if (s_.TAD.error() == 0 && s_.TAD.DEDUCTADD == "T") {
      s_.TRN.TOTDED -= s_.TAD.ADJAMT.value();
      s_.TRN.NETAMT += s_.TAD.ADJAMT.value();
      s_.TAD.del();
      if (s_.TAD.error()) program_stop(s_, s_.TAD.error_text());
    } else if (s_.TAD.error() == 0) {
      keep.push_back(rn);
    }
  }
  lines_ = keep;
  if (s_.MST.EMPCONT != "E") return Status();
  // The check's gross holds its non-taxable earnings too; the taxes are
  // computed on the wages without them, as in the first calculation.
  double untaxed = 0;
  for (int32_t rn : lines_) {
    s_.TAD.get(rn);
    if (s_.TAD.error() == 0 && s_.TAD.DEDUCTADD == "E") {
      const TadRec line = s_.TAD.rec();
      bool taxable;
      if (Status st = taxable_category(s_, line.ADJNM.view(), &taxable); !st.ok()) return st;
      if (!taxable) untaxed += line.ADJAMT.value();
    }
  }
  const double gross = s_.TRN.GROSS;
  s_.TRN.GROSS = gross - untaxed;
  const Status st = TAXCALC(s_, &lines_);
  s_.TRN.GROSS = gross;
  return st;
}

Status PayCheck::line_changed(int16_t request, std::string_view type, double amount, double old, bool taxable) {
  const double delta = request == kAdd ? amount : request == kChange ? amount - old : -amount;
  bool again;
  if (type == "E") {
    s_.TRN.GROSS += delta;
    s_.TRN.TOTADD += delta;
    s_.TRN.NETAMT += delta;
    again = taxable;
  } else if (type == "T") {
    // A tax withheld by hand: off the net pay, not off the wages. It goes
    // when the taxes are computed again, like every tax line.
    s_.TRN.TOTDED += delta;
    s_.TRN.NETAMT -= delta;
    again = false;
  } else {
    s_.TRN.TOTDED += delta;
    s_.TRN.NETAMT -= delta;
    if (!taxable) s_.TRN.GROSS -= delta;
    again = !taxable;
  }
  return again ? recompute_taxes() : Status();
}

}  // namespace pay
