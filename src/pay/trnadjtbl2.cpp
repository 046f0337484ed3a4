// TRNADJTBL2 and TRNADJFRM2: the pay lines of a check on the employee
// history form. A line written moves the check's totals only; its tax lines
// are not computed again (the form says so on its message line).
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "pay/paycheck.h"

namespace pay {

void TRNADJTBL2(Session& s) {
  const std::string group = upper(s.TRN.CD.str() + s.TRN.DT.str());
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
               RangeOf{.set_range =
                           [&s] {
                             s.TAD.CD = s.TRN.CD;
                             s.TAD.DT = s.TRN.DT;
                           },
                       .in_range = [&s, group] { return upper(s.TAD.EMPADJGRP()) == group; },
                       .sort_key = [&s] { return upper(s.TAD.DEDUCTADD.view()); }});
  t.text(2, 3, "EARNINGS / DEDUCTIONS  IN PAY OF");
  t.text(2, 37, s.TRN.CD.str());
  t.text(4, 20, "Earned/");
  t.text(5, 5, "Adjusted For   Deducted  Amount");
  t.text(6, 1, "\xC7" + std::string(40, '\xC4') + "\xB6");
  t.column(5, Picture::text(8), bind(s.TAD.ADJNM));
  t.column(22, Picture::text(1), bind(s.TAD.DEDUCTADD));
  t.column(28, Picture::number("###,##9.99"), bind(s.TAD.ADJAMT));
  t.form([&s] { TRNADJFRM2(s); });
  t.reload_after_write();
  t.run();
}

void TRNADJFRM2(Session& s) {
  FormLayout lay{.row = 10,
                 .col = 23,
                 .height = 9,
                 .width = 37,
                 .frame = Frame::Single,
                 .help = "TRADJFRM",
                 .msg_row = 3,
                 .msg_col = 4,
                 .msg_width = 30,
                 .added = "Adjustment will be Added",
                 .changed = "Adjustment will be Changed",
                 .deleted = "Adjustment will be Deleted"};
  Form f(s, s.TAD, lay);
  double old = 0;
  f.before_open([&] {
    if (s.REQUEST == kChange) old = s.TAD.ADJAMT;
    s.TAD.CD = s.TRN.CD;
    s.TAD.DT = s.TRN.DT;
    return true;
  });
  f.text(2, 4, "Earning / Deduction  For :");
  f.text(2, 31, s.TRN.CD.str());
  f.text(3, 3, "[");
  f.text(3, 34, "]");
  f.text(5, 5, "Adjusted For   :");
  f.text(6, 5, "Amount Adjusted:");
  f.field({.row = 5, .col = 22, .pic = Picture::text(8), .help = "TAADJNM", .value = bind(s.TAD.ADJNM),
           .check = [&](EntryLoop&) { return pay_line_category(f, s); }});
  f.field({.row = 6, .col = 22, .pic = Picture::number("###,##9.99"), .help = "TAADJAMT",
           .value = bind(s.TAD.ADJAMT),
           .check = [&](EntryLoop&) { return s.TAD.ADJAMT.scaled() == 0 ? Verdict::stay() : Verdict::next(); }});
  f.before_write([&] { s.TAD.CD = s.TRN.CD; });
  f.after_write([&] {
    const TadRec line = s.TAD.rec();
    const int32_t recno = s.TAD.pointer();
    pay_line_written(s, f.request(), recno);
    line_written_totals(s, f.request(), line.DEDUCTADD.view(), line.ADJAMT, old);
    if (f.request() != kDelete) s.TAD.get(recno);  // the table puts its bar on the line written
    s.TAD.rec() = line;
  });
  f.run();
}

}  // namespace pay
