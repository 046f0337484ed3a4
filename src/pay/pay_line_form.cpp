#include "pay/pay_line_form.h"

#include <cassert>

#include "frame/procedures.h"
#include "pay/check_lookup.h"
#include "pay/paycheck.h"
#include "session/audit.h"

namespace pay {

void run_pay_line_form(Session& s, const PayLineFormLayout& lay) {
  Form f(s, s.TAD, lay.form);
  // The lines of a stored check; a check being calculated is journaled when it is stored.
  if (lay.totals_only) audit_form(s, f, "PAY LINE");
  double old = 0;
  f.before_open([&] {
    if (s.REQUEST == kChange) old = s.TAD.ADJAMT;
    s.TAD.CD = s.TRN.CD;
    s.TAD.DT = s.TRN.DT;
    return true;
  });
  for (const PayLineFormText& t : lay.texts) f.text(t.row, t.col, t.text);
  f.text(lay.code_row, lay.code_col, s.TRN.CD.str());
  f.text(3, 3, "[");
  f.text(3, 34, "]");
  f.text(5, 5, "Adjusted For   :");
  f.text(6, 5, "Amount Adjusted:");
  f.field({.row = 5,
           .col = 22,
           .pic = Picture::text(8),
           .help = "TAADJNM",
           .value = bind(s.TAD.ADJNM),
           .check = [&](EntryLoop&) { return pay_line_category(f, s); }});
  f.field({.row = 6,
           .col = 22,
           .pic = Picture::number("###,##9.99"),
           .help = "TAADJAMT",
           .value = bind(s.TAD.ADJAMT),
           .check = [&](EntryLoop&) {
             return s.TAD.ADJAMT.scaled() == 0 ? Verdict::refuse("Enter An Amount") : Verdict::next();
           }});
  f.before_write([&] { s.TAD.CD = s.TRN.CD; });
  f.after_write([&] {
    const TadRec line = s.TAD.rec();
    const int32_t recno = s.TAD.pointer();
    // Only the check forms open this form, with their check in the session.
    assert(s.pay_check);
    PayCheck& check = *s.pay_check;
    check.note_line(f.request(), recno);
    Status st;
    if (lay.totals_only) {
      line_written_totals(s, f.request(), line.DEDUCTADD.view(), line.ADJAMT, old);
    } else {
      bool taxable = true;
      st = taxable_category(s, line.ADJNM.view(), &taxable);
      if (st.ok()) st = check.line_changed(f.request(), line.DEDUCTADD.view(), line.ADJAMT, old, taxable);
    }
    if (!st.ok()) {
      // The taxes of the check could not be computed again: the check is
      // abandoned, never left short of a tax, and the error shown.
      check.abandon();
      program_stop(s, st.text());
      return;
    }
    // The table puts its bar on the line written: the buffer and the record
    // pointer are that line's again (computing the taxes read others).
    if (f.request() != kDelete) s.TAD.get(recno);
    s.TAD.rec() = line;
  });
  f.run();
}

RangeOf lines_of_check(Session& s) {
  const std::string group = upper(s.TRN.CD.str() + s.TRN.DT.str());
  return RangeOf{.set_range =
                     [&s] {
                       s.TAD.CD = s.TRN.CD;
                       s.TAD.DT = s.TRN.DT;
                     },
                 .in_range = [&s, group] { return upper(s.TAD.EMPADJGRP()) == group; },
                 .sort_key = [&s] { return upper(s.TAD.DEDUCTADD.view()); }};
}

}  // namespace pay
