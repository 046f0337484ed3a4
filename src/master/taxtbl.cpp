// TAXTBL and TAXFRM: the tax brackets of each tax name and filing status.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"
#include "session/audit.h"

namespace pay {

void TAXTBL(Session& s) {
  TableLayout lay{.row = 5,
                  .col = 20,
                  .height = 16,
                  .width = 42,
                  .frame = Frame::Double,
                  .title = "[ T A X   B R A C K E T S ]",
                  .title_col = 8,
                  .help = "TAXTBL",
                  .list_row = 5,
                  .rows = 8,
                  .bar_col = 4,
                  .bar_width = 36};
  Table t(s, s.TAX, s.TAX.KEY, lay);
  t.text(2, 5, "Tax  Filing  Lower   Upper   Tax");
  t.text(3, 5, "Name Status  Limit   Limit   Rate");
  t.column(5, Picture::text(3), bind(s.TAX.TAXTYPE));
  t.column(12, Picture::text(1), bind(s.TAX.FSTATUS));
  t.column(17, Picture::number("###,##9"), bind(s.TAX.LOWLIMIT));
  t.column(25, Picture::number("###,##9"), bind(s.TAX.UPRLIMIT));
  t.column(33, Picture::number("#9.999", true), bind(s.TAX.TAXRATE));
  t.locator({.row = 15,
             .prompt_col = 11,
             .prompt = "Search For Tax Name",
             .text_col = 31,
             .length = 3,
             .set_key = [&s](std::string_view v) { s.TAX.TAXTYPE = v; }});
  t.form([&s] { TAXFRM(s); });
  t.run();
}

void TAXFRM(Session& s) {
  FormLayout lay{.row = 9,
                 .col = 22,
                 .height = 8,
                 .width = 38,
                 .frame = Frame::Single,
                 .help = "TAXFRM",
                 .msg_row = 1,
                 .msg_col = 5,
                 .msg_width = 30};
  lay.will_be("Tax Bracket");
  Form f(s, s.TAX, lay);
  audit_form(s, f, "TAX BRACKET");
  f.text(1, 4, "[");
  f.text(1, 35, "]");
  f.text(2, 6, "Tax Name        :");
  f.text(3, 6, "Filing Status   :");
  f.text(4, 6, "Lower Limit     :");
  f.text(5, 6, "Upper Limit     :");
  f.text(6, 6, "Tax Rate in %   :");
  f.field({.row = 2,
           .col = 25,
           .pic = Picture::text(3),
           .help = "TAXTXTYP",
           .value = bind(s.TAX.TAXTYPE),
           .check = [&](EntryLoop&) {
             return f.lookup(
                 s.TXP, s.TXP.TXPKEY, [&] { s.TXP.TAXTYPE = s.TAX.TAXTYPE; }, [&] { TXPTBL(s); },
                 [&] { s.TAX.TAXTYPE = s.TXP.TAXTYPE; });
           }});
  f.field({.row = 3,
           .col = 25,
           .pic = Picture::text(1),
           .help = "TAXFSTAT",
           .value = bind(s.TAX.FSTATUS),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             if (s.TAX.FSTATUS != "S" && s.TAX.FSTATUS != "M") {
               s.MESSAGE = "Enter only S or M";
               return Verdict::stay();
             }
             return Verdict::next();
           }});
  f.field({.row = 4,
           .col = 25,
           .pic = Picture::number("###,##9"),
           .help = "TAXLOWLM",
           .value = bind(s.TAX.LOWLIMIT),
           .check = [&](EntryLoop&) { return f.duplicate_check(s.TAX.KEY); }});
  f.field({.row = 5, .col = 25, .pic = Picture::number("###,##9"), .help = "TAXUPRLM", .value = bind(s.TAX.UPRLIMIT)});
  f.field(
      {.row = 6, .col = 25, .pic = Picture::number("#9.999", true), .help = "TAXTAXRT", .value = bind(s.TAX.TAXRATE)});
  f.run();
}

}  // namespace pay
