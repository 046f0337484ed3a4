// CALPAYFRM1: the employee history form. Called with REQUEST 3 from the pay
// check lists it deletes the check in the buffer; called with REQUEST 0 from
// the employee table it enters further checks for the card in the buffer
// (checks paid before the program was in use), the way the salary entry
// form does, through the same pay check unit.
#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/check_form.h"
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
  Window w(s.con, (25 - kDelRows) / 2 + 1, (80 - kDelCols) / 2 + 1, kDelRows, kDelCols, Frame::Single, colours::kWindow,
           true, "EMPLOYEE  HISTORY  FORM");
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
  w.put(12, 1, frame_separator(Frame::Single, kDelCols));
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
    const Status st = delete_check(s);
    if (st.ok()) {
      s.REQUEST = kDone;
      return;
    }
    const int rc = st.code();
    if (rc != kNotAvailable && rc != kRecordNotFound && rc != kAlreadyHeld) {
      program_stop(s, st.text());
      if (rc == kKeysBehind) s.REQUEST = kDone;  // deleted, as the text says: the list shows it gone
      return;
    }
    // Held or deleted by another station: say so; Enter tries again.
    s.MESSAGE = st.text();
    s.con.beep();
  }
}

// Entry mode: the pay check entry form with the history form's window and
// differences.
void entry_mode(Session& s) {
  run_check_form(s, CheckFormLayout{
                        .row = 3,
                        .col = 26,
                        .height = 18,
                        .width = 40,
                        .texts = {{.row = 2, .col = 5, .text = "E M P L O Y E E    H I S T O R Y", .title = true},
                                  {.row = 3, .col = 0, .text = "F O R M", .title = true},
                                  {.row = 4, .col = 5, .text = "["},
                                  {.row = 4, .col = 36, .text = "]"},
                                  {.row = 6, .col = 7, .text = "Employee Initial  :"},
                                  {.row = 7, .col = 7, .text = "Salary Date       :"},
                                  {.row = 8, .col = 7, .text = "Hours Worked      :"},
                                  {.row = 9, .col = 7, .text = "Gross Wages       :"},
                                  {.row = 10, .col = 7, .text = "Other Earnings    :"},
                                  {.row = 11, .col = 7, .text = "Total Deductions  :"},
                                  {.row = 12, .col = 7, .text = "Net Pay           :"},
                                  {.row = 14, .col = 5, .text = "Is it Correct ? Y/N :"},
                                  {.row = 15, .col = 1, .text = frame_separator(Frame::Single, 40)},
                                  {.row = 16, .col = 10, .text = "Press F2 for details of"},
                                  {.row = 17, .col = 10, .text = "Additions  & Deductions"}},
                        .message = {.row = 4, .col = 6},
                        .fields = {{.row = 6, .col = 28},
                                   {.row = 7, .col = 28},
                                   {.row = 8, .col = 28},
                                   {.row = 9, .col = 28},
                                   {.row = 10, .col = 28},
                                   {.row = 11, .col = 28},
                                   {.row = 12, .col = 27},
                                   {.row = 14, .col = 28}},
                        .progress = {.row = 0, .col = 0},
                        .employee_help = "TRCDH",
                        .pay_lines = TRNADJTBL2,
                        .preset_employee = true,
                        .annual_at_once = true,
                        .refuse_zero_hours = true,
                        .totals_only = true,
                    });
}

}  // namespace

void CALPAYFRM1(Session& s) {
  if (refused_in_closed_year(s, s.REQUEST == kDelete ? "Pay Checks Are Deleted" : "Pay Checks Are Made")) return;
  if (s.REQUEST == kDelete)
    delete_mode(s);
  else
    entry_mode(s);
}

}  // namespace pay
