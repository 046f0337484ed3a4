// MSTADJTBL and MSTADJFRM: one employee's standing earnings and deductions,
// copied into each of his pay checks.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "session/audit.h"

namespace pay {

void MSTADJTBL(Session& s) {
  const std::string initials = s.MST.CD.str();
  RangeLayout lay{.row = 5,
                  .col = 23,
                  .height = 14,
                  .width = 36,
                  .frame = Frame::Double,
                  .help = "MSADJTBL",
                  .list_row = 7,
                  .rows = 5,
                  .bar_col = 3,
                  .bar_width = 30};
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
  t.text(6, 1, frame_separator(Frame::Double, 36));
  t.column(4, Picture::text(8), bind(s.MAD.ADJNM));
  t.column(20, Picture::number("###9.99"), bind(s.MAD.ADJAMT));
  t.column(31, Picture::text(1), bind(s.MAD.DEDUCTADD));
  t.form([&s] { MSTADJFRM(s); });
  t.run();
}

void MSTADJFRM(Session& s) {
  FormLayout lay{.row = 10,
                 .col = 21,
                 .height = 7,
                 .width = 40,
                 .frame = Frame::Single,
                 .help = "MSADJFRM",
                 .msg_row = 1,
                 .msg_col = 6,
                 .msg_width = 30};
  lay.will_be("Adjustment");
  Form f(s, s.MAD, lay);
  audit_form(s, f, "STANDING ADJUSTMENT");
  f.before_open([&s] {
    if (s.REQUEST == kAdd) s.MAD.CD = s.MST.CD;
    return true;
  });
  f.text(1, 4, "[");
  f.text(1, 37, "]");
  f.text(3, 6, "Adjusted For       :");
  f.text(4, 6, "Amount             :");
  f.field({.row = 3,
           .col = 27,
           .pic = Picture::text(8),
           .help = "MAADJNM",
           .value = bind(s.MAD.ADJNM),
           .check = [&](EntryLoop&) {
             return f.lookup(
                 s.ADJ, s.ADJ.KEY, [&] { s.ADJ.NM = s.MAD.ADJNM; }, [&] { ADJTBL(s); },
                 [&] { s.MAD.ADJNM = s.ADJ.NM; });
           }});
  f.field({.row = 4, .col = 27, .pic = Picture::number("###9.99"), .help = "MAADJAMT", .value = bind(s.MAD.ADJAMT)});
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
