// TRNADJTBL2 and TRNADJFRM2: the pay lines of a check on the employee
// history form. A line written moves the check's totals only; its tax lines
// are not computed again (the form says so on its message line).
#include "frame/procedures.h"
#include "frame/shapes/range_table.h"
#include "pay/pay_line_form.h"

namespace pay {

void TRNADJTBL2(Session& s) {
  RangeTable t(s, s.TAD, s.TAD.TADKEY,
               RangeLayout{.row = 5,
                           .col = 21,
                           .height = 16,
                           .width = 42,
                           .frame = Frame::Double,
                           .help = "TRNADJTB",
                           .list_row = 7,
                           .rows = 8,
                           .bar_col = 5,
                           .bar_width = 34},
               lines_of_check(s));
  t.text(2, 3, "EARNINGS / DEDUCTIONS  IN PAY OF");
  t.text(2, 37, s.TRN.CD.str());
  t.text(4, 20, "Earned/");
  t.text(5, 5, "Adjusted For   Deducted  Amount");
  t.text(6, 1, frame_separator(Frame::Double, 42));
  t.column(5, Picture::text(8), bind(s.TAD.ADJNM));
  t.column(22, Picture::text(1), bind(s.TAD.DEDUCTADD));
  t.column(28, Picture::number("###,##9.99"), bind(s.TAD.ADJAMT));
  t.form([&s] { TRNADJFRM2(s); });
  t.reload_after_write();
  t.run();
}

void TRNADJFRM2(Session& s) {
  run_pay_line_form(s, PayLineFormLayout{
                           .form = FormLayout{.row = 10,
                                              .col = 23,
                                              .height = 9,
                                              .width = 37,
                                              .frame = Frame::Single,
                                              .help = "TRADJFRM",
                                              .msg_row = 3,
                                              .msg_col = 4,
                                              .msg_width = 30}
                                       .will_be("Adjustment"),
                           .texts = {{.row = 2, .col = 4, .text = "Earning / Deduction  For :"}},
                           .code_row = 2,
                           .code_col = 31,
                           .totals_only = true,
                       });
}

}  // namespace pay
