#include "pay/paycheck.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "frame/procedures.h"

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

namespace {

std::string code_of(std::string_view cd) { return std::string(rtrim(upper(cd))); }

// Gives the card the gross of the employee's stored checks when it holds less
// (a stop between adding a check and rewriting its card). Only while no other
// station has a claim on any date of the employee: one that does may be
// between those two writes itself. True when the card was rewritten.
// Gross of the employee's stored checks, in cents.
int64_t gross_of_checks(Session& s, const std::string& code) {
  int64_t checks = 0;
  s.TRN.clear();
  s.TRN.CD = code;
  s.TRN.set(s.TRN.KEY1);
  for (s.TRN.next(); s.TRN.error() == 0 && code_of(s.TRN.CD.view()) == code; s.TRN.next())
    checks += s.TRN.GROSS.scaled();
  return checks;
}

bool mend_card(Session& s, const std::string& code, int32_t card) {
  s.MST.get(card);
  if (s.MST.error() || code_of(s.MST.CD.view()) != code || s.MST.GROSS_TODT.scaled() >= gross_of_checks(s, code))
    return false;  // the usual case: nothing to mend, nothing locked
  // A code on several cards: whose checks are whose is not known.
  int cards = 0;
  s.MST.clear();
  s.MST.CD = code;
  s.MST.set(s.MST.KEY);
  for (s.MST.next(); s.MST.error() == 0 && code_of(s.MST.CD.view()) == code && cards < 2; s.MST.next()) ++cards;
  if (cards != 1 || s.claims.take_employee(code)) return false;
  const int64_t checks = gross_of_checks(s, code);
  bool mended = false;
  s.MST.hold();
  s.MST.get(card);
  if (s.MST.error() == 0 && code_of(s.MST.CD.view()) == code && s.MST.GROSS_TODT.scaled() < checks) {
    s.MST.GROSS_TODT.set_scaled(checks);
    s.MST.put();
    mended = s.MST.error() == 0;
  }
  s.MST.release();
  s.claims.release_employee(code);
  return mended;
}

}  // namespace

bool holds_claim(const CheckState& c, std::string_view employee, std::string_view date) {
  return c.claimed && compare_text(upper(c.claim_cd.view()), upper(employee)) == 0 &&
         compare_text(upper(c.claim_dt.view()), upper(date)) == 0;
}

namespace {

// Deletes every pay line of the pair (the TAD:TADKEY range).
int sweep_lines(Session& s, std::string_view employee, std::string_view date, std::string* why) {
  s.TAD.clear();
  s.TAD.CD = employee;
  s.TAD.DT = date;
  const std::string group = upper(s.TAD.EMPADJGRP());
  std::vector<int32_t> found;
  s.TAD.set(s.TAD.TADKEY);
  for (s.TAD.next(); s.TAD.error() == 0 && upper(s.TAD.EMPADJGRP()) == group; s.TAD.next())
    found.push_back(s.TAD.pointer());
  for (int32_t rn : found) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) {
      if (why) *why = s.TAD.error_text();
      return s.TAD.error();
    }
  }
  s.TAD.clear();
  return 0;
}

}  // namespace

int claim_check(Session& s, CheckState& c, std::string_view employee_in, std::string_view date_in,
                std::string* why) {
  if (holds_claim(c, employee_in, date_in)) return 0;
  // Copies: the pair may be the TRN buffer's own fields.
  const std::string employee(employee_in), date(date_in);
  release_claim(s, c);
  std::string reason;
  int rc = s.claims.take(employee, date, &reason);
  if (rc) {
    if (why) *why = rc == kNotAvailable ? kBeingPaidElsewhere : reason;
    return rc;
  }
  c.claimed = true;
  c.claim_cd = employee;
  c.claim_dt = date;
  s.TAD.defer_sync(true);
  // Under the claim no other station writes lines of the pair; lines without
  // a stored check were left by a station that died.
  const TrnRec form = s.TRN.rec();
  s.TRN.clear();
  s.TRN.CD = employee;
  s.TRN.DT = date;
  s.TRN.get(s.TRN.KEY1);
  const int stored = s.TRN.error();
  s.TRN.rec() = form;
  if (stored == kRecordNotFound) {
    rc = sweep_lines(s, employee, date, why);
  } else if (stored == kNotAvailable) {
    rc = stored;  // the stored check is held: a station is working on it
    if (why) *why = kBeingPaidElsewhere;
  } else if (stored) {
    rc = stored;
    if (why) *why = s.TRN.error_text();
  }
  if (rc) {
    s.claims.release(employee, date);
    c.claimed = false;
    s.TAD.defer_sync(false);
  }
  return rc;
}

void release_claim(Session& s, CheckState& c) {
  if (!c.claimed) return;
  delete_check_lines(s);
  s.claims.release(c.claim_cd.view(), c.claim_dt.view());
  s.TAD.defer_sync(false);
  c.claimed = false;
  c.first = true;
  c.base = 0;
  s.TRN.GROSS = 0.0;
  s.TRN.TOTADD = 0.0;
  s.TRN.TOTDED = 0.0;
  s.TRN.NETAMT = 0.0;
}

int sync_check_lines(Session& s, std::string* why) {
  s.TAD.sync();
  if (s.TAD.error() && why) *why = s.TAD.error_text();
  return s.TAD.error();
}

int calculate_check(Session& s, CheckState& c, std::string* why) {
  if (!holds_claim(c, s.TRN.CD.view(), s.TRN.DT.view())) {
    // A check calculated for another pair goes with that pair's claim.
    const TrnRec form = s.TRN.rec();
    release_claim(s, c);
    s.TRN.rec() = form;
    if (int rc = claim_check(s, c, s.TRN.CD.view(), s.TRN.DT.view(), why)) return rc;
  }
  if (!c.first) {
    delete_check_lines(s);
    s.TRN.TOTDED = 0.0;
    s.TRN.TOTADD = 0.0;
    s.TRN.NETAMT = 0.0;
    s.TRN.GROSS = 0.0;
    c.base = 0;
  }
  c.first = false;
  // The card as it is now: another station may have stored a check since,
  // or stopped after storing one and before updating the card.
  if (c.employee) {
    const TrnRec form = s.TRN.rec();
    mend_card(s, code_of(form.CD.view()), c.employee);
    s.TRN.rec() = form;
    s.MST.get(c.employee);
  }
  for (auto* ex : {&s.TRN.SUTAEXEMPT, &s.TRN.FUTAEXEMPT, &s.TRN.FICAEXEMPT, &s.TRN.MEDIEXEMPT}) *ex = 0.0;
  s.TRN.GROSS = base_wages(s.MST.rec(), s.TRN.HRSWRKD);
  c.base = s.TRN.GROSS;
  s.TRN.NETAMT = s.TRN.GROSS;
  apply_standing(s, "E", true, true);    // taxable earnings
  apply_standing(s, "D", false, true);   // pre-tax deductions
  if (s.MST.EMPCONT == "E") TAXCALC(s);  // contractors have no taxes withheld
  apply_standing(s, "D", true, false);   // after-tax deductions
  apply_standing(s, "E", false, false);  // non-taxable earnings
  return 0;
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
  // The lines first: once the check record is on disk they must be too.
  if (int rc = sync_check_lines(s, why)) return rc;
  const TrnRec check = s.TRN.rec();
  s.MST.hold();
  s.MST.get(c.employee);
  if (int rc = s.MST.error()) {
    *why = s.MST.error_text();
    s.MST.release();
    return rc;
  }
  s.TRN.add();
  if (int rc = s.TRN.error()) {
    *why = s.TRN.error_text();
    s.MST.release();
    return rc;
  }
  const int32_t stored = s.TRN.pointer();
  s.MST.GROSS_TODT += check.GROSS;
  s.MST.put();
  if (int rc = s.MST.error()) {
    // Without the year-to-date gross the check must not stand.
    *why = s.MST.error_text();
    s.MST.release();
    s.TRN.get(stored);
    if (s.TRN.error() == 0) s.TRN.del();
    s.TRN.rec() = check;
    return rc;
  }
  s.check_lines.clear();  // the lines belong to a stored check now
  release_claim(s, c);
  s.TRN.rec() = check;
  return 0;
}

bool find_employee(Session& s, CheckState& c) {
  s.MST.clear();
  s.MST.CD = s.TRN.CD;
  s.MST.get(s.MST.KEY);
  if (s.MST.error()) {
    const int16_t saved = s.REQUEST;
    s.REQUEST = kSelect;
    MSTTBL(s);
    const bool chosen = s.REQUEST == 0;
    s.REQUEST = saved;
    s.TRN.CD = s.MST.CD;
    if (!chosen) return false;
  }
  c.employee = s.MST.pointer();
  return true;
}

bool check_stored(Session& s) {
  const TrnRec typed = s.TRN.rec();
  s.TRN.get(s.TRN.KEY1);
  const bool stored = s.TRN.error() == 0;
  s.TRN.rec() = typed;
  return stored;
}

Verdict pay_line_category(Form& f, Session& s) {
  Verdict v = f.lookup(
      s.ADJ, s.ADJ.KEY, [&] { s.ADJ.NM = s.TAD.ADJNM; }, [&] { ADJTBL(s); }, [&] { s.TAD.ADJNM = s.ADJ.NM; });
  if (v.kind != Verdict::Next) return v;
  // A line's type comes from its category (found in any case), and so does
  // its name as stored: "bonus" is kept as "BONUS", so that the lines of one
  // category never split.
  s.ADJ.clear();
  s.ADJ.NM = s.TAD.ADJNM;
  s.ADJ.get(s.ADJ.KEY);
  if (s.ADJ.error() == 0) {
    s.TAD.ADJNM = s.ADJ.NM;
    s.TAD.DEDUCTADD = s.ADJ.DEDUCTADD;
    f.loop().show(f.loop().current());
  }
  return v;
}

void pay_line_written(Session& s, int16_t request, int32_t recno) {
  if (request == kAdd) s.check_lines.push_back(recno);
  if (request == kDelete)
    s.check_lines.erase(std::remove(s.check_lines.begin(), s.check_lines.end(), recno), s.check_lines.end());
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

namespace {

// The year-to-date gross of the employee's card moved by `amount` under a
// hold. 0 when done or when there is no card.
int move_year_to_date(Session& s, std::string_view employee, double amount, std::string* why) {
  s.MST.clear();
  s.MST.CD = employee;
  s.MST.get(s.MST.KEY);
  if (s.MST.error() == kRecordNotFound) return 0;
  if (s.MST.error() == 0) {
    const int32_t card = s.MST.pointer();
    s.MST.hold();
    s.MST.get(card);
    if (s.MST.error() == kRecordNotFound) return 0;  // deleted meanwhile
    if (s.MST.error() == 0) {
      s.MST.GROSS_TODT += amount;
      s.MST.put();
    }
  }
  if (s.MST.error() == 0) return 0;
  *why = s.MST.error_text();
  const int err = s.MST.error();
  s.MST.release();
  return err;
}

}  // namespace

int delete_check(Session& s, std::string* why) {
  const int32_t check = s.TRN.pointer();
  // Held first: a second station deleting the same check waits, then finds
  // it gone, so its gross is taken off once.
  s.TRN.hold();
  s.TRN.get(check);
  if (s.TRN.error()) {
    *why = s.TRN.error_text();
    return s.TRN.error();
  }
  const TrnRec stored = s.TRN.rec();
  // The pair's claim while its lines go: a crash leaves them to no check and
  // no live claim, and the next claim sweeps them.
  std::string reason;
  if (int rc = s.claims.take(stored.CD.view(), stored.DT.view(), &reason)) {
    *why = rc == kNotAvailable ? kBeingPaidElsewhere : reason;
    s.TRN.release();
    s.TRN.rec() = stored;
    return rc;
  }
  auto give_up = [&](int err) {
    s.TRN.release();
    s.claims.release(stored.CD.view(), stored.DT.view());
    s.TRN.rec() = stored;
    return err;
  };
  if (int err = move_year_to_date(s, stored.CD.view(), -stored.GROSS.value(), why)) return give_up(err);
  // The check's lines, as they are now: only these go.
  std::vector<int32_t> lines;
  const std::string group = upper(stored.CD.str() + stored.DT.str());
  s.TAD.clear();
  s.TAD.CD = stored.CD;
  s.TAD.DT = stored.DT;
  s.TAD.set(s.TAD.TADKEY);
  for (s.TAD.next(); s.TAD.error() == 0 || s.TAD.error() == kNotAvailable; s.TAD.next())
    if (s.TAD.error() == 0) {
      if (upper(s.TAD.EMPADJGRP()) != group) break;
      lines.push_back(s.TAD.pointer());
    }
  // The check before its lines: lines left by a crash in between belong to
  // no check and are swept, while a check without its lines would count. A
  // crash before the check goes leaves the card short of it, which start-up
  // mends (repair_year_to_date).
  s.TRN.get(check);
  if (s.TRN.error() == 0) s.TRN.del();
  if (s.TRN.error()) {
    *why = s.TRN.error_text();
    const int err = s.TRN.error();
    std::string ignored;
    move_year_to_date(s, stored.CD.view(), stored.GROSS.value(), &ignored);  // the card as it was
    return give_up(err);
  }
  int rc = 0;
  for (int32_t rn : lines) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) {
      *why = s.TAD.error_text();
      rc = s.TAD.error();
      break;
    }
  }
  s.claims.release(stored.CD.view(), stored.DT.view());
  s.TRN.clear();
  return rc;
}


int repair_year_to_date(Session& s) {
  // Sums in cents: the year-to-date gross of the cards, and the gross of the
  // stored checks, by employee code as the keys compare it.
  struct Sums {
    int64_t cards = 0, checks = 0;
    int n_cards = 0;
    int32_t card = 0;
  };
  std::map<std::string, Sums> by_code;
  s.TRN.scan([&](int32_t, const uint8_t* rec) {
    TrnRec t;
    std::memcpy(&t, rec, sizeof t);
    by_code[code_of(t.CD.view())].checks += t.GROSS.scaled();
  });
  s.MST.scan([&](int32_t rn, const uint8_t* rec) {
    MstRec m;
    std::memcpy(&m, rec, sizeof m);
    Sums& e = by_code[code_of(m.CD.view())];
    e.cards += m.GROSS_TODT.scaled();
    e.n_cards++;
    e.card = rn;
  });
  int mended = 0;
  for (auto& [code, e] : by_code) {
    if (e.n_cards != 1 || e.cards >= e.checks) continue;
    if (mend_card(s, code, e.card)) ++mended;
  }
  s.TRN.clear();
  s.MST.clear();
  return mended;
}

}  // namespace pay
