#include "pay/check_form.h"

#include <optional>
#include <utility>

#include "data/dates.h"
#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/check_lookup.h"
#include "pay/paycheck.h"

namespace pay {

namespace {

constexpr int kCd = 0, kDt = 1, kHours = 2, kGross = 3, kYn = 7;

// Why a field refuses what it was given.
constexpr const char* kNoDate = "Enter The Salary Date";
constexpr const char* kNoHours = "Enter The Hours Worked";
constexpr const char* kAnswerYN = "Answer Y or N";
constexpr const char* kNotCalculated = "No Pay Lines Before The Hours";

struct Box {
  int row, col, height, width;
};
constexpr Box kCalculating{.row = 11, .col = 30, .height = 3, .width = 22};

// The pay lines of the check in the buffer, to see whether F2 changed any.
// A line that cannot be read shows its error in the program-stop window:
// none then, which counts as a change.
std::optional<std::string> lines_of_check(Session& s) {
  std::string all;
  const TrnRec check = s.TRN.rec();
  const std::string group = upper(check.CD.str() + check.DT.str());
  s.TAD.clear();
  s.TAD.CD = check.CD;
  s.TAD.DT = check.DT;
  RangeCursor lines(s.TAD, s.TAD.TADKEY, [&] { return upper(s.TAD.EMPADJGRP()) == group; });
  while (lines.next())
    all += std::to_string(s.TAD.pointer()) + ":" + s.TAD.ADJNM.str() + s.TAD.DEDUCTADD.str() +
           std::to_string(s.TAD.ADJAMT.scaled()) + ";";
  s.TAD.clear();
  s.TRN.rec() = check;
  if (!lines.status().ok()) {
    program_stop(s, lines.status().text());
    return std::nullopt;
  }
  return all;
}

}  // namespace

void run_check_form(Session& s, const CheckFormLayout& lay) {
  PayCheck c(s);
  // The pay line forms work on this check while the form is open.
  struct Current {
    Session& s;
    PayCheck* outer;
    ~Current() { s.pay_check = outer; }
  } current{s, std::exchange(s.pay_check, &c)};
  std::vector<Field> fields(8);
  const Text<3> preset = lay.preset_employee ? s.MST.CD : Text<3>{};
  auto new_check = [&](const Text<3>& employee) {
    s.TRN.clear();
    s.TRN.DT = s.MEM.DT;
    s.TRN.CD = employee;
    c.reset();
    s.MEM.YN = "N";
    fields[kGross].options = kShowOnly;
  };
  new_check(preset);
  s.REQUEST = kAdd;
  const int16_t my_request = s.REQUEST;

  Window w(s.con, lay.row, lay.col, lay.height, lay.width, Frame::Single, colours::kWindow, true);
  for (const CheckFormText& t : lay.texts) {
    if (t.col == 0)
      w.put_centred(t.row, t.text, t.title ? colours::kFrame : colours::kWindow);
    else
      w.put(t.row, t.col, t.text, t.title ? colours::kFrame : colours::kWindow);
  }
  // The bottom border: how a check is stored, Esc and F1.
  w.put_centred(lay.height, kCheckKeysLine, colours::kFrame);
  auto progress = [&](std::string_view text) {
    if (lay.progress.row == 0) return;
    w.put(lay.progress.row, lay.progress.col, centred(text, 27), colours::kWindow);
    s.con.refresh();
  };
  // Gives up the claim; a calculated check's lines go, with the progress text.
  auto abandon = [&] {
    if (!c.claimed()) return;
    const TrnRec typed = s.TRN.rec();
    const bool lines = !c.lines().empty();
    if (lines) progress("Wait....Updating Pay Check.");
    c.abandon();
    if (lines) progress("");
    // What was typed stays; the totals of the check that went are gone.
    s.TRN.CD = typed.CD;
    s.TRN.DT = typed.DT;
    s.TRN.HRSWRKD = typed.HRSWRKD;
  };
  // Back to the employee with a message, the check abandoned.
  auto refuse = [&](EntryLoop& l, const char* message) {
    abandon();
    s.MESSAGE = message;
    s.con.beep();
    l.show_all();
    return Verdict::go(kCd);
  };
  // Calculates the check; the claim is taken first when not held.
  auto calculate = [&](EntryLoop& l, int field, int then) -> Verdict {
    c.set_paid(false);
    Status st;
    {
      Window box(s.con, kCalculating.row, kCalculating.col, kCalculating.height, kCalculating.width, Frame::Single,
                 colours::kWindow, true);
      box.put(2, 2, "Wait... Calculating");
      s.con.refresh();
      st = c.calculate();
    }
    // Refused by the claim, or the card gone: back to the employee. Any other
    // failure (a record that could not be read, the claim's file) abandoned
    // the check and is shown as the record layer says it.
    if (st == Status::Error(kNotAvailable, kBeingPaidElsewhere)) return refuse(l, kBeingPaidElsewhere);
    if (st == Status::Error(kRecordNotFound, kEmployeeDeleted)) return refuse(l, kEmployeeDeleted);
    if (!st.ok()) {
      program_stop(s, st.text());
      l.show_all();
      return Verdict::go(field);
    }
    l.show_all();
    return Verdict::go_and_wait(then);
  };

  auto at = [&](int i) { return lay.fields[i]; };
  fields[kCd] = {.row = at(kCd).row,
                 .col = at(kCd).col,
                 .pic = Picture::text(3),
                 .help = lay.employee_help,
                 .value = bind(s.TRN.CD),
                 .options = kUpper,
                 .check = [&](EntryLoop& l) -> Verdict {
                   const bool found = find_employee(s, c);
                   l.show(kCd);
                   if (!found) return Verdict::go(kCd);
                   // Another employee: the check of the one before goes.
                   if (c.claimed() && compare_text(upper(c.claim_employee()), upper(s.TRN.CD.view())) != 0) {
                     abandon();
                     l.show_all();
                   }
                   return Verdict::next();
                 }};
  fields[kDt] = {.row = at(kDt).row,
                 .col = at(kDt).col,
                 .pic = Picture::date(),
                 .help = "TRDT",
                 .value = bind(s.TRN.DT),
                 .check = [&](EntryLoop& l) -> Verdict {
                   if (blank_date(s.TRN.DT.view())) return Verdict::refuse(kNoDate);
                   if (c.claimed() && !c.holds_claim(s.TRN.CD.view(), s.TRN.DT.view())) {
                     abandon();
                     l.show_all();
                   }
                   fields[kGross].options = kShowOnly;
                   const Status claimed = c.claim(s.TRN.CD.view(), s.TRN.DT.view());
                   if (claimed.code() == kNotAvailable) return refuse(l, kBeingPaidElsewhere);
                   if (!claimed.ok()) {
                     program_stop(s, claimed.text());
                     return Verdict::go(kDt);
                   }
                   const Status stored = check_stored(s);
                   if (stored.ok()) {
                     abandon();  // a stored check's lines are not this form's
                     s.MESSAGE = "Already Paid This Employee";
                     c.set_paid(true);
                     return Verdict::stay();
                   }
                   // Unless the lookup says there is none, the date may be paid.
                   if (stored.code() == kNotAvailable) return refuse(l, kBeingPaidElsewhere);
                   if (stored.code() != kRecordNotFound) {
                     abandon();
                     program_stop(s, stored.text());
                     return Verdict::go(kDt);
                   }
                   // An annual salary needs no hours: calculated at once, and
                   // the cursor rests on the gross wages.
                   if (lay.annual_at_once && s.MST.MTHHRLY == "A") {
                     fields[kGross].options = kLookOnly;
                     return calculate(l, kDt, kGross);
                   }
                   return Verdict::next();
                 }};
  fields[kHours] = {.row = at(kHours).row,
                    .col = at(kHours).col,
                    .pic = Picture::number("##9.99"),
                    .help = "TRHRSWRK",
                    .value = bind(s.TRN.HRSWRKD),
                    .check = [&](EntryLoop& l) -> Verdict {
                      if (lay.refuse_zero_hours && s.TRN.HRSWRKD.scaled() == 0) return Verdict::refuse(kNoHours);
                      return calculate(l, kHours, kYn);
                    }};
  Binding base{nullptr, nullptr, [&c] { return c.base(); }, nullptr};
  fields[kGross] = {.row = at(3).row,
                    .col = at(3).col,
                    .pic = Picture::number("###,##9.99"),
                    .help = "TRGROSS",
                    .value = base,
                    .options = kShowOnly};
  fields[4] = {.row = at(4).row,
               .col = at(4).col,
               .pic = Picture::number("###,##9.99"),
               .help = "TRTOTADD",
               .value = bind(s.TRN.TOTADD),
               .options = kShowOnly};
  fields[5] = {.row = at(5).row,
               .col = at(5).col,
               .pic = Picture::number("###,##9.99"),
               .help = "TRTOTDED",
               .value = bind(s.TRN.TOTDED),
               .options = kShowOnly};
  fields[6] = {.row = at(6).row,
               .col = at(6).col,
               .pic = Picture::number("-###,##9.99"),
               .help = "TRNETAMT",
               .value = bind(s.TRN.NETAMT),
               .options = kShowOnly};
  fields[kYn] = {.row = at(kYn).row,
                 .col = at(kYn).col,
                 .pic = Picture::text(1),
                 .help = "MEMYN",
                 .value = bind(s.MEM.YN),
                 .options = kUpper,
                 .check = [&](EntryLoop& l) -> Verdict {
                   if (s.MEM.YN == "Y") return Verdict::complete();
                   if (s.MEM.YN != "N") return Verdict::refuse(kAnswerYN);
                   abandon();
                   new_check(Text<3>{});
                   l.show_all();
                   return Verdict::go(kCd);
                 }};

  EntryLoop loop(s, w, fields, "CLPAYFRM");
  auto show_message = [&](std::string_view text) {
    w.put(lay.message.row, lay.message.col, centred(text, kCheckMessageWidth), colours::kMessage);
  };
  loop.before_input([&] { show_message(s.MESSAGE); });
  // An entry refused says why until the next key.
  loop.on_refusal([&](std::string_view why) { show_message(why.empty() ? std::string_view(s.MESSAGE) : why); });
  loop.after_key([&] {
    if (loop.key() != kF2 && loop.key() != kCtrlEsc) s.MESSAGE = "Pay Check will be Added";
  });
  loop.arm(kF2, [&](EntryLoop& l) {
    // Only the check this form calculated has lines of its own: before the
    // calculation they would be lost from its totals, on a date already paid
    // they are the stored check's, and on another employee or date than the
    // one calculated they are not this check's at all.
    if (c.paid()) return Verdict::refuse("Already Paid This Employee");
    if (!c.calculated() || !c.holds_claim(s.TRN.CD.view(), s.TRN.DT.view())) return Verdict::refuse(kNotCalculated);
    const std::optional<std::string> before = lay.totals_only ? lines_of_check(s) : std::string();
    s.REQUEST = my_request;
    lay.pay_lines(s);
    s.REQUEST = my_request;
    // The totals followed the lines; the tax lines stayed as they were.
    if (!c.claimed()) {
      // A line's taxes could not be computed: the check was abandoned, and
      // the date starts it once more.
      l.show_all();
      return Verdict::go(kDt);
    }
    if (lay.totals_only) {
      const std::optional<std::string> after = lines_of_check(s);
      if (!before || !after || *after != *before) s.MESSAGE = "Taxes Not Recomputed";
    }
    l.show_all();
    return Verdict::go(l.current());
  });
  loop.on_complete([&](EntryLoop& l) -> Verdict {
    const Text<3> paid_to = s.TRN.CD;
    const Status st = c.store();
    const int rc = st.code();
    if (rc == kDuplicateKey) {
      // Another station stored this employee's check for the date meanwhile.
      abandon();
      c.set_paid(true);
      s.MESSAGE = "Already Paid This Employee";
      s.con.beep();
      l.show_all();
      return Verdict::go(kDt);
    }
    if (st == Status::Error(kRecordNotFound, kEmployeeDeleted)) return refuse(l, kEmployeeDeleted);
    if (rc && !c.claimed() && !c.store_left()) {
      // Calculating the check again failed: it was abandoned, and the date
      // starts it once more.
      program_stop(s, st.text());
      l.show_all();
      return Verdict::go(kDt);
    }
    if (rc == kCheckRecalculated) {
      // The new totals are shown; the operator answers again.
      s.MESSAGE = kRecalculated;
      s.con.beep();
      l.show_all();
      return Verdict::go_and_wait(kYn);
    }
    if (rc) {
      const char* left = c.store_left() ? c.store_left() : kNotStored;
      program_stop(s, st.text());
      s.MESSAGE = left;
      if (left == kNotStored) return Verdict::go(kYn);  // the check is still the form's: Y tries again
      // The check stays on disk with its lines, for start-up to complete
      // (or to clear, when it did not reach the file): no longer the form's.
      abandon();
      new_check(lay.preset_employee ? paid_to : Text<3>{});
      s.MESSAGE = left;
      l.show_all();
      return Verdict::go(kCd);
    }
    new_check(lay.preset_employee ? paid_to : Text<3>{});  // the history form stays with the employee
    l.show_all();
    return Verdict::go(kCd);
  });
  s.MESSAGE = "Pay Check will be Added";
  loop.run();
  // Leaving: the lines of a calculated check that was not stored go.
  abandon();
  s.TRN.clear();
  s.con.hide_cursor();
}

}  // namespace pay
