// Start-up's repair: cards short of their employee's stored checks get the
// sum of those checks; pay lines of no check and no live calculation go.
#include "pay/check_repair.h"

#include <climits>
#include <cstring>
#include <map>

#include "data/range_cursor.h"
#include "pay/check_internal.h"
#include "pay/paycheck.h"

namespace pay {

namespace check {

namespace {

// Gross of the employee's stored checks, in cents, in *checks; the error of
// a read (never taken for the end of the checks).
Status gross_of_checks(Session& s, const std::string& code, int64_t* checks) {
  *checks = 0;
  s.TRN.clear();
  s.TRN.CD = code;
  RangeCursor stored(s.TRN, s.TRN.KEY1, [&] { return code_of(s.TRN.CD.view()) == code; });
  while (stored.next()) *checks += s.TRN.GROSS.scaled();
  return stored.status().ok() ? Status() : failed(s.TRN);
}

}  // namespace

Status mend_card(Session& s, const std::string& code, int32_t card, bool* mended) {
  *mended = false;
  s.MST.get(card);
  if (s.MST.error() == kRecordNotFound) return Status();
  if (s.MST.error()) return failed(s.MST);
  if (code_of(s.MST.CD.view()) != code) return Status();
  const int64_t on_card = s.MST.GROSS_TODT.scaled();
  int64_t checks;
  if (Status st = gross_of_checks(s, code, &checks); !st.ok()) return st;
  if (on_card >= checks) return Status();  // the usual case: nothing to mend, nothing locked
  // A code on several cards: whose checks are whose is not known.
  int cards = 0;
  s.MST.clear();
  s.MST.CD = code;
  RangeCursor same_code(s.MST, s.MST.KEY, [&] { return code_of(s.MST.CD.view()) == code; });
  while (cards < 2 && same_code.next()) ++cards;
  if (!same_code.status().ok()) return failed(s.MST);
  if (cards != 1) return Status();
  const bool own = s.claims.holds_employee(code);
  if (!own) {
    const Status claimed = s.claims.take_employee(code);
    if (claimed.code() == kNotAvailable) return Status();  // being paid elsewhere: that station mends it
    if (!claimed.ok()) return claimed.with_context(Claims::kFileName);
  }
  Status st = gross_of_checks(s, code, &checks);
  if (st.ok()) {
    s.MST.hold();
    s.MST.get(card);
    if (s.MST.error() == 0 && code_of(s.MST.CD.view()) == code && s.MST.GROSS_TODT.scaled() < checks) {
      s.MST.GROSS_TODT.set_scaled(checks);
      s.MST.put();
      *mended = s.MST.error() == 0;
    }
    if (s.MST.error() && s.MST.error() != kRecordNotFound) st = failed(s.MST);
    s.MST.release();
  }
  if (!own) s.claims.release_employee(code);
  return st;
}

}  // namespace check

using check::code_of;
using check::failed;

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
    note(check::mend_card(s, code, e.card, &done));  // the other cards are still mended
    if (done) ++mended;
  }
  s.TRN.clear();
  s.MST.clear();
  if (mended_cards) *mended_cards = mended;
  return first_error;
}

namespace {

// The pay lines in TAD:TADKEY order from the first entry on: a held line is
// passed (it is being worked on); any other failure stops the walk, with
// status() set. skip_pair() goes on after every entry of the buffer's key
// value.
class LineWalk : public RangeCursorBase {
 public:
  explicit LineWalk(TadFile& f) : RangeCursorBase(f, f.TADKEY) {}
  bool next() {
    if (done_) return false;
    if (!started_) {
      started_ = true;
      f_.set_start(key_);
      if (f_.error()) return stop_on_error();
    }
    for (;;) {
      const int rc = step();
      if (rc == kOk) return true;
      if (rc == kEndOfFile) return stop_at_end();
      if (rc != kNotAvailable) return stop_on_error();
    }
  }
  bool skip_pair() {
    f_.set(key_, INT32_MAX);
    return f_.error() ? stop_on_error() : true;
  }

 private:
  bool stop_on_error() {
    status_ = status_of(f_);
    done_ = true;
    return false;
  }
};

// One pair of the sweep: its lines go when it has no stored check and no
// station calculates a check of its employee.
Status sweep_pair(Session& s, const std::string& employee, const std::string& date) {
  if (s.claims.holds(employee, date)) return Status();  // this station's own check
  // The usual case first, without a lock: a stored check keeps its lines.
  Status st = check::find_check(s, employee, date);
  if (st.code() != kRecordNotFound) return st.code() == kNotAvailable ? Status() : st;
  const Status claimed = s.claims.take(employee, date);
  if (claimed.code() == kNotAvailable) return Status();  // being calculated elsewhere: the lines are that station's
  if (!claimed.ok()) return claimed.with_context(Claims::kFileName);
  st = check::find_check(s, employee, date, true);
  if (st.ok()) {
    // Stored: the lines are the check's.
  } else if (st.code() == kRecordNotFound) {
    st = check::sweep_lines(s, employee, date);
  } else if (st.code() == kNotAvailable) {
    st = Status();  // the check is held: a station is deleting it, lines and all
  }
  s.claims.release(employee, date);
  return st;
}

}  // namespace

Status sweep_orphan_lines(Session& s) {
  int errors = 0;
  Status first;
  auto note = [&](const Status& st) {
    if (st.ok()) return;
    if (errors++ == 0) first = st;
  };
  // One pair after the other in TAD:TADKEY order: the first line of a pair
  // decides for all of its lines, and the walk then goes on past the pair.
  std::string last;
  s.TAD.clear();
  LineWalk walk(s.TAD);
  while (walk.next()) {
    const std::string group = upper(s.TAD.EMPADJGRP());
    if (group == last) continue;
    last = group;
    const std::string employee = s.TAD.CD.str(), date = s.TAD.DT.str();
    note(sweep_pair(s, employee, date));
    s.TAD.clear();
    s.TAD.CD = employee;
    s.TAD.DT = date;
    s.TAD.DEDUCTADD = "\xFF";  // above every type: past the pair's lines
    if (!walk.skip_pair()) break;
  }
  if (!walk.status().ok()) note(failed(s.TAD));
  s.TAD.clear();
  s.TRN.clear();
  if (errors == 0) return Status();
  return Status::Error(first.code(),
                       errors == 1 ? first.text() : first.text() + " (" + std::to_string(errors - 1) + " more errors)");
}

}  // namespace pay
