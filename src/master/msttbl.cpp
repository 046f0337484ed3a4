// MSTTBL and MSTFRM: the employee cards. F2, F3, F4 and F5 open the
// employee's taxes, standing earnings and deductions, pay history, and legal
// name; F6 the direct deposit accounts.
#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"
#include "master/ddafrm.h"
#include "pay/card_records.h"
#include "pay/w4.h"
#include "reports/efw2.h"
#include "session/audit.h"

namespace pay {

namespace {

// The card's SSN as the e-file checks it: blank, or nine digits the SSA
// issues. The reason is put in the few words the card's message line holds.
Verdict ssn_check(std::string_view shown) {
  std::string digits;
  for (char c : shown)
    if (c != '-' && c != ' ') digits += c;
  if (digits.empty() || check_ssn(digits).ok()) return Verdict::next();
  if (digits.size() != 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return Verdict::refuse("SSN Must Be Nine Digits");
  const std::string area = digits.substr(0, 3);
  if (area == "000" || area == "666") return Verdict::refuse("No SSN Begins With " + area);
  if (area[0] == '9') return Verdict::refuse("No SSN Begins With 9");
  if (digits.substr(3, 2) == "00") return Verdict::refuse("No SSN Has 00 In The Middle");
  if (digits.substr(5) == "0000") return Verdict::refuse("No SSN Ends With 0000");
  return Verdict::refuse("SSN Is Never Issued");
}

}  // namespace

void MSTTBL(Session& s) {
  TableLayout lay{.row = 2,
                  .col = 20,
                  .height = 19,
                  .width = 42,
                  .frame = Frame::Double,
                  .title = "[ E M P L O Y E E   C A R D S ]",
                  .title_col = 6,
                  .help = "MSTTBL",
                  .list_row = 4,
                  .rows = 9,
                  .bar_col = 3,
                  .bar_width = 38};
  Table t(s, s.MST, s.MST.KEY, lay);
  const std::string line = frame_separator(Frame::Double, 42);
  t.text(2, 9, "Employee Initial & Name");
  t.text(3, 1, line);
  t.text(13, 1, line);
  t.text(15, 1, line);
  t.text(16, 3, "F1 - Help      F3 - Earnings/Deductions");
  t.text(17, 3, "F2 - Taxes     F4 - Employee History");
  t.text(18, 3, "F5 - W-2 Name");
  t.text(18, 18, "F6 - Direct Deposit");
  t.column(4, Picture::text(3), bind(s.MST.CD));
  t.column(10, Picture::text(30), bind(s.MST.NM));
  t.locator({.row = 14,
             .prompt_col = 5,
             .prompt = "Search  Employee  Initial  :",
             .text_col = 36,
             .length = 3,
             .set_key = [&s](std::string_view v) { s.MST.CD = v; }});
  t.form([&s] { MSTFRM(s); });
  // Each opens its window for the card under the bar, then the list comes
  // back starting with that employee, the bar on it.
  auto with_card = [&s](void (*proc)(Session&), bool pay_history) {
    return [&s, proc, pay_history](Table& table, int32_t recno) {
      if (recno == 0) return;
      s.MST.get(recno);
      if (s.MST.error()) {
        // Held at another station, or damaged: said, and the list stays.
        s.MESSAGE = s.MST.error_text();
        s.con.beep();
        return;
      }
      if (pay_history) s.REQUEST = 0;
      proc(s);
      if (pay_history) s.REQUEST = 0;
      table.show_from(s.MST.pointer());
    };
  };
  t.extra(kF2, with_card(MSTTAXTBL, false));
  t.extra(kF3, with_card(MSTADJTBL, false));
  t.extra(kF4, with_card(CALPAYFRM1, true));
  t.extra(kF5, with_card(LGNFRM, false));
  t.extra(kF6, with_card(DDAFRM, false));
  t.run();
}

void MSTFRM(Session& s) {
  FormLayout lay{.row = 3,
                 .col = 8,
                 .height = 19,
                 .width = 65,
                 .frame = Frame::Single,
                 .title = "[ E M P L O Y E E   C A R D ]",
                 .title_col = 19,
                 .help = "MSTFRM",
                 .msg_row = 2,
                 .msg_col = 19,
                 .msg_width = 30};
  lay.will_be("Employee Card");
  Form f(s, s.MST, lay);
  audit_form(s, f, "CARD",
             {"CD", "FILESTAT", "TAXEXEMPTS", "MTHHRLY", "EMPCONT", "GROSS", "GROSS_TODT", "RESIGNED", "SALPERIOD"});
  f.text(2, 18, "[");
  f.text(2, 49, "]");
  const char* labels[] = {"Initials",
                          "Employee Name",
                          "Address",
                          "City, State, Zip",
                          "Home Phone #",
                          "Soc Sec No.",
                          "Job Title",
                          "Start Date",
                          "Employee/Contractor E/C",
                          "Marital Status      S/M",
                          "Number of Exempts",
                          "Annual/Hourly       A/H",
                          "Pay Rate",
                          "Salary period   W/B/S/M",
                          "Active?             Y/N"};
  for (int i = 0; i < 15; ++i) {
    std::string l = labels[i];
    l.resize(25, ' ');
    f.text(3 + i, 6, l + ":");
  }
  auto one_of = [](const Text<1>& t, const char* allowed) {
    return !t.blank() && std::string(allowed).find(t[0]) != std::string::npos ? Verdict::next()
                                                                              : Verdict::refuse(one_of_text(allowed));
  };
  f.field({.row = 3,
           .col = 33,
           .pic = Picture::text(3),
           .help = "MSCD",
           .value = bind(s.MST.CD),
           .options = kUpper,
           .check = [&](EntryLoop& l) {
             if (s.MST.CD.blank()) return Verdict::refuse("Enter The Initials");
             if (f.request() != kAdd) return Verdict::next();
             // The file takes two cards with the same initials; the form does not.
             MstRec entered = s.MST.rec();
             s.MST.get(s.MST.KEY);
             const int rc = s.MST.error();
             const std::string why = s.MST.error_text();
             s.MST.rec() = entered;
             if (rc == kRecordNotFound) return Verdict::next();
             // A card that cannot be read (held at another station) is not
             // taken for free initials.
             if (rc != 0) return Verdict::refuse(why);
             return Verdict::go(l.current());
           }});
  f.field({.row = 4, .col = 33, .pic = Picture::text(30), .help = "MSNM", .value = bind(s.MST.NM)});
  f.field({.row = 5, .col = 33, .pic = Picture::text(30), .help = "MSADD1", .value = bind(s.MST.ADD1)});
  f.field({.row = 6, .col = 33, .pic = Picture::text(15), .help = "MSCITY", .value = bind(s.MST.CITY)});
  f.field({.row = 6,
           .col = 49,
           .pic = Picture::text(2),
           .help = "MSSTAT",
           .value = bind(s.MST.MSTSTATE),
           .options = kUpper});
  f.field(
      {.row = 6, .col = 52, .pic = Picture::pattern("#####-####", true), .help = "MSZIP", .value = bind(s.MST.MSTZIP)});
  f.field({.row = 7,
           .col = 33,
           .pic = Picture::pattern("(###) ###-####"),
           .help = "MSPHONE",
           .value = bind(s.MST.MSTPHONE)});
  f.field({.row = 8,
           .col = 33,
           .pic = Picture::pattern("###-##-####"),
           .help = "MSSSNO",
           .value = bind(s.MST.SSNO),
           .check = [&](EntryLoop&) { return ssn_check(s.MST.SSNO.view()); }});
  f.field({.row = 9, .col = 33, .pic = Picture::text(15), .help = "MSDESG", .value = bind(s.MST.DESIGNATION)});
  f.field({.row = 10, .col = 33, .pic = Picture::date(), .help = "MSJNDT", .value = bind(s.MST.JOINDT)});
  const int kAnnualHourly = 13;
  f.field({.row = 11,
           .col = 33,
           .pic = Picture::text(1),
           .help = "MSEMPCO",
           .value = bind(s.MST.EMPCONT),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             Verdict v = one_of(s.MST.EMPCONT, "EC");
             // Contractors have no tax profile: on to Annual/Hourly.
             if (v.kind == Verdict::Next && s.MST.EMPCONT == "C") return Verdict::go_and_wait(kAnnualHourly);
             return v;
           }});
  f.field({.row = 12,
           .col = 33,
           .pic = Picture::text(1),
           .help = "MSFSTAT",
           .value = bind(s.MST.FILESTAT),
           .options = kUpper,
           .check = [&](EntryLoop&) { return one_of(s.MST.FILESTAT, "SM"); }});
  f.field({.row = 13, .col = 33, .pic = Picture::number("#9"), .help = "MSTAXEX", .value = bind(s.MST.TAXEXEMPTS)});
  f.field({.row = 14,
           .col = 33,
           .pic = Picture::text(1),
           .help = "MSMTHHR",
           .value = bind(s.MST.MTHHRLY),
           .options = kUpper,
           .check = [&](EntryLoop&) { return one_of(s.MST.MTHHRLY, "AH"); }});
  f.field({.row = 15,
           .col = 33,
           .pic = Picture::number("###,##9.99"),
           .help = "MSGROSS",
           .value = bind(s.MST.GROSS),
           .check = [&](EntryLoop&) {
             return s.MST.GROSS.scaled() == 0 ? Verdict::refuse("Enter The Pay Rate") : Verdict::next();
           }});
  f.field({.row = 16,
           .col = 33,
           .pic = Picture::text(1),
           .help = "MSSEX",
           .value = bind(s.MST.SALPERIOD),
           .options = kUpper,
           .check = [&](EntryLoop&) { return one_of(s.MST.SALPERIOD, "WBSM"); }});
  f.field({.row = 17,
           .col = 33,
           .pic = Picture::text(1),
           .help = "MSRESIG",
           .value = bind(s.MST.RESIGNED),
           .options = kUpper,
           .check = [&](EntryLoop&) { return one_of(s.MST.RESIGNED, "YN"); }});
  f.change_starts_at(1);  // the initials of a card cannot change
  f.before_delete([&s] {
    if (s.MST.GROSS_TODT.scaled() == 0) return true;
    s.MESSAGE = "Employee Has Pay This Year";
    return false;
  });
  f.after_write([&] {
    if (f.request() == kDelete) {
      // The card's Forms W-4, its legal name and its direct deposit
      // accounts go with it.
      if (Status st = delete_card_records(s, s.MST.CD.str()); !st.ok()) program_stop(s, st.text());
      return;
    }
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
        if (s.MTX.error() == 0) {
          if (Status st = start_w4(s, s.MST.CD.str(), tax); !st.ok()) program_stop(s, st.text());
        }
      }
      if (s.MTX.error()) program_stop(s, s.MTX.error_text());
    }
  });
  f.run();
}

}  // namespace pay
