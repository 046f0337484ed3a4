// TRNADJTBL1: the pay lines of a stored check, to look at only. Ins and Del
// give two beeps, Enter one; a check without lines gives two beeps and the
// viewer closes.
#include "frame/procedures.h"
#include "frame/shapes/range_table.h"
#include "pay/pay_line_form.h"

namespace pay {

void TRNADJTBL1(Session& s) {
  RangeTable t(s, s.TAD, s.TAD.TADKEY,
               RangeLayout{.row = 8,
                           .col = 8,
                           .height = 15,
                           .width = 46,
                           .frame = Frame::Double,
                           .help = "TRADJTBL",
                           .list_row = 6,
                           .rows = 8,
                           .bar_col = 4,
                           .bar_width = 39},
               lines_of_check(s));
  t.text(2, 3, "SALARY DETAILS IN PAY OF");
  t.text(2, 28, s.TRN.CD.str());
  t.text(2, 32, "ON");
  t.text(2, 35, Picture::date().show(s.TRN.DT.view()));
  t.text(4, 4, "Adjusted For  Earned/Deducted  Amount");
  t.text(5, 1, frame_separator(Frame::Double, 46));
  t.column(5, Picture::text(8), bind(s.TAD.ADJNM));
  t.column(25, Picture::text(1), bind(s.TAD.DEDUCTADD));
  t.column(33, Picture::number("###,##9.99"), bind(s.TAD.ADJAMT));
  t.form([&s, &t] {
    s.con.beep();
    if (s.REQUEST != kChange) s.con.beep();  // Ins, Del and an empty check: two
    // A check without lines: the viewer closes, the words stay until the
    // next key.
    if (s.REQUEST == kAdd && t.entries() == 0) s.notice(kNoPayLines);
  });
  t.run();
}

}  // namespace pay
