// MSTTAXTBL and MSTTAXFRM: the taxes withheld from one employee.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"

namespace pay {

void MSTTAXTBL(Session& s) {
  const std::string initials = s.MST.CD.str();
  RangeLayout lay{4, 64, 12, 12, Frame::Double, "", 0, "MSTAXTBL", 5, 7, 4, 5};
  RangeOf range{[&s, initials] { s.MTX.CD = initials; },
                [&s, initials] { return compare_text(upper(s.MTX.CD.view()), upper(initials)) == 0; },
                [&s] { return upper(s.MTX.CD.str() + s.MTX.TAXTYPE.str()); }};
  RangeTable t(s, s.MTX, s.MTX.MTXKEY, lay, range);
  t.text(2, 4, "Taxes");
  t.text(3, 3, "For " + initials);
  t.text(4, 1, "\xC7" + std::string(10, '\xC4') + "\xB6");
  t.column(5, Picture::text(3), bind(s.MTX.TAXTYPE));
  t.form([&s] { MSTTAXFRM(s); });
  t.run();
}

void MSTTAXFRM(Session& s) {
  FormLayout lay{13, 13, 3, 57, Frame::Single, "", 0, "MSTAXFRM", 1, 15, 30};
  lay.added = "Tax Name will be Added";
  lay.changed = "Tax Name will be Changed";
  lay.deleted = "Tax Name will be Deleted";
  Form f(s, s.MTX, lay);
  f.before_open([&s] {
    if (s.REQUEST == kAdd) s.MTX.CD = s.MST.CD;
    return true;
  });
  f.text(1, 13, "[");
  f.text(1, 46, "]");
  f.text(2, 3, "Enter Tax Name To Be Deducted For This Employee");
  f.text(2, 52, ":");
  f.field({2, 54, Picture::text(3), "ETXTXTP", bind(s.MTX.TAXTYPE), 0, [&](EntryLoop&) {
             Verdict v = f.lookup(
                 s.TXP, s.TXP.TXPKEY, [&] { s.TXP.TAXTYPE = s.MTX.TAXTYPE; }, [&] { TXPTBL(s); },
                 [&] { s.MTX.TAXTYPE = s.TXP.TAXTYPE; });
             if (v.kind != Verdict::Next) return v;
             return f.duplicate_check(s.MTX.MTXKEY);
           }});
  f.run();
}

}  // namespace pay
