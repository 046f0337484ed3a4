// The tables of the annual percentage method (Forms W-4 from 2020 on):
// TXMTBL and TXMFRM, each tax name's method and line 1g amounts; TPCTBL and
// TPCFRM, the rows of the six annual tables of a tax name.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"
#include "pay/w4.h"
#include "session/audit.h"

namespace pay {

void TXMTBL(Session& s) {
  TableLayout lay{.row = 5,
                  .col = 14,
                  .height = 16,
                  .width = 54,
                  .frame = Frame::Double,
                  .title = "[ W I T H H O L D I N G   M E T H O D S ]",
                  .title_col = 6,
                  .help = "TXMTBL",
                  .list_row = 5,
                  .rows = 8,
                  .bar_col = 4,
                  .bar_width = 48};
  Table t(s, s.TXM, s.TXM.KEY, lay);
  t.text(2, 4, "Tax   Method             Line 1g      Line 1g");
  t.text(3, 4, "Name  A/P                Jointly      Others");
  t.column(5, Picture::text(3), bind(s.TXM.TAXTYPE));
  t.column(11, Picture::text(1), bind(s.TXM.METHOD));
  t.column(27, Picture::number("###,##9.99"), bind(s.TXM.LINE1GM));
  t.column(40, Picture::number("###,##9.99"), bind(s.TXM.LINE1GO));
  t.locator({.row = 15,
             .prompt_col = 12,
             .prompt = "Search For Tax Name :",
             .text_col = 34,
             .length = 3,
             .set_key = [&s](std::string_view v) { s.TXM.TAXTYPE = v; }});
  t.form([&s] { TXMFRM(s); });
  t.run();
}

void TXMFRM(Session& s) {
  FormLayout lay{.row = 9,
                 .col = 16,
                 .height = 9,
                 .width = 50,
                 .frame = Frame::Single,
                 .title = "[ W I T H H O L D I N G   M E T H O D ]",
                 .title_col = 6,
                 .help = "TXMFRM",
                 .msg_row = 2,
                 .msg_col = 10,
                 .msg_width = 31};
  lay.will_be("Method");
  Form f(s, s.TXM, lay);
  audit_form(s, f, "WITHHOLDING METHOD");
  f.text(3, 4, "Tax Name                       :");
  f.text(4, 4, "Method                     A/P :");
  f.text(5, 4, "Line 1g, Married Jointly       :");
  f.text(6, 4, "Line 1g, Other Statuses        :");
  f.text(8, 4, "A allowances  P annual percentage (W-4 2020+)");
  f.field({.row = 3,
           .col = 37,
           .pic = Picture::text(3),
           .help = "TXMTXTYP",
           .value = bind(s.TXM.TAXTYPE),
           .check = [&](EntryLoop&) {
             Verdict v = f.lookup(
                 s.TXP, s.TXP.TXPKEY, [&] { s.TXP.TAXTYPE = s.TXM.TAXTYPE; }, [&] { TXPTBL(s); },
                 [&] { s.TXM.TAXTYPE = s.TXP.TAXTYPE; });
             if (v.kind != Verdict::Next) return v;
             return f.duplicate_check(s.TXM.KEY);
           }});
  f.field({.row = 4,
           .col = 37,
           .pic = Picture::text(1),
           .help = "TXMMETH",
           .value = bind(s.TXM.METHOD),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             if (s.TXM.METHOD == kMethodAllowances || s.TXM.METHOD == kMethodPercentage) return Verdict::next();
             s.MESSAGE = "Enter only A or P";
             return Verdict::stay();
           }});
  f.field({.row = 5, .col = 37, .pic = Picture::number("###,##9.99"), .help = "TXM1GM", .value = bind(s.TXM.LINE1GM)});
  f.field({.row = 6, .col = 37, .pic = Picture::number("###,##9.99"), .help = "TXM1GO", .value = bind(s.TXM.LINE1GO)});
  f.run();
}

void TPCTBL(Session& s) {
  TableLayout lay{.row = 4,
                  .col = 10,
                  .height = 17,
                  .width = 62,
                  .frame = Frame::Double,
                  .title = "[ A N N U A L   P E R C E N T A G E   T A B L E S ]",
                  .title_col = 6,
                  .help = "TPCTBL",
                  .list_row = 5,
                  .rows = 9,
                  .bar_col = 3,
                  .bar_width = 58};
  Table t(s, s.TPC, s.TPC.KEY, lay);
  t.text(2, 4, "Tax  Filing Step 2   Yearly Wages     Tentative");
  t.text(3, 4, "Name Status  Box    Over   Not Over     Amount    Percent");
  t.column(4, Picture::text(3), bind(s.TPC.TAXTYPE));
  t.column(11, Picture::text(1), bind(s.TPC.FSTATUS));
  t.column(17, Picture::text(1), bind(s.TPC.STEP2));
  t.column(20, Picture::number("###,##9"), bind(s.TPC.OVER));
  t.column(29, Picture::number("###,##9", true), bind(s.TPC.NOTOVER));
  t.column(38, Picture::number("###,##9.99"), bind(s.TPC.TENTATIVE));
  t.column(52, Picture::number("##9.999"), bind(s.TPC.PERCENT));
  t.locator({.row = 16,
             .prompt_col = 16,
             .prompt = "Search For Tax Name :",
             .text_col = 38,
             .length = 3,
             .set_key = [&s](std::string_view v) { s.TPC.TAXTYPE = v; }});
  t.form([&s] { TPCFRM(s); });
  t.run();
}

void TPCFRM(Session& s) {
  FormLayout lay{.row = 8,
                 .col = 18,
                 .height = 11,
                 .width = 46,
                 .frame = Frame::Single,
                 .help = "TPCFRM",
                 .msg_row = 1,
                 .msg_col = 8,
                 .msg_width = 30};
  lay.will_be("Table Row");
  Form f(s, s.TPC, lay);
  audit_form(s, f, "PERCENTAGE TABLE");
  f.text(1, 7, "[");
  f.text(1, 38, "]");
  f.text(2, 4, "Tax Name                     :");
  f.text(3, 4, "Filing Status          S/M/H :");
  f.text(4, 4, "Step 2 Box Table         Y/N :");
  f.text(5, 4, "Yearly Wages Over            :");
  f.text(6, 4, "And Not Over (0: No Top)     :");
  f.text(7, 4, "Tentative Amount             :");
  f.text(8, 4, "Plus Percent Of The Excess   :");
  f.text(10, 4, "S Single/Separately M Jointly H Head");
  f.field({.row = 2,
           .col = 35,
           .pic = Picture::text(3),
           .help = "TPCTXTYP",
           .value = bind(s.TPC.TAXTYPE),
           .check = [&](EntryLoop&) {
             return f.lookup(
                 s.TXP, s.TXP.TXPKEY, [&] { s.TXP.TAXTYPE = s.TPC.TAXTYPE; }, [&] { TXPTBL(s); },
                 [&] { s.TPC.TAXTYPE = s.TXP.TAXTYPE; });
           }});
  f.field({.row = 3,
           .col = 35,
           .pic = Picture::text(1),
           .help = "TPCFSTAT",
           .value = bind(s.TPC.FSTATUS),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             if (s.TPC.FSTATUS.blank()) return Verdict::stay();
             if (s.TPC.FSTATUS != "S" && s.TPC.FSTATUS != "M" && s.TPC.FSTATUS != "H") {
               s.MESSAGE = "Enter only S, M or H";
               return Verdict::stay();
             }
             return Verdict::next();
           }});
  f.field({.row = 4,
           .col = 35,
           .pic = Picture::text(1),
           .help = "TPCSTEP2",
           .value = bind(s.TPC.STEP2),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             return s.TPC.STEP2 == "Y" || s.TPC.STEP2 == "N" ? Verdict::next() : Verdict::stay();
           }});
  f.field({.row = 5,
           .col = 35,
           .pic = Picture::number("###,##9"),
           .help = "TPCOVER",
           .value = bind(s.TPC.OVER),
           .check = [&](EntryLoop&) { return f.duplicate_check(s.TPC.KEY); }});
  f.field({.row = 6,
           .col = 35,
           .pic = Picture::number("###,##9"),
           .help = "TPCNOTOV",
           .value = bind(s.TPC.NOTOVER),
           .check = [&](EntryLoop&) {
             if (s.TPC.NOTOVER.value() != 0 && s.TPC.NOTOVER.value() <= s.TPC.OVER.value()) {
               s.MESSAGE = "Not Over Must Exceed Over";
               return Verdict::stay();
             }
             return Verdict::next();
           }});
  f.field(
      {.row = 7, .col = 35, .pic = Picture::number("###,##9.99"), .help = "TPCTENT", .value = bind(s.TPC.TENTATIVE)});
  f.field({.row = 8,
           .col = 35,
           .pic = Picture::number("##9.999"),
           .help = "TPCPCT",
           .value = bind(s.TPC.PERCENT),
           .check = [&](EntryLoop&) {
             if (s.TPC.PERCENT.value() > 100) {
               s.MESSAGE = "A Percent Of 100 At Most";
               return Verdict::stay();
             }
             return Verdict::next();
           }});
  f.run();
}

}  // namespace pay
