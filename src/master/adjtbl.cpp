// ADJTBL and ADJFRM: the earning and deduction categories.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"

namespace pay {

void ADJTBL(Session& s) {
  TableLayout lay{.row = 6,
                  .col = 23,
                  .height = 15,
                  .width = 37,
                  .frame = Frame::Double,
                  .help = "ADJTBL",
                  .list_row = 5,
                  .rows = 9,
                  .bar_col = 3,
                  .bar_width = 32};
  Table t(s, s.ADJ, s.ADJ.KEY, lay);
  t.text(2, 3, "Categories  Earnings/Tax  Taxable");
  t.text(3, 15, "Deductions");
  t.column(4, Picture::text(8), bind(s.ADJ.NM));
  t.column(18, Picture::text(1), bind(s.ADJ.DEDUCTADD));
  t.column(32, Picture::text(1), bind(s.ADJ.TAXABLE));
  t.form([&s] { ADJFRM(s); });
  t.run();
}

void ADJFRM(Session& s) {
  FormLayout lay{.row = 9,
                 .col = 20,
                 .height = 8,
                 .width = 43,
                 .frame = Frame::Single,
                 .title = "[ Earning & Deduction Categories ]",
                 .title_col = 6,
                 .help = "ADJFRM",
                 .msg_row = 2,
                 .msg_col = 7,
                 .msg_width = 33};
  lay.will_be("Earning/Deduction").changed = "Earning/Deduction will Change";
  Form f(s, s.ADJ, lay);
  f.text(2, 5, "[");
  f.text(2, 41, "]");
  f.text(4, 5, "Earning/Deduction Name     :");
  f.text(5, 5, "Earned/Deducted/Tax E/D/T  :");
  f.text(6, 10, "Taxable Y/N           :");
  f.field({.row = 4,
           .col = 34,
           .pic = Picture::text(8),
           .help = "ADJNM",
           .value = bind(s.ADJ.NM),
           .check = [&](EntryLoop&) {
             if (s.ADJ.NM.blank()) return Verdict::refuse("Enter A Name");
             return f.duplicate_check(s.ADJ.KEY);
           }});
  f.field({.row = 5,
           .col = 34,
           .pic = Picture::text(1),
           .help = "DEDADD",
           .value = bind(s.ADJ.DEDUCTADD),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             const std::string v = s.ADJ.DEDUCTADD.str();
             return v == "E" || v == "D" || v == "T" ? Verdict::next() : Verdict::refuse(one_of_text("EDT"));
           }});
  f.field({.row = 6,
           .col = 34,
           .pic = Picture::text(1),
           .help = "TAXABLE",
           .value = bind(s.ADJ.TAXABLE),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             const std::string v = s.ADJ.TAXABLE.str();
             return v == "Y" || v == "N" ? Verdict::next() : Verdict::refuse(one_of_text("YN"));
           }});
  f.run();
}

}  // namespace pay
