// CALPAYFRM1: the employee history form. Called with REQUEST 3 from the pay
// check lists it deletes the check in the buffer; called with REQUEST 0 from
// the employee table it enters further checks for the card in the buffer
// (checks paid before the program was in use), the way the salary entry
// form does, through the same pay check unit.
#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/paycheck.h"

namespace pay {

namespace {

struct Label {
  int row, col;
  const char* text;
};

// The delete window: 14 by 35, centred.
constexpr int kDelRows = 14, kDelCols = 35;
constexpr Label kDeleteLabels[] = {
    {.row = 3, .col = 4, .text = "Employee Initial :"}, {.row = 4, .col = 4, .text = "Salary Date      :"},
    {.row = 5, .col = 4, .text = "Hours Worked     :"}, {.row = 6, .col = 4, .text = "Gross Wages      :"},
    {.row = 7, .col = 4, .text = "Other Earnings   :"}, {.row = 8, .col = 4, .text = "Total Deductions :"},
    {.row = 9, .col = 4, .text = "Net Pay          :"},
};

void delete_mode(Session& s) {
  Window w(s.con, (25 - kDelRows) / 2 + 1, (80 - kDelCols) / 2 + 1, kDelRows, kDelCols, Frame::Single,
           colours::kWindow, true, "EMPLOYEE  HISTORY  FORM");
  for (const Label& l : kDeleteLabels) w.put(l.row, l.col, l.text);
  std::vector<Field> shown = {
      {.row = 3, .col = 23, .pic = Picture::text(3), .value = bind(s.TRN.CD)},
      {.row = 4, .col = 23, .pic = Picture::date(), .value = bind(s.TRN.DT)},
      {.row = 5, .col = 23, .pic = Picture::number("##9.99"), .value = bind(s.TRN.HRSWRKD)},
      {.row = 6, .col = 23, .pic = Picture::number("###,##9.99"), .value = bind(s.TRN.GROSS)},
      {.row = 7, .col = 23, .pic = Picture::number("###,##9.99"), .value = bind(s.TRN.TOTADD)},
      {.row = 8, .col = 23, .pic = Picture::number("###,##9.99"), .value = bind(s.TRN.TOTDED)},
      {.row = 9, .col = 22, .pic = Picture::number("-###,##9.99"), .value = bind(s.TRN.NETAMT)},
  };
  for (const Field& f : shown) w.put(f.row, f.col, field_text(f), colours::kField);
  w.put(12, 1, "\xC3" + std::string(kDelCols - 2, '\xC4') + "\xB4");
  w.put(13, 5, "Press Enter to delete paycheck");
  s.MESSAGE = "Pay Check will be Deleted";
  s.con.hide_cursor();
  for (;;) {
    w.put(2, 2, centred(s.MESSAGE, kDelCols - 2), colours::kMessage);
    const int k = s.con.get_key();
    if (k == kF1) {
      if (s.show_help("CLPAYFRM") == kCtrlEsc) return;
      continue;
    }
    if (k == kEsc || k == kCtrlEsc) return;
    if (k != kEnter && k != kCtrlEnter) {
      s.con.beep();
      return;
    }
    std::string why;
    const int rc = delete_check(s, &why);
    if (rc == 0) {
      s.REQUEST = kDone;
      return;
    }
    if (rc != kNotAvailable && rc != kRecordNotFound && rc != kAlreadyHeld) {
      program_stop(s, why);
      return;
    }
    // Held or deleted by another station: say so; Enter tries again.
    s.MESSAGE = why;
    s.con.beep();
  }
}

// The fields of the entry window, in input order.
constexpr int kCd = 0, kDt = 1, kHours = 2, kGross = 3, kYn = 7;

// The pay lines of the check in the buffer, to see whether F2 changed any.
std::string lines_of_check(Session& s) {
  std::string all;
  const TrnRec check = s.TRN.rec();
  const std::string group = upper(check.CD.str() + check.DT.str());
  s.TAD.clear();
  s.TAD.CD = check.CD;
  s.TAD.DT = check.DT;
  s.TAD.set(s.TAD.TADKEY);
  for (s.TAD.next(); s.TAD.error() == 0 && upper(s.TAD.EMPADJGRP()) == group; s.TAD.next())
    all += std::to_string(s.TAD.pointer()) + ":" + s.TAD.ADJNM.str() + s.TAD.DEDUCTADD.str() +
           std::to_string(s.TAD.ADJAMT.scaled()) + ";";
  s.TAD.clear();
  return all;
}

void entry_mode(Session& s) {
  CheckState c;
  s.check_lines.clear();
  const Text<3> employee = s.MST.CD;  // the card chosen in the employee table
  auto new_check = [&](std::string_view code) {
    const std::string keep(code);
    release_claim(s, c);  // an unstored check's lines and claim go
    code = keep;
    s.TRN.clear();
    s.TRN.DT = s.MEM.DT;
    s.TRN.CD = code;
    c = CheckState{};
    s.MEM.YN = "N";
  };
  new_check(employee.view());
  s.REQUEST = kAdd;
  const int16_t my_request = s.REQUEST;

  Window w(s.con, 3, 26, 18, 40, Frame::Single, colours::kWindow, true);
  w.put(2, 5, "E M P L O Y E E    H I S T O R Y", colours::kFrame);
  w.put_centred(3, "F O R M", colours::kFrame);
  w.put(4, 5, "[");
  w.put(4, 36, "]");
  const char* labels[] = {"Employee Initial", "Salary Date",      "Hours Worked", "Gross Wages",
                          "Other Earnings",   "Total Deductions", "Net Pay"};
  for (int i = 0; i < 7; ++i) {
    std::string l = labels[i];
    l.resize(18, ' ');
    w.put(6 + i, 7, l + ":");
  }
  w.put(14, 5, "Is it Correct ? Y/N :");
  w.put(15, 1, "\xC3" + std::string(38, '\xC4') + "\xB4");
  w.put(16, 10, "Press F2 for details of");
  w.put(17, 10, "Additions  & Deductions");

  // Calculates the check and goes to `then`; another station working on
  // the employee and date sends the form back to the employee.
  auto calculate = [&](EntryLoop& l, int then) {
    c.paid = false;
    int rc;
    std::string why;
    {
      Window box(s.con, 11, 30, 3, 22, Frame::Single, colours::kWindow, true);
      box.put(2, 2, "Wait... Calculating");
      s.con.refresh();
      rc = calculate_check(s, c, &why);
    }
    l.show_all();
    if (rc == kNotAvailable) {
      s.MESSAGE = kBeingPaidElsewhere;
      s.con.beep();
      return Verdict::go(kCd);
    }
    if (rc) {
      program_stop(s, why);
      return Verdict::go(l.current());
    }
    return Verdict::go_and_wait(then);
  };

  std::vector<Field> fields(8);
  fields[kCd] = {.row = 6, .col = 28, .pic = Picture::text(3), .help = "TRCDH", .value = bind(s.TRN.CD),
                 .options = kUpper, .check = [&](EntryLoop& l) -> Verdict {
                   const bool found = find_employee(s, c);
                   l.show(kCd);
                   return found ? Verdict::next() : Verdict::go(kCd);
                 }};
  fields[kDt] = {.row = 7, .col = 28, .pic = Picture::date(), .help = "TRDT", .value = bind(s.TRN.DT),
                 .check = [&](EntryLoop& l) -> Verdict {
                   if (blank_date(s.TRN.DT.view())) return Verdict::stay();
                   if (check_stored(s)) {
                     s.MESSAGE = "Already Paid This Employee";
                     c.paid = true;
                     return Verdict::stay();
                   }
                   if (s.MST.MTHHRLY != "A") return Verdict::next();
                   // An annual salary needs no hours: calculated at once.
                   return calculate(l, kGross);
                 }};
  fields[kHours] = {.row = 8, .col = 28, .pic = Picture::number("##9.99"), .help = "TRHRSWRK",
                    .value = bind(s.TRN.HRSWRKD), .check = [&](EntryLoop& l) -> Verdict {
                      if (s.TRN.HRSWRKD.scaled() == 0) return Verdict::stay();
                      return calculate(l, kYn);
                    }};
  Binding base{nullptr, nullptr, [&c] { return c.base; }, nullptr};
  fields[kGross] = {.row = 9, .col = 28, .pic = Picture::number("###,##9.99"), .help = "TRGROSS", .value = base,
                    .options = kShowOnly};
  fields[4] = {.row = 10, .col = 28, .pic = Picture::number("###,##9.99"), .help = "TRTOTADD",
               .value = bind(s.TRN.TOTADD), .options = kShowOnly};
  fields[5] = {.row = 11, .col = 28, .pic = Picture::number("###,##9.99"), .help = "TRTOTDED",
               .value = bind(s.TRN.TOTDED), .options = kShowOnly};
  fields[6] = {.row = 12, .col = 27, .pic = Picture::number("-###,##9.99"), .help = "TRNETAMT",
               .value = bind(s.TRN.NETAMT), .options = kShowOnly};
  fields[kYn] = {.row = 14, .col = 28, .pic = Picture::text(1), .help = "MEMYN", .value = bind(s.MEM.YN),
                 .options = kUpper, .check = [&](EntryLoop& l) -> Verdict {
                   if (s.MEM.YN == "Y") return Verdict::complete();
                   if (s.MEM.YN != "N") return Verdict::stay();
                   new_check("");
                   l.show_all();
                   return Verdict::go(kCd);
                 }};

  EntryLoop loop(s, w, fields, "CLPAYFRM");
  loop.before_input([&] { w.put(4, 6, centred(s.MESSAGE, 30), colours::kMessage); });
  loop.after_key([&] {
    if (loop.key() != kF2 && loop.key() != kCtrlEsc) s.MESSAGE = "Pay Check will be Added";
  });
  loop.arm(kF2, [&](EntryLoop& l) {
    // Only a calculated check has lines of its own (see the salary entry form).
    if (c.first || c.paid || !holds_claim(c, s.TRN.CD.view(), s.TRN.DT.view())) return Verdict::stay();
    const std::string before = lines_of_check(s);
    s.REQUEST = my_request;
    TRNADJTBL2(s);
    s.REQUEST = my_request;
    // The totals follow the lines; the tax lines stay as they were.
    if (lines_of_check(s) != before) s.MESSAGE = "Taxes Not Recomputed";
    l.show_all();
    return Verdict::go(l.current());
  });
  loop.on_complete([&](EntryLoop& l) -> Verdict {
    std::string why;
    const Text<3> paid_to = s.TRN.CD;
    const int rc = store_check(s, c, &why);
    if (rc == kDuplicateKey) {
      // Stored by another station meanwhile.
      const TrnRec typed = s.TRN.rec();
      release_claim(s, c);
      s.TRN.rec() = typed;
      c.paid = true;
      s.MESSAGE = "Already Paid This Employee";
      s.con.beep();
      l.show_all();
      return Verdict::go(kDt);
    }
    if (rc == kRecordNotFound) {
      new_check(paid_to.view());
      s.MESSAGE = kEmployeeDeleted;
      s.con.beep();
      l.show_all();
      return Verdict::go(kCd);
    }
    if (rc) {
      program_stop(s, why);
      return Verdict::go(kYn);
    }
    new_check(paid_to.view());  // the next check of the same employee
    l.show_all();
    return Verdict::go(kCd);
  });
  s.MESSAGE = "Pay Check will be Added";
  loop.run();
  // Leaving: the lines and the claim of a calculated check that was not
  // stored go.
  release_claim(s, c);
  s.TRN.clear();
  s.con.hide_cursor();
}

}  // namespace

void CALPAYFRM1(Session& s) {
  if (s.REQUEST == kDelete)
    delete_mode(s);
  else
    entry_mode(s);
}

}  // namespace pay
