// CALPAYFRM: the salary entry form. One pay check after another: the
// employee, the salary date and the hours; the check is calculated on leaving
// the hours, shown, and stored when the operator answers Y.
//
// The form holds the calculation claim on its employee and date from the
// moment the date is accepted until the check is stored or abandoned, or the
// form moves to another employee or date (pay/paycheck.h).
#include "frame/procedures.h"
#include "data/dates.h"
#include "frame/shapes/entry.h"
#include "pay/paycheck.h"

namespace pay {

namespace {

constexpr int kCd = 0, kDt = 1, kHours = 2, kYn = 7;

struct Box {
  int row, col, height, width;
};
constexpr Box kForm{.row = 3, .col = 20, .height = 17, .width = 39};
constexpr Box kCalculating{.row = 11, .col = 30, .height = 3, .width = 22};

}  // namespace

void CALPAYFRM(Session& s) {
  CheckState c;
  s.check_lines.clear();
  auto new_check = [&] {
    s.TRN.clear();
    s.TRN.DT = s.MEM.DT;
    c = CheckState{};
    s.MEM.YN = "N";
  };
  new_check();
  s.REQUEST = kAdd;
  const int16_t my_request = s.REQUEST;

  Window w(s.con, kForm.row, kForm.col, kForm.height, kForm.width, Frame::Single, colours::kWindow, true);
  w.put(14, 1, "\xC3" + std::string(37, '\xC4') + "\xB4");
  w.put(2, 5, "S A L A R Y  E N T R Y  F O R M", colours::kFrame);
  w.put(3, 5, "[");
  w.put(3, 36, "]");
  const char* labels[] = {"Employee Initial", "Salary Date", "Hours Worked", "Gross Wages", "Other Earnings",
                          "Total Deductions", "Net Pay"};
  for (int i = 0; i < 7; ++i) {
    std::string l = labels[i];
    l.resize(18, ' ');
    w.put(4 + i, 6, l + ":");
  }
  w.put(13, 4, "Is it Correct ? Y/N :");
  w.put(15, 10, "Press F2 for details of");
  w.put(16, 10, "Additions  & Deductions");
  auto progress = [&](std::string_view text) {
    w.put(12, 7, centred(text, 27), colours::kWindow);
    s.con.refresh();
  };
  // Gives up the claim; a calculated check's lines go, with the progress text.
  auto abandon = [&] {
    if (!c.claimed) return;
    const TrnRec typed = s.TRN.rec();
    const bool lines = !s.check_lines.empty();
    if (lines) progress("Wait....Updating Pay Check.");
    release_claim(s, c);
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

  std::vector<Field> fields(8);
  fields[kCd] = {.row = 4, .col = 26, .pic = Picture::text(3), .help = "TRCD", .value = bind(s.TRN.CD),
                 .options = kUpper, .check = [&](EntryLoop& l) -> Verdict {
                   s.MST.clear();
                   s.MST.CD = s.TRN.CD;
                   s.MST.get(s.MST.KEY);
                   if (s.MST.error()) {
                     // Not on file: choose from the employee cards.
                     int16_t saved = s.REQUEST;
                     s.REQUEST = kSelect;
                     MSTTBL(s);
                     bool chosen = s.REQUEST == 0;
                     s.REQUEST = saved;
                     s.TRN.CD = s.MST.CD;
                     l.show(kCd);
                     if (!chosen) return Verdict::go(kCd);
                   }
                   // Another employee: the check of the one before goes.
                   if (c.claimed && compare_text(upper(c.claim_cd.view()), upper(s.TRN.CD.view())) != 0) {
                     abandon();
                     l.show_all();
                   }
                   c.employee = s.MST.pointer();
                   return Verdict::next();
                 }};
  fields[kDt] = {.row = 5, .col = 26, .pic = Picture::date(), .help = "TRDT", .value = bind(s.TRN.DT),
                 .check = [&](EntryLoop& l) -> Verdict {
                   if (blank_date(s.TRN.DT.view())) return Verdict::stay();
                   if (c.claimed && !holds_claim(c, s.TRN.CD.view(), s.TRN.DT.view())) {
                     abandon();
                     l.show_all();
                   }
                   std::string why;
                   int rc = claim_check(s, c, s.TRN.CD.view(), s.TRN.DT.view(), &why);
                   if (rc == kNotAvailable) return refuse(l, kBeingPaidElsewhere);
                   if (rc) {
                     program_stop(s, why);
                     return Verdict::go(kDt);
                   }
                   const TrnRec typed = s.TRN.rec();
                   s.TRN.get(s.TRN.KEY1);
                   bool paid = s.TRN.error() == 0;
                   s.TRN.rec() = typed;  // the values typed on the form stay
                   if (paid) {
                     abandon();  // a stored check's lines are not this form's
                     s.MESSAGE = "Already Paid This Employee";
                     c.paid = true;
                     return Verdict::stay();
                   }
                   return Verdict::next();
                 }};
  fields[kHours] = {.row = 6, .col = 26, .pic = Picture::number("##9.99"), .help = "TRHRSWRK",
                    .value = bind(s.TRN.HRSWRKD), .check = [&](EntryLoop& l) -> Verdict {
                      c.paid = false;
                      int rc;
                      std::string why;
                      {
                        Window box(s.con, kCalculating.row, kCalculating.col, kCalculating.height,
                                   kCalculating.width, Frame::Single, colours::kWindow, true);
                        box.put(2, 2, "Wait... Calculating");
                        s.con.refresh();
                        rc = calculate_check(s, c, &why);
                      }
                      if (rc == kNotAvailable) return refuse(l, kBeingPaidElsewhere);
                      if (rc) {
                        program_stop(s, why);
                        return Verdict::go(kHours);
                      }
                      l.show_all();
                      return Verdict::go_and_wait(kYn);
                    }};
  Binding base{nullptr, nullptr, [&c] { return c.base; }, nullptr};
  fields[3] = {.row = 7, .col = 26, .pic = Picture::number("###,##9.99"), .help = "TRGROSS", .value = base,
               .options = kShowOnly};
  fields[4] = {.row = 8, .col = 26, .pic = Picture::number("###,##9.99"), .help = "TRTOTADD",
               .value = bind(s.TRN.TOTADD), .options = kShowOnly};
  fields[5] = {.row = 9, .col = 26, .pic = Picture::number("###,##9.99"), .help = "TRTOTDED",
               .value = bind(s.TRN.TOTDED), .options = kShowOnly};
  fields[6] = {.row = 10, .col = 25, .pic = Picture::number("-###,##9.99"), .help = "TRNETAMT",
               .value = bind(s.TRN.NETAMT), .options = kShowOnly};
  fields[kYn] = {.row = 13, .col = 26, .pic = Picture::text(1), .help = "MEMYN", .value = bind(s.MEM.YN),
                 .options = kUpper, .check = [&](EntryLoop& l) -> Verdict {
                   if (s.MEM.YN == "Y") return Verdict::complete();
                   if (s.MEM.YN != "N") return Verdict::stay();
                   abandon();
                   new_check();
                   l.show_all();
                   return Verdict::go(kCd);
                 }};

  EntryLoop loop(s, w, fields, "CLPAYFRM");
  loop.before_input([&] { w.put(3, 6, centred(s.MESSAGE, 30), colours::kMessage); });
  loop.after_key([&] {
    if (loop.key() != kF2 && loop.key() != kCtrlEsc) s.MESSAGE = "Pay Check will be Added";
  });
  loop.arm(kF2, [&](EntryLoop& l) {
    // Only the check this form calculated has lines of its own: before the
    // calculation they would be lost from its totals, on a date already paid
    // they are the stored check's, and on another employee or date than the
    // one calculated they are not this check's at all.
    if (c.first || c.paid || !holds_claim(c, s.TRN.CD.view(), s.TRN.DT.view())) return Verdict::stay();
    s.REQUEST = my_request;
    TRNADJTBL(s);
    s.REQUEST = my_request;
    l.show_all();
    return Verdict::go(l.current());
  });
  loop.on_complete([&](EntryLoop& l) -> Verdict {
    std::string why;
    int rc = store_check(s, c, &why);
    if (rc == kDuplicateKey) {
      // Another station stored this employee's check for the date meanwhile.
      abandon();
      c.paid = true;
      s.MESSAGE = "Already Paid This Employee";
      s.con.beep();
      l.show_all();
      return Verdict::go(kDt);
    }
    if (rc == kRecordNotFound) return refuse(l, kEmployeeDeleted);
    if (rc) {
      program_stop(s, why);
      return Verdict::go(kYn);
    }
    new_check();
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
