// TXPTBL and TXPFRM: the tax names, with the amount exempt per exemption and
// the standard deductions.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"

namespace pay {

void TXPTBL(Session& s) {
  TableLayout lay{5, 18, 16, 47, Frame::Double, "[ T A X   N A M E S ]", 14, "TXPTBL", 5, 8, 4, 41};
  Table t(s, s.TXP, s.TXP.TXPKEY, lay);
  t.text(2, 4, "Tax    Amount     Std Ded      Std Ded");
  t.text(3, 4, "Name   Exempt   For Single   For Married");
  t.column(5, Picture::text(3), bind(s.TXP.TAXTYPE));
  t.column(10, Picture::number("##,##9.99"), bind(s.TXP.AMTEXEMP));
  t.column(22, Picture::number("##,##9.99"), bind(s.TXP.STDDEDS));
  t.column(35, Picture::number("##,##9.99"), bind(s.TXP.STDDEDM));
  t.locator({15, 12, "Search For Tax Name :", 34, 3, [&s](std::string_view v) { s.TXP.TAXTYPE = v; }});
  t.form([&s] { TXPFRM(s); });
  t.run();
}

void TXPFRM(Session& s) {
  FormLayout lay{9, 21, 8, 41, Frame::Single, "[ T A X   N A M E S ]", 11, "TXPFRM", 2, 6, 31};
  lay.added = "Name/Amounts will be Added";
  lay.changed = "Name/Amounts will be Changed";
  lay.deleted = "Name/Amounts will be Deleted";
  Form f(s, s.TXP, lay);
  f.before_open([&s] {
    // Tax names are added and deleted only from the tax tables of the main menu.
    if (s.MEM.TAXEDIT != "Y" && (s.REQUEST == kAdd || s.REQUEST == kDelete)) {
      s.con.beep();
      s.con.beep();
      return false;
    }
    return true;
  });
  f.text(3, 6, "Tax Name           :");
  f.text(4, 6, "Amount Exempt      :");
  f.text(5, 6, "Std Ded for Married:");
  f.text(6, 6, "Std Ded for Single :");
  f.field({3, 27, Picture::text(3), "TXPTXTYP", bind(s.TXP.TAXTYPE), 0, [&](EntryLoop&) {
             if (s.TXP.TAXTYPE.blank()) return Verdict::stay();
             return f.duplicate_check(s.TXP.TXPKEY);
           }});
  f.field({4, 27, Picture::number("##,##9.99"), "TXPAMTEX", bind(s.TXP.AMTEXEMP)});
  f.field({5, 27, Picture::number("##,##9.99"), "TXPDEDM", bind(s.TXP.STDDEDM)});
  f.field({6, 27, Picture::number("##,##9.99"), "TXPDEDS", bind(s.TXP.STDDEDS)});
  f.run();
}

}  // namespace pay
