// TRNADJTBL and TRNADJFRM: the pay lines of the check on the salary entry
// form. Every line written keeps the check's totals in step and, when the
// taxable wages change, replaces its tax lines.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "pay/pay_line_form.h"
#include "pay/paycheck.h"
#include "pay/w4.h"

namespace pay {

void TRNADJTBL(Session& s) {
  const RangeLayout lay{.row = 8,
                        .col = 29,
                        .height = 15,
                        .width = 41,
                        .frame = Frame::Double,
                        .help = "TRNADJTB",
                        .list_row = 7,
                        .rows = 7,
                        .bar_col = 5,
                        .bar_width = 33};
  RangeTable t(s, s.TAD, s.TAD.TADKEY, lay, lines_of_check(s));
  t.text(2, 3, "EARNINGS / DEDUCTIONS  IN  PAY OF");
  t.text(2, 37, s.TRN.CD.str());
  t.text(4, 19, "Earned/");
  t.text(5, 5, "Adjusted For  Deducted   Amount");
  t.text(6, 1, frame_separator(Frame::Double, lay.width));
  t.column(6, Picture::text(8), bind(s.TAD.ADJNM));
  t.column(23, Picture::text(1), bind(s.TAD.DEDUCTADD));
  t.column(28, Picture::number("###,##9.99"), bind(s.TAD.ADJAMT));
  t.form([&s] { TRNADJFRM(s); });
  t.reload_after_write();  // the form may replace every tax line of the check
  // How a tax line of a W-4 of 2020 or later was reached.
  t.text(15, 24, " F3 Worksheet ");
  t.extra(kF3, [&s](int32_t recno) {
    if (recno == 0) return;
    s.TAD.get(recno);
    if (s.TAD.error()) return;
    W4SHEET_OF_LINE(s);
  });
  t.run();
}

void TRNADJFRM(Session& s) {
  run_pay_line_form(s, PayLineFormLayout{
                           .form = FormLayout{.row = 11,
                                              .col = 31,
                                              .height = 9,
                                              .width = 36,
                                              .frame = Frame::Single,
                                              .help = "TRNADJFM",
                                              .msg_row = 3,
                                              .msg_col = 4,
                                              .msg_width = 30}
                                       .will_be("Adjustment"),
                           .texts = {{.row = 2, .col = 3, .text = "EARNING / DEDUCTION  FOR :"}},
                           .code_row = 2,
                           .code_col = 31,
                       });
}

}  // namespace pay
