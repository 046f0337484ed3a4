#include "pay/paycheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "data/range_cursor.h"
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

namespace {

// A record layer error as the operator reads it: the file's name first.
std::string file_error(const DataFile& f) {
  const std::string& n = f.def().file_name;
  return n.substr(0, n.find('.')) + ": " + f.error_text();
}

int failed(const DataFile& f, std::string* why) {
  if (why) *why = file_error(f);
  return f.error();
}

// The same as a Status.
Status failed(const DataFile& f) { return Status::Error(f.error(), file_error(f)); }

// Whether the category counts as taxable; a missing one does. 0 or the error
// of reading it.
int category_of(Session& s, std::string_view name, bool* taxable, std::string* why) {
  s.ADJ.clear();
  s.ADJ.NM = name;
  s.ADJ.get(s.ADJ.KEY);
  *taxable = true;
  if (s.ADJ.error() == kRecordNotFound) return 0;
  if (s.ADJ.error()) return failed(s.ADJ, why);
  *taxable = s.ADJ.TAXABLE == "Y";
  return 0;
}

}  // namespace

bool category_taxable(Session& s, std::string_view name) {
  bool taxable;
  std::string why;
  if (category_of(s, name, &taxable, &why)) program_stop(s, why);
  return taxable;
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
// not) taxable, as pay lines, with the totals. A standing adjustment that
// cannot be read fails the calculation: never a check short of it.
Status apply_standing(Session& s, const char* type, bool taxable, bool before_taxes) {
  const std::string employee = upper(s.TRN.CD.view());
  s.MAD.clear();
  s.MAD.CD = s.TRN.CD;
  s.MAD.DEDUCTADD = type;
  RangeCursor standing(s.MAD, s.MAD.MADKEY, [&] {
    return upper(s.MAD.CD.view()) == employee && upper(s.MAD.DEDUCTADD.view()) == type;
  });
  while (standing.next()) {
    const MadRec line = s.MAD.rec();
    bool counts;
    std::string why;
    if (int rc = category_of(s, line.ADJNM.view(), &counts, &why)) return Status::Error(rc, why);
    if (counts != taxable) continue;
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
  return standing.status().ok() ? Status() : failed(s.MAD);
}

}  // namespace

namespace {

std::string code_of(std::string_view cd) { return std::string(rtrim(upper(cd))); }

// Gross of the employee's stored checks, in cents, in *checks. 0 or the
// error of a read (never taken for the end of the checks).
int gross_of_checks(Session& s, const std::string& code, int64_t* checks, std::string* why) {
  *checks = 0;
  s.TRN.clear();
  s.TRN.CD = code;
  RangeCursor stored(s.TRN, s.TRN.KEY1, [&] { return code_of(s.TRN.CD.view()) == code; });
  while (stored.next()) *checks += s.TRN.GROSS.scaled();
  return stored.status().ok() ? 0 : failed(s.TRN, why);
}

// Gives the card the gross of the employee's stored checks when it holds less
// (a stop between adding a check and rewriting its card). Only while no other
// station has a claim on the employee: one that does may be between those two
// writes itself. This station's own claim on the employee (a calculation)
// serves and is kept. *mended tells whether the card was rewritten. 0 (also
// when the card is gone or left alone) or the error of a read or the rewrite.
int mend_card(Session& s, const std::string& code, int32_t card, bool* mended, std::string* why) {
  *mended = false;
  s.MST.get(card);
  if (s.MST.error() == kRecordNotFound) return 0;
  if (s.MST.error()) return failed(s.MST, why);
  if (code_of(s.MST.CD.view()) != code) return 0;
  const int64_t on_card = s.MST.GROSS_TODT.scaled();
  int64_t checks;
  if (int rc = gross_of_checks(s, code, &checks, why)) return rc;
  if (on_card >= checks) return 0;  // the usual case: nothing to mend, nothing locked
  // A code on several cards: whose checks are whose is not known.
  int cards = 0;
  s.MST.clear();
  s.MST.CD = code;
  RangeCursor same_code(s.MST, s.MST.KEY, [&] { return code_of(s.MST.CD.view()) == code; });
  while (cards < 2 && same_code.next()) ++cards;
  if (!same_code.status().ok()) return failed(s.MST, why);
  if (cards != 1) return 0;
  const bool own = s.claims.holds_employee(code);
  if (!own) {
    std::string reason;
    const int rc = s.claims.take_employee(code, &reason);
    if (rc == kNotAvailable) return 0;  // being paid elsewhere: that station mends it
    if (rc) {
      if (why) *why = std::string(Claims::kFileName) + ": " + reason;
      return rc;
    }
  }
  int rc = gross_of_checks(s, code, &checks, why);
  if (rc == 0) {
    s.MST.hold();
    s.MST.get(card);
    if (s.MST.error() == 0 && code_of(s.MST.CD.view()) == code && s.MST.GROSS_TODT.scaled() < checks) {
      s.MST.GROSS_TODT.set_scaled(checks);
      s.MST.put();
      *mended = s.MST.error() == 0;
    }
    if (s.MST.error() && s.MST.error() != kRecordNotFound) rc = failed(s.MST, why);
    s.MST.release();
  }
  if (!own) s.claims.release_employee(code);
  return rc;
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
  RangeCursor pair(s.TAD, s.TAD.TADKEY, [&] { return upper(s.TAD.EMPADJGRP()) == group; });
  while (pair.next()) found.push_back(s.TAD.pointer());
  if (!pair.status().ok()) return failed(s.TAD, why);
  for (int32_t rn : found) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) return failed(s.TAD, why);
  }
  s.TAD.clear();
  return 0;
}

// Looks for the stored check of the pair by TRN:KEY1: 0 when it is there,
// kRecordNotFound when not, kNotAvailable when it is held elsewhere, or the
// error of the read. `fresh`: read as the file is now, never from what this
// station read a moment before (a read with a hold checks the file first),
// for a decision to delete lines. The TRN buffer is left with what it held.
int find_check(Session& s, std::string_view employee, std::string_view date, std::string* why,
               bool fresh = false) {
  const TrnRec form = s.TRN.rec();
  s.TRN.clear();
  s.TRN.CD = employee;
  s.TRN.DT = date;
  if (fresh) s.TRN.hold();
  s.TRN.get(s.TRN.KEY1);
  int rc = s.TRN.error();
  if (rc && rc != kRecordNotFound && why) *why = file_error(s.TRN);
  if (fresh) {
    s.TRN.release();
    if (rc == kAlreadyHeld) rc = kNotAvailable;
  }
  s.TRN.rec() = form;
  return rc;
}

}  // namespace

int claim_check(Session& s, CheckState& c, std::string_view employee_in, std::string_view date_in,
                std::string* why) {
  if (holds_claim(c, employee_in, date_in)) return 0;
  // Copies: the pair may be the TRN buffer's own fields.
  const std::string employee(employee_in), date(date_in);
  release_claim(s, c);
  std::string reason;
  int rc = s.claims.take_employee(employee, &reason);
  if (rc) {
    if (why) *why = rc == kNotAvailable ? kBeingPaidElsewhere : std::string(Claims::kFileName) + ": " + reason;
    return rc;
  }
  c.claimed = true;
  c.claim_cd = employee;
  c.claim_dt = date;
  s.TAD.defer_sync(true);
  // Under the claim no other station writes lines of the pair; lines without
  // a stored check were left by a station that died.
  const int stored = find_check(s, employee, date, why, true);
  if (stored == kRecordNotFound) {
    rc = sweep_lines(s, employee, date, why);
  } else if (stored == kNotAvailable) {
    rc = stored;  // the stored check is held: a station is working on it
    if (why) *why = kBeingPaidElsewhere;
  } else {
    rc = stored;
  }
  if (rc) {
    s.claims.release_employee(employee);
    c.claimed = false;
    s.TAD.defer_sync(false);
  }
  return rc;
}

void release_claim(Session& s, CheckState& c) {
  if (!c.claimed) return;
  if (c.store_left == kLeftToStartUp) {
    // A store that failed could not tell whether its check reached the
    // file: the lines go only when it can now be read that it did not.
    const TrnRec form = s.TRN.rec();
    if (find_check(s, c.claim_cd.view(), c.claim_dt.view(), nullptr, true) != kRecordNotFound)
      s.check_lines.clear();
    s.TRN.rec() = form;
    c.store_left = nullptr;
  }
  delete_check_lines(s);
  s.claims.release_employee(c.claim_cd.view());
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
  return s.TAD.error() ? failed(s.TAD, why) : 0;
}

namespace {

// The calculation itself, under the claim.
Status calculate_lines(Session& s, CheckState& c) {
  if (!c.first) {
    delete_check_lines(s);
    s.TRN.TOTDED = 0.0;
    s.TRN.TOTADD = 0.0;
    s.TRN.NETAMT = 0.0;
    s.TRN.GROSS = 0.0;
    c.base = 0;
  }
  c.first = false;
  // The card as it is now: a stop after storing a check and before updating
  // the card left it short.
  if (c.employee) {
    const TrnRec form = s.TRN.rec();
    bool mended;
    std::string why;
    int rc = mend_card(s, code_of(form.CD.view()), c.employee, &mended, &why);
    s.TRN.rec() = form;
    if (rc) return Status::Error(rc, why);
    s.MST.get(c.employee);
    if (s.MST.error() == kRecordNotFound) return Status::Error(kRecordNotFound, kEmployeeDeleted);
    if (s.MST.error()) return failed(s.MST);
  }
  c.ytd = s.MST.GROSS_TODT.scaled();
  for (auto* ex : {&s.TRN.SUTAEXEMPT, &s.TRN.FUTAEXEMPT, &s.TRN.FICAEXEMPT, &s.TRN.MEDIEXEMPT}) *ex = 0.0;
  s.TRN.GROSS = base_wages(s.MST.rec(), s.TRN.HRSWRKD);
  c.base = s.TRN.GROSS;
  s.TRN.NETAMT = s.TRN.GROSS;
  if (Status st = apply_standing(s, "E", true, true); !st.ok()) return st;   // taxable earnings
  if (Status st = apply_standing(s, "D", false, true); !st.ok()) return st;  // pre-tax deductions
  if (s.MST.EMPCONT == "E")                                                 // contractors have no taxes withheld
    if (Status st = TAXCALC(s); !st.ok()) return st;
  if (Status st = apply_standing(s, "D", true, false); !st.ok()) return st;  // after-tax deductions
  return apply_standing(s, "E", false, false);                              // non-taxable earnings
}

}  // namespace

int calculate_check(Session& s, CheckState& c, std::string* why) {
  if (!holds_claim(c, s.TRN.CD.view(), s.TRN.DT.view())) {
    // A check calculated for another pair goes with that pair's claim.
    const TrnRec form = s.TRN.rec();
    release_claim(s, c);
    s.TRN.rec() = form;
    if (int rc = claim_check(s, c, s.TRN.CD.view(), s.TRN.DT.view(), why)) return rc;
  }
  const Status st = calculate_lines(s, c);
  if (st.ok()) return 0;
  // A check that could not be calculated whole is abandoned: its lines go
  // and so does the claim; what was typed stays.
  const TrnRec form = s.TRN.rec();
  release_claim(s, c);
  s.TRN.CD = form.CD;
  s.TRN.DT = form.DT;
  s.TRN.HRSWRKD = form.HRSWRKD;
  if (why) *why = st.text();
  return st.code();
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
  const Status st = TAXCALC(s);
  s.TRN.GROSS = gross;
  if (!st.ok()) program_stop(s, st.text());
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

namespace {

// A store that failed: what it left, and why.
int store_failed(CheckState& c, const char* left, int rc, const std::string& reason, std::string* why) {
  c.store_left = left;
  if (why) *why = std::string(left) + ": " + reason;
  return rc;
}

// A store that failed once the check record was (or may have been) added:
// its lines are the stored check's from now on, never this station's to
// delete, and the claim goes. Start-up raises the card, or sweeps the lines
// of a check that did not reach the file after all.
int left_on_disk(Session& s, CheckState& c, const char* left, int rc, const std::string& reason,
                 std::string* why) {
  const TrnRec check = s.TRN.rec();
  s.check_lines.clear();
  release_claim(s, c);
  s.TRN.rec() = check;
  return store_failed(c, left, rc, reason, why);
}

}  // namespace

int store_check(Session& s, CheckState& c, std::string* why) {
  c.store_left = nullptr;
  std::string reason;
  // The lines first: once the check record is on disk they must be too.
  if (int rc = sync_check_lines(s, &reason)) return store_failed(c, kNotStored, rc, reason, why);
  const TrnRec check = s.TRN.rec();
  s.MST.hold();
  s.MST.get(c.employee);
  if (int rc = s.MST.error()) {
    reason = file_error(s.MST);
    s.MST.release();
    s.TRN.rec() = check;
    if (rc != kRecordNotFound) return store_failed(c, kNotStored, rc, reason, why);
    if (why) *why = kEmployeeDeleted;
    return rc;
  }
  if (!c.first && s.MST.GROSS_TODT.scaled() != c.ytd) {
    // The taxes were computed from another year to date: the check is
    // calculated again, for the operator to see before it is stored.
    s.MST.release();
    s.TRN.rec() = check;
    if (int rc = calculate_check(s, c, why)) return rc;
    if (why) *why = kRecalculated;
    return kCheckRecalculated;
  }
  s.TRN.rec() = check;
  s.TRN.add();
  if (int rc = s.TRN.error()) {
    reason = file_error(s.TRN);
    s.MST.release();
    s.TRN.rec() = check;
    if (rc == kDuplicateKey) {
      // Stored meanwhile (not by this check): the lines are still this
      // station's own.
      if (why) *why = s.TRN.error_text();
      return rc;
    }
    // An add that reported an error may have reached the file all the same.
    std::string unread;
    const int there = find_check(s, check.CD.view(), check.DT.view(), &unread);
    if (there == kRecordNotFound) return store_failed(c, kNotStored, rc, reason, why);
    if (there == 0) return left_on_disk(s, c, kStoredCardLater, rc, reason, why);
    // Not known: the claim and the lines stay until the form gives the
    // check up (release_claim reads once more).
    return store_failed(c, kLeftToStartUp, rc, reason, why);
  }
  s.MST.GROSS_TODT += check.GROSS;
  // Durable with the next write of the file: a power cut before it leaves
  // the card short of this check, which start-up mends.
  s.MST.put_lazy();
  if (int rc = s.MST.error()) {
    // The check is stored with its lines (the commit point); the card,
    // rewritten or not, is mended from the checks. Taking the check out
    // again could fail as well and leave it without its lines, or leave a
    // card that was rewritten after all above its checks.
    reason = file_error(s.MST);
    s.MST.release();
    s.TRN.rec() = check;
    return left_on_disk(s, c, kStoredCardLater, rc, reason, why);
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
  if (s.MST.error() && s.MST.error() != kRecordNotFound) {
    program_stop(s, file_error(s.MST));
    return false;
  }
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

int check_stored(Session& s, std::string* why) {
  const TrnRec typed = s.TRN.rec();
  const int rc = find_check(s, typed.CD.view(), typed.DT.view(), why);
  if (rc == kNotAvailable && why) *why = kBeingPaidElsewhere;
  return rc;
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
  // The check's lines, as they are now: only these go. Read before anything
  // changes, so that a read error leaves the check as it is.
  std::vector<int32_t> lines;
  const std::string group = upper(stored.CD.str() + stored.DT.str());
  s.TAD.clear();
  s.TAD.CD = stored.CD;
  s.TAD.DT = stored.DT;
  RangeCursor of_check(s.TAD, s.TAD.TADKEY, [&] { return upper(s.TAD.EMPADJGRP()) == group; });
  while (of_check.next()) lines.push_back(s.TAD.pointer());
  if (!of_check.status().ok()) return give_up(failed(s.TAD, why));
  if (int err = move_year_to_date(s, stored.CD.view(), -stored.GROSS.value(), why)) return give_up(err);
  // The check before its lines: lines left by a crash in between belong to
  // no check and are swept, while a check without its lines would count. A
  // crash before the check goes leaves the card short of it, which start-up
  // mends (repair_year_to_date).
  s.TRN.get(check);
  if (s.TRN.error() == 0) s.TRN.del();
  if (s.TRN.error()) {
    *why = s.TRN.error_text();
    const int err = s.TRN.error();
    // The check is there still: the card as it was. When the delete may have
    // gone through (its text says so), the card stays lowered and the lines
    // stay: a check left there is raised back on its card at the next start
    // (repair_year_to_date), lines left without a check are swept then.
    if (err != kKeysBehind) {
      std::string ignored;
      move_year_to_date(s, stored.CD.view(), stored.GROSS.value(), &ignored);
    }
    return give_up(err);
  }
  // The check is gone: an error from here on says so, and the lines left
  // belong to no check (swept at the next start or claim of the pair).
  int rc = 0;
  for (int32_t rn : lines) {
    s.TAD.get(rn);
    if (s.TAD.error() == 0) s.TAD.del();
    if (s.TAD.error() && s.TAD.error() != kRecordNotFound) {
      *why = "Pay check deleted; its lines go at the next start: " + s.TAD.error_text();
      rc = kKeysBehind;
      break;
    }
  }
  s.claims.release(stored.CD.view(), stored.DT.view());
  s.TRN.clear();
  return rc;
}


Status repair_year_to_date(Session& s, int* mended_cards) {
  // Sums in cents: the year-to-date gross of the cards, and the gross of the
  // stored checks, by employee code as the keys compare it.
  struct Sums {
    int64_t cards = 0, checks = 0;
    int n_cards = 0;
    int32_t card = 0;
  };
  std::map<std::string, Sums> by_code;
  Status first_error;
  auto note = [&](const Status& st) {
    if (first_error.ok()) first_error = st;
  };
  s.TRN.scan([&](int32_t, const uint8_t* rec) {
    TrnRec t;
    std::memcpy(&t, rec, sizeof t);
    by_code[code_of(t.CD.view())].checks += t.GROSS.scaled();
  });
  // Without every check the sums say nothing: no card is mended.
  if (s.TRN.error()) note(failed(s.TRN));
  if (first_error.ok())
    s.MST.scan([&](int32_t rn, const uint8_t* rec) {
      MstRec m;
      std::memcpy(&m, rec, sizeof m);
      Sums& e = by_code[code_of(m.CD.view())];
      e.cards += m.GROSS_TODT.scaled();
      e.n_cards++;
      e.card = rn;
    });
  if (first_error.ok() && s.MST.error()) note(failed(s.MST));
  const bool read_all = first_error.ok();
  int mended = 0;
  for (auto& [code, e] : by_code) {
    if (!read_all) break;
    if (e.n_cards != 1 || e.cards >= e.checks) continue;
    bool done;
    std::string reason;
    if (int rc = mend_card(s, code, e.card, &done, &reason)) note(Status::Error(rc, reason));  // the other cards are still mended
    if (done) ++mended;
  }
  s.TRN.clear();
  s.MST.clear();
  if (mended_cards) *mended_cards = mended;
  return first_error;
}

namespace {

// One pair of the sweep: its lines go when it has no stored check and no
// station calculates a check of its employee. 0 or an error.
int sweep_pair(Session& s, const std::string& employee, const std::string& date, std::string* why) {
  if (s.claims.holds(employee, date)) return 0;  // this station's own check
  // The usual case first, without a lock: a stored check keeps its lines.
  int rc = find_check(s, employee, date, why);
  if (rc != kRecordNotFound) return rc == kNotAvailable ? 0 : rc;
  std::string reason;
  rc = s.claims.take(employee, date, &reason);
  if (rc == kNotAvailable) return 0;  // being calculated elsewhere: the lines are that station's
  if (rc) {
    if (why) *why = std::string(Claims::kFileName) + ": " + reason;
    return rc;
  }
  rc = find_check(s, employee, date, why, true);
  if (rc == 0) {
    // Stored: the lines are the check's.
  } else if (rc == kRecordNotFound) {
    rc = sweep_lines(s, employee, date, why);
  } else if (rc == kNotAvailable) {
    rc = 0;  // the check is held: a station is deleting it, lines and all
  }
  s.claims.release(employee, date);
  return rc;
}

}  // namespace

Status sweep_orphan_lines(Session& s) {
  int first = 0, errors = 0;
  std::string first_why;
  auto note = [&](int rc, const std::string& text) {
    if (errors++ == 0) {
      first = rc;
      first_why = text;
    }
  };
  // One pair after the other in TAD:TADKEY order: the first line of a pair
  // decides for all of its lines, and the cursor is then set past the pair.
  std::string last;
  s.TAD.clear();
  s.TAD.set_start(s.TAD.TADKEY);
  for (s.TAD.next();; s.TAD.next()) {
    const int e = s.TAD.error();
    if (e == kEndOfFile) break;
    if (e == kNotAvailable) continue;  // a line held: it is being worked on
    if (e) {
      note(e, file_error(s.TAD));
      break;
    }
    const std::string group = upper(s.TAD.EMPADJGRP());
    if (group == last) continue;
    last = group;
    const std::string employee = s.TAD.CD.str(), date = s.TAD.DT.str();
    std::string reason;
    if (int rc = sweep_pair(s, employee, date, &reason)) note(rc, reason);
    s.TAD.clear();
    s.TAD.CD = employee;
    s.TAD.DT = date;
    s.TAD.DEDUCTADD = "\xFF";  // above every type: past the pair's lines
    s.TAD.set(s.TAD.TADKEY, INT32_MAX);
    if (s.TAD.error()) {
      note(s.TAD.error(), file_error(s.TAD));
      break;
    }
  }
  s.TAD.clear();
  s.TRN.clear();
  if (errors == 0) return Status();
  return Status::Error(first, errors == 1 ? first_why : first_why + " (" + std::to_string(errors - 1) + " more errors)");
}

}  // namespace pay
