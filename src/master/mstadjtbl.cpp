// MSTADJTBL and MSTADJFRM: one employee's standing earnings and deductions,
// copied into each of his pay checks.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"

namespace pay {

void MSTADJTBL(Session& s) {
  const std::string initials = s.MST.CD.str();
  RangeLayout lay{5, 23, 14, 36, Frame::Double, "", 0, "MSADJTBL", 7, 5, 3, 30};
  // Sorted by the initials alone, which all entries share: the list keeps
  // the key order it was loaded in, with added and changed entries last.
  RangeOf range{[&s, initials] { s.MAD.CD = initials; },
                [&s, initials] { return compare_text(upper(s.MAD.CD.view()), upper(initials)) == 0; },
                [&s] { return upper(s.MAD.CD.str()); }};
  RangeTable t(s, s.MAD, s.MAD.MADKEY, lay, range);
  t.text(2, 6, "SALARY ADJUSTMENTS FOR");
  t.text(2, 29, initials);
  t.text(4, 28, "Earn/");
  t.text(5, 4, "Adjustment      Amount  Deduct");
  t.text(6, 1, "\xC7" + std::string(34, '\xC4') + "\xB6");
  t.column(4, Picture::text(8), bind(s.MAD.ADJNM));
  t.column(20, Picture::number("###9.99"), bind(s.MAD.ADJAMT));
  t.column(31, Picture::text(1), bind(s.MAD.DEDUCTADD));
  t.form([&s] { MSTADJFRM(s); });
  t.run();
}

void MSTADJFRM(Session& s) {
  FormLayout lay{10, 21, 7, 40, Frame::Single, "", 0, "MSADJFRM", 1, 6, 30};
  lay.added = "Adjustment will be Added";
  lay.changed = "Adjustment will be Changed";
  lay.deleted = "Adjustment will be Deleted";
  Form f(s, s.MAD, lay);
  f.before_open([&s] {
    if (s.REQUEST == kAdd) s.MAD.CD = s.MST.CD;
    return true;
  });
  f.text(1, 4, "[");
  f.text(1, 37, "]");
  f.text(3, 6, "Adjusted For       :");
  f.text(4, 6, "Amount             :");
  f.field({3, 27, Picture::text(8), "MAADJNM", bind(s.MAD.ADJNM), 0, [&](EntryLoop&) {
             return f.lookup(
                 s.ADJ, s.ADJ.KEY, [&] { s.ADJ.NM = s.MAD.ADJNM; }, [&] { ADJTBL(s); },
                 [&] { s.MAD.ADJNM = s.ADJ.NM; });
           }});
  f.field({4, 27, Picture::number("###9.99"), "MAADJAMT", bind(s.MAD.ADJAMT)});
  f.before_write([&] {
    // A new entry takes its type from its category; a change keeps the type.
    if (f.request() != kAdd) return;
    AdjRec found = s.ADJ.rec();
    s.ADJ.clear();
    s.ADJ.NM = s.MAD.ADJNM;
    s.ADJ.get(s.ADJ.KEY);
    if (s.ADJ.error()) s.ADJ.rec() = found;
    s.MAD.DEDUCTADD = s.ADJ.DEDUCTADD;
  });
  f.run();
}

}  // namespace pay
