// TRNADJTBL and TRNADJFRM: the pay lines of the check on the salary entry
// form. Every line written keeps the check's totals in step and, when the
// taxable wages change, replaces its tax lines.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "pay/paycheck.h"

namespace pay {

void TRNADJTBL(Session& s) {
  const std::string group = upper(s.TRN.CD.str() + s.TRN.DT.str());
  const RangeLayout lay{.row = 8, .col = 29, .height = 15, .width = 41, .frame = Frame::Double,
                        .help = "TRNADJTB", .list_row = 7, .rows = 7, .bar_col = 5, .bar_width = 33};
  RangeOf range{[&s] {
                  s.TAD.CD = s.TRN.CD;
                  s.TAD.DT = s.TRN.DT;
                },
                [&s, group] { return upper(s.TAD.EMPADJGRP()) == group; },
                [&s] { return upper(s.TAD.DEDUCTADD.view()); }};
  RangeTable t(s, s.TAD, s.TAD.TADKEY, lay, range);
  t.text(2, 3, "EARNINGS / DEDUCTIONS  IN  PAY OF");
  t.text(2, 37, s.TRN.CD.str());
  t.text(4, 19, "Earned/");
  t.text(5, 5, "Adjusted For  Deducted   Amount");
  t.text(6, 1, "\xC7" + std::string(39, '\xC4') + "\xB6");
  t.column(6, Picture::text(8), bind(s.TAD.ADJNM));
  t.column(23, Picture::text(1), bind(s.TAD.DEDUCTADD));
  t.column(28, Picture::number("###,##9.99"), bind(s.TAD.ADJAMT));
  t.form([&s] { TRNADJFRM(s); });
  t.reload_after_write();  // the form may replace every tax line of the check
  t.run();
}

void TRNADJFRM(Session& s) {
  const FormLayout lay{.row = 11, .col = 31, .height = 9, .width = 36, .frame = Frame::Single,
                       .help = "TRNADJFM", .msg_row = 3, .msg_col = 4, .msg_width = 30,
                       .added = "Adjustment will be Added", .changed = "Adjustment will be Changed",
                       .deleted = "Adjustment will be Deleted"};
  Form f(s, s.TAD, lay);
  double old = 0;
  f.before_open([&] {
    if (s.REQUEST == kChange) old = s.TAD.ADJAMT;
    s.TAD.CD = s.TRN.CD;
    s.TAD.DT = s.TRN.DT;
    return true;
  });
  f.text(2, 3, "EARNING / DEDUCTION  FOR :");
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
    bool taxable = category_taxable(s, line.ADJNM.view());
    line_written(s, f.request(), line.DEDUCTADD.view(), line.ADJAMT, old, taxable);
    // The table puts its bar on the line written: the buffer and the record
    // pointer are that line's again (computing the taxes read others).
    if (f.request() != kDelete) s.TAD.get(recno);
    s.TAD.rec() = line;
  });
  f.run();
}

}  // namespace pay
