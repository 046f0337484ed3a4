// ADJTBL and ADJFRM: the earning and deduction categories.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"

namespace pay {

void ADJTBL(Session& s) {
  TableLayout lay{6, 23, 15, 37, Frame::Double, "", 0, "ADJTBL", 5, 9, 3, 32};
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
  FormLayout lay{9, 20, 8, 43, Frame::Single, "[ Earning & Deduction Categories ]", 6, "ADJFRM", 2, 7, 33};
  lay.added = "Earning/Deduction will be Added";
  lay.changed = "Earning/Deduction will Change";
  lay.deleted = "Earning/Deduction will be Deleted";
  Form f(s, s.ADJ, lay);
  f.text(2, 5, "[");
  f.text(2, 41, "]");
  f.text(4, 5, "Earning/Deduction Name     :");
  f.text(5, 5, "Earned/Deducted/Tax E/D/T  :");
  f.text(6, 10, "Taxable Y/N            :");
  f.field({4, 34, Picture::text(8), "ADJNM", bind(s.ADJ.NM), 0, [&](EntryLoop&) {
             if (s.ADJ.NM.blank()) return Verdict::stay();
             return f.duplicate_check(s.ADJ.KEY);
           }});
  f.field({5, 34, Picture::text(1), "DEDADD", bind(s.ADJ.DEDUCTADD), kUpper, [&](EntryLoop&) {
             const std::string v = s.ADJ.DEDUCTADD.str();
             return v == "E" || v == "D" || v == "T" ? Verdict::next() : Verdict::stay();
           }});
  f.field({6, 34, Picture::text(1), "TAXABLE", bind(s.ADJ.TAXABLE), kUpper, [&](EntryLoop&) {
             const std::string v = s.ADJ.TAXABLE.str();
             return v == "Y" || v == "N" ? Verdict::next() : Verdict::stay();
           }});
  f.run();
}

}  // namespace pay
