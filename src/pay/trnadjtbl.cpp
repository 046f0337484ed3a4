// TRNADJTBL and TRNADJFRM: the pay lines of the check on the salary entry
// form. Every line written keeps the check's totals in step and, when the
// taxable wages change, replaces its tax lines.
#include <algorithm>

#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "pay/paycheck.h"

namespace pay {

void TRNADJTBL(Session& s) {
  const std::string group = upper(s.TRN.CD.str() + s.TRN.DT.str());
  RangeLayout lay{8, 29, 15, 41, Frame::Double, "", 0, "TRNADJTB", 7, 7, 5, 33};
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
  FormLayout lay{11, 31, 9, 36, Frame::Single, "", 0, "TRNADJFM", 3, 4, 30};
  lay.added = "Adjustment will be Added";
  lay.changed = "Adjustment will be Changed";
  lay.deleted = "Adjustment will be Deleted";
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
  f.field({5, 22, Picture::text(8), "TAADJNM", bind(s.TAD.ADJNM), 0, [&](EntryLoop&) {
             Verdict v = f.lookup(
                 s.ADJ, s.ADJ.KEY, [&] { s.ADJ.NM = s.TAD.ADJNM; }, [&] { ADJTBL(s); },
                 [&] { s.TAD.ADJNM = s.ADJ.NM; });
             if (v.kind != Verdict::Next) return v;
             // A line's type comes from its category (found in any case).
             s.ADJ.clear();
             s.ADJ.NM = s.TAD.ADJNM;
             s.ADJ.get(s.ADJ.KEY);
             if (s.ADJ.error() == 0) s.TAD.DEDUCTADD = s.ADJ.DEDUCTADD;
             return v;
           }});
  f.field({6, 22, Picture::number("###,##9.99"), "TAADJAMT", bind(s.TAD.ADJAMT), 0,
           [&](EntryLoop&) { return s.TAD.ADJAMT.scaled() == 0 ? Verdict::stay() : Verdict::next(); }});
  f.before_write([&] { s.TAD.CD = s.TRN.CD; });
  f.after_write([&] {
    const TadRec line = s.TAD.rec();
    const int32_t recno = s.TAD.pointer();
    if (f.request() == kAdd) s.check_lines.push_back(recno);
    if (f.request() == kDelete)
      s.check_lines.erase(std::remove(s.check_lines.begin(), s.check_lines.end(), recno), s.check_lines.end());
    bool taxable = category_taxable(s, line.ADJNM.view());
    line_written(s, f.request(), line.DEDUCTADD.view(), line.ADJAMT, old, taxable);
    s.TAD.rec() = line;  // the table finds the line written
  });
  f.run();
}

}  // namespace pay
