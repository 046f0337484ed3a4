// TAXTBL and TAXFRM: the tax brackets of each tax name and filing status.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"

namespace pay {

void TAXTBL(Session& s) {
  TableLayout lay{5, 20, 16, 42, Frame::Double, "[ T A X   B R A C K E T S ]", 8, "TAXTBL", 5, 8, 4, 36};
  Table t(s, s.TAX, s.TAX.KEY, lay);
  t.text(2, 5, "Tax  Filing  Lower   Upper   Tax");
  t.text(3, 5, "Name Status  Limit   Limit   Rate");
  t.column(5, Picture::text(3), bind(s.TAX.TAXTYPE));
  t.column(12, Picture::text(1), bind(s.TAX.FSTATUS));
  t.column(17, Picture::number("###,##9"), bind(s.TAX.LOWLIMIT));
  t.column(25, Picture::number("###,##9"), bind(s.TAX.UPRLIMIT));
  t.column(33, Picture::number("#9.999", true), bind(s.TAX.TAXRATE));
  t.locator({15, 11, "Search For Tax Name", 31, 3, [&s](std::string_view v) { s.TAX.TAXTYPE = v; }});
  t.form([&s] { TAXFRM(s); });
  t.run();
}

void TAXFRM(Session& s) {
  FormLayout lay{9, 22, 8, 38, Frame::Single, "", 0, "TAXFRM", 1, 5, 30};
  lay.added = "Tax Bracket will be Added";
  lay.changed = "Tax Bracket will be Changed";
  lay.deleted = "Tax Bracket will be Deleted";
  Form f(s, s.TAX, lay);
  f.text(1, 4, "[");
  f.text(1, 35, "]");
  f.text(2, 6, "Tax Name        :");
  f.text(3, 6, "Filing Status   :");
  f.text(4, 6, "Lower Limit     :");
  f.text(5, 6, "Upper Limit     :");
  f.text(6, 6, "Tax Rate in %   :");
  f.field({2, 25, Picture::text(3), "TAXTXTYP", bind(s.TAX.TAXTYPE), 0, [&](EntryLoop&) {
             return f.lookup(
                 s.TXP, s.TXP.TXPKEY, [&] { s.TXP.TAXTYPE = s.TAX.TAXTYPE; }, [&] { TXPTBL(s); },
                 [&] { s.TAX.TAXTYPE = s.TXP.TAXTYPE; });
           }});
  f.field({3, 25, Picture::text(1), "TAXFSTAT", bind(s.TAX.FSTATUS), kUpper, [&](EntryLoop&) {
             if (s.TAX.FSTATUS.blank()) return Verdict::stay();
             if (s.TAX.FSTATUS != "S" && s.TAX.FSTATUS != "M") {
               s.MESSAGE = "Enter only S or M";
               return Verdict::stay();
             }
             return Verdict::next();
           }});
  f.field({4, 25, Picture::number("###,##9"), "TAXLOWLM", bind(s.TAX.LOWLIMIT), 0,
           [&](EntryLoop&) { return f.duplicate_check(s.TAX.KEY); }});
  f.field({5, 25, Picture::number("###,##9"), "TAXUPRLM", bind(s.TAX.UPRLIMIT)});
  f.field({6, 25, Picture::number("#9.999", true), "TAXTAXRT", bind(s.TAX.TAXRATE)});
  f.run();
}

}  // namespace pay
