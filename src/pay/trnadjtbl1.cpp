// TRNADJTBL1: the pay lines of a stored check, to look at only. Ins and Del
// give two beeps, Enter one; a check without lines gives two beeps and the
// viewer closes.
#include "frame/procedures.h"
#include "frame/shapes/range_table.h"

namespace pay {

void TRNADJTBL1(Session& s) {
  const std::string group = upper(s.TRN.CD.str() + s.TRN.DT.str());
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
               RangeOf{.set_range =
                           [&s] {
                             s.TAD.CD = s.TRN.CD;
                             s.TAD.DT = s.TRN.DT;
                           },
                       .in_range = [&s, group] { return upper(s.TAD.EMPADJGRP()) == group; },
                       .sort_key = [&s] { return upper(s.TAD.DEDUCTADD.view()); }});
  t.text(2, 3, "SALARY DETAILS IN PAY OF");
  t.text(2, 28, s.TRN.CD.str());
  t.text(2, 32, "ON");
  t.text(2, 35, Picture::date().show(s.TRN.DT.view()));
  t.text(4, 4, "Adjusted For  Earned/Deducted  Amount");
  t.text(5, 1, frame_separator(Frame::Double, 46));
  t.column(5, Picture::text(8), bind(s.TAD.ADJNM));
  t.column(25, Picture::text(1), bind(s.TAD.DEDUCTADD));
  t.column(33, Picture::number("###,##9.99"), bind(s.TAD.ADJAMT));
  t.form([&s] {
    s.con.beep();
    if (s.REQUEST != kChange) s.con.beep();  // Ins, Del and an empty check: two
  });
  t.run();
}

}  // namespace pay
