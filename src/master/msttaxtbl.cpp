// MSTTAXTBL and MSTTAXFRM: the taxes withheld from one employee.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "pay/w4.h"
#include "session/audit.h"

namespace pay {

void MSTTAXTBL(Session& s) {
  const std::string initials = s.MST.CD.str();
  RangeLayout lay{.row = 4,
                  .col = 64,
                  .height = 12,
                  .width = 12,
                  .frame = Frame::Double,
                  .help = "MSTAXTBL",
                  .list_row = 5,
                  .rows = 7,
                  .bar_col = 4,
                  .bar_width = 5};
  RangeOf range{[&s, initials] { s.MTX.CD = initials; },
                [&s, initials] { return compare_text(upper(s.MTX.CD.view()), upper(initials)) == 0; },
                [&s] { return upper(s.MTX.CD.str() + s.MTX.TAXTYPE.str()); }};
  RangeTable t(s, s.MTX, s.MTX.MTXKEY, lay, range);
  t.text(2, 4, "Taxes");
  t.text(3, 3, "For " + initials);
  t.text(4, 1, frame_separator(Frame::Double, 12));
  t.column(5, Picture::text(3), bind(s.MTX.TAXTYPE));
  t.text(12, 3, " F2 W-4 ");
  t.form([&s] { MSTTAXFRM(s); });
  // The Form W-4 of the tax under the bar.
  t.extra(kF2, [&s](int32_t recno) {
    if (recno == 0) return;
    s.MTX.get(recno);
    if (s.MTX.error()) {
      // Held at another station, or damaged: said, and the list stays.
      s.MESSAGE = s.MTX.error_text();
      s.con.beep();
      return;
    }
    W4TAXFRM(s);
  });
  t.run();
}

void MSTTAXFRM(Session& s) {
  FormLayout lay{.row = 13,
                 .col = 13,
                 .height = 3,
                 .width = 57,
                 .frame = Frame::Single,
                 .help = "MSTAXFRM",
                 .msg_row = 1,
                 .msg_col = 15,
                 .msg_width = 30};
  lay.will_be("Tax Name");
  Form f(s, s.MTX, lay);
  audit_form(s, f, "EMPLOYEE TAX");
  std::string opened_as;  // the tax name when the form opened
  f.before_open([&s, &opened_as] {
    if (s.REQUEST == kAdd) s.MTX.CD = s.MST.CD;
    opened_as = s.REQUEST == kAdd ? std::string() : s.MTX.TAXTYPE.str();
    return true;
  });
  // The tax's W-4 goes with it: deleted with the tax, and when the tax is
  // renamed; a new tax of the annual percentage method starts one.
  f.after_write([&] {
    const std::string cd = s.MTX.CD.str(), tax = s.MTX.TAXTYPE.str();
    const bool renamed = f.request() == kChange && upper(rtrim(opened_as)) != upper(rtrim(tax));
    Status st;
    if (f.request() == kDelete || renamed) st = delete_w4(s, cd, opened_as);
    if (st.ok() && (f.request() == kAdd || renamed)) st = start_w4(s, cd, tax);
    if (!st.ok()) program_stop(s, st.text());
  });
  f.text(1, 13, "[");
  f.text(1, 46, "]");
  f.text(2, 3, "Enter Tax Name To Be Deducted For This Employee");
  f.text(2, 52, ":");
  f.field({.row = 2,
           .col = 54,
           .pic = Picture::text(3),
           .help = "ETXTXTP",
           .value = bind(s.MTX.TAXTYPE),
           .check = [&](EntryLoop&) {
             Verdict v = f.lookup(
                 s.TXP, s.TXP.TXPKEY, [&] { s.TXP.TAXTYPE = s.MTX.TAXTYPE; }, [&] { TXPTBL(s); },
                 [&] { s.MTX.TAXTYPE = s.TXP.TAXTYPE; });
             if (v.kind != Verdict::Next) return v;
             return f.duplicate_check(s.MTX.MTXKEY);
           }});
  f.run();
}

}  // namespace pay
