// MSTTBL and MSTFRM: the employee cards. F2, F3 and F4 open the employee's
// taxes, standing earnings and deductions, and pay history.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"

namespace pay {

void MSTTBL(Session& s) {
  TableLayout lay{2, 20, 18, 42, Frame::Double, "[ E M P L O Y E E   C A R D S ]", 6, "MSTTBL", 4, 9, 3, 38};
  Table t(s, s.MST, s.MST.KEY, lay);
  const std::string line = "\xC7" + std::string(40, '\xC4') + "\xB6";
  t.text(2, 9, "Employee Initial & Name");
  t.text(3, 1, line);
  t.text(13, 1, line);
  t.text(15, 1, line);
  t.text(16, 3, "F1 - Help      F3 - Earnings/Deductions");
  t.text(17, 3, "F2 - Taxes     F4 - Employee History");
  t.column(4, Picture::text(3), bind(s.MST.CD));
  t.column(10, Picture::text(30), bind(s.MST.NM));
  t.locator({14, 5, "Search  Employee  Initial  :", 36, 3, [&s](std::string_view v) { s.MST.CD = v; }});
  t.form([&s] { MSTFRM(s); });
  // Each opens its window for the card under the bar, then the list comes
  // back starting with that employee, the bar on it.
  auto with_card = [&s](void (*proc)(Session&), bool pay_history) {
    return [&s, proc, pay_history](Table& table, int32_t recno) {
      if (recno == 0) return;
      s.MST.get(recno);
      if (s.MST.error()) return;
      if (pay_history) s.REQUEST = 0;
      proc(s);
      if (pay_history) s.REQUEST = 0;
      table.show_from(s.MST.pointer());
    };
  };
  t.extra(kF2, with_card(MSTTAXTBL, false));
  t.extra(kF3, with_card(MSTADJTBL, false));
  t.extra(kF4, with_card(CALPAYFRM1, true));
  t.run();
}

void MSTFRM(Session& s) {
  FormLayout lay{3, 8, 19, 65, Frame::Single, "[ E M P L O Y E E   C A R D ]", 19, "MSTFRM", 2, 19, 30};
  lay.added = "Employee Card will be Added";
  lay.changed = "Employee Card will be Changed";
  lay.deleted = "Employee Card will be Deleted";
  Form f(s, s.MST, lay);
  f.text(2, 18, "[");
  f.text(2, 49, "]");
  const char* labels[] = {"Initials", "Employee Name", "Address", "City, State, Zip", "Home Phone #",
                          "Soc Sec No.", "Job Title", "Start Date", "Employee/Contractor E/C",
                          "Marital Status      S/M", "Number of Exempts", "Annual/Hourly       A/H", "Pay Rate",
                          "Salary period   W/B/S/M", "Active?             Y/N"};
  for (int i = 0; i < 15; ++i) {
    std::string l = labels[i];
    l.resize(25, ' ');
    f.text(3 + i, 6, l + ":");
  }
  auto one_of = [](const Text<1>& t, const char* allowed) {
    return !t.blank() && std::string(allowed).find(t[0]) != std::string::npos ? Verdict::next() : Verdict::stay();
  };
  f.field({3, 33, Picture::text(3), "MSCD", bind(s.MST.CD), kUpper, [&](EntryLoop& l) {
             if (s.MST.CD.blank()) return Verdict::stay();
             if (f.request() != kAdd) return Verdict::next();
             // The file takes two cards with the same initials; the form does not.
             MstRec entered = s.MST.rec();
             s.MST.get(s.MST.KEY);
             bool taken = s.MST.error() == 0;
             s.MST.rec() = entered;
             return taken ? Verdict::go(l.current()) : Verdict::next();
           }});
  f.field({4, 33, Picture::text(30), "MSNM", bind(s.MST.NM)});
  f.field({5, 33, Picture::text(30), "MSADD1", bind(s.MST.ADD1)});
  f.field({6, 33, Picture::text(15), "MSCITY", bind(s.MST.CITY)});
  f.field({6, 49, Picture::text(2), "MSSTAT", bind(s.MST.MSTSTATE), kUpper});
  f.field({6, 52, Picture::pattern("#####-####", true), "MSZIP", bind(s.MST.MSTZIP)});
  f.field({7, 33, Picture::pattern("(###) ###-####"), "MSPHONE", bind(s.MST.MSTPHONE)});
  f.field({8, 33, Picture::pattern("###-##-####"), "MSSSNO", bind(s.MST.SSNO)});
  f.field({9, 33, Picture::text(15), "MSDESG", bind(s.MST.DESIGNATION)});
  f.field({10, 33, Picture::date(), "MSJNDT", bind(s.MST.JOINDT)});
  const int kAnnualHourly = 13;
  f.field({11, 33, Picture::text(1), "MSEMPCO", bind(s.MST.EMPCONT), kUpper, [&](EntryLoop&) {
             Verdict v = one_of(s.MST.EMPCONT, "EC");
             // Contractors have no tax profile: on to Annual/Hourly.
             if (v.kind == Verdict::Next && s.MST.EMPCONT == "C") return Verdict::go_and_wait(kAnnualHourly);
             return v;
           }});
  f.field({12, 33, Picture::text(1), "MSFSTAT", bind(s.MST.FILESTAT), kUpper,
           [&](EntryLoop&) { return one_of(s.MST.FILESTAT, "SM"); }});
  f.field({13, 33, Picture::number("#9"), "MSTAXEX", bind(s.MST.TAXEXEMPTS)});
  f.field({14, 33, Picture::text(1), "MSMTHHR", bind(s.MST.MTHHRLY), kUpper,
           [&](EntryLoop&) { return one_of(s.MST.MTHHRLY, "AH"); }});
  f.field({15, 33, Picture::number("###,##9.99"), "MSGROSS", bind(s.MST.GROSS), 0,
           [&](EntryLoop&) { return s.MST.GROSS.scaled() == 0 ? Verdict::stay() : Verdict::next(); }});
  f.field({16, 33, Picture::text(1), "MSSEX", bind(s.MST.SALPERIOD), kUpper,
           [&](EntryLoop&) { return one_of(s.MST.SALPERIOD, "WBSM"); }});
  f.field({17, 33, Picture::text(1), "MSRESIG", bind(s.MST.RESIGNED), kUpper,
           [&](EntryLoop&) { return one_of(s.MST.RESIGNED, "YN"); }});
  f.change_starts_at(1);  // the initials of a card cannot change
  f.before_delete([&s] {
    if (s.MST.GROSS_TODT.scaled() == 0) return true;
    s.MESSAGE = "Employee Has Pay This Year";
    return false;
  });
  f.after_write([&] {
    if (f.request() != kAdd || s.MST.EMPCONT != "E") return;
    // The two standard taxes of a new employee, where missing.
    for (const std::string& tax : {s.PRM.STATE.trimmed() + "S", std::string("FED")}) {
      s.MTX.clear();
      s.MTX.CD = s.MST.CD;
      s.MTX.TAXTYPE = tax;
      s.MTX.get(s.MTX.MTXKEY);
      if (s.MTX.error() == kRecordNotFound) {
        s.MTX.clear();
        s.MTX.CD = s.MST.CD;
        s.MTX.TAXTYPE = tax;
        s.MTX.add();
      }
      if (s.MTX.error()) program_stop(s, s.MTX.error_text());
    }
  });
  f.run();
}

}  // namespace pay
