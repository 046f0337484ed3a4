// TXPTBL and TXPFRM: the tax names, with the amount exempt per exemption and
// the standard deductions.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"
#include "session/audit.h"

namespace pay {

void TXPTBL(Session& s) {
  TableLayout lay{.row = 5,
                  .col = 18,
                  .height = 16,
                  .width = 47,
                  .frame = Frame::Double,
                  .title = "[ T A X   N A M E S ]",
                  .title_col = 14,
                  .help = "TXPTBL",
                  .list_row = 5,
                  .rows = 8,
                  .bar_col = 4,
                  .bar_width = 41};
  Table t(s, s.TXP, s.TXP.TXPKEY, lay);
  t.text(2, 4, "Tax    Amount     Std Ded      Std Ded");
  t.text(3, 4, "Name   Exempt   For Single   For Married");
  t.column(5, Picture::text(3), bind(s.TXP.TAXTYPE));
  t.column(10, Picture::number("##,##9.99"), bind(s.TXP.AMTEXEMP));
  t.column(22, Picture::number("##,##9.99"), bind(s.TXP.STDDEDS));
  t.column(35, Picture::number("##,##9.99"), bind(s.TXP.STDDEDM));
  t.locator({.row = 15,
             .prompt_col = 12,
             .prompt = "Search For Tax Name :",
             .text_col = 34,
             .length = 3,
             .set_key = [&s](std::string_view v) { s.TXP.TAXTYPE = v; }});
  t.form([&s] { TXPFRM(s); });
  t.run();
}

void TXPFRM(Session& s) {
  FormLayout lay{.row = 9,
                 .col = 21,
                 .height = 8,
                 .width = 41,
                 .frame = Frame::Single,
                 .title = "[ T A X   N A M E S ]",
                 .title_col = 11,
                 .help = "TXPFRM",
                 .msg_row = 2,
                 .msg_col = 6,
                 .msg_width = 31};
  lay.will_be("Name/Amounts");
  Form f(s, s.TXP, lay);
  audit_form(s, f, "TAX NAME");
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
  f.field({.row = 3,
           .col = 27,
           .pic = Picture::text(3),
           .help = "TXPTXTYP",
           .value = bind(s.TXP.TAXTYPE),
           .check = [&](EntryLoop&) {
             if (s.TXP.TAXTYPE.blank()) return Verdict::refuse("Enter A Tax Name");
             return f.duplicate_check(s.TXP.TXPKEY);
           }});
  f.field(
      {.row = 4, .col = 27, .pic = Picture::number("##,##9.99"), .help = "TXPAMTEX", .value = bind(s.TXP.AMTEXEMP)});
  f.field({.row = 5, .col = 27, .pic = Picture::number("##,##9.99"), .help = "TXPDEDM", .value = bind(s.TXP.STDDEDM)});
  f.field({.row = 6, .col = 27, .pic = Picture::number("##,##9.99"), .help = "TXPDEDS", .value = bind(s.TXP.STDDEDS)});
  f.run();
}

}  // namespace pay
