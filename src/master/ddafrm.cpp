// DDAFRM: an employee's direct deposit accounts. The first account takes the
// net pay; a second one, when given, takes a fixed amount of each net pay
// and the first the rest. An account entered or changed (its routing number
// or its number) is sent as a prenote first when the bank setup asks for
// prenotes: its PRENOTE flag says one is owed, and the employee is paid by
// paper check until a direct deposit file has carried it.
#include "master/ddafrm.h"

#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "reports/deposit.h"

namespace pay {

namespace {

Verdict verdict_of(const Status& st) { return st.ok() ? Verdict::next() : Verdict::refuse(st.text()); }

// The PRENOTE flag of an account after the window: a new or changed number
// owes a prenote when the bank asks for them; an account left as it was
// keeps the flag it had; no account owes none.
template <class Rtn, class Acct>
std::string prenote_flag(const Rtn& rtn, const Acct& acct, const Rtn& old_rtn, const Acct& old_acct,
                         const Text<1>& old_flag, bool prenotes) {
  if (acct.blank()) return "N";
  if (rtn == old_rtn && acct == old_acct) return old_flag == "Y" ? "Y" : "N";
  return prenotes ? "Y" : "N";
}

}  // namespace

void DDAFRM(Session& s) {
  const std::string cd = s.MST.CD.str();
  // Whether the bank setup asks for prenotes; no setup asks for none.
  s.BNK.get(1);
  bool prenotes = false;
  if (s.BNK.error() == 0) {
    prenotes = s.BNK.PRENOTES == "Y";
  } else if (s.BNK.error() != kRecordNotFound && s.BNK.error() != kEndOfFile) {
    s.MESSAGE = s.BNK.error_text();
    s.con.beep();
    return;
  }
  s.DDA.clear();
  s.DDA.CD = cd;
  s.DDA.get(s.DDA.KEY);
  if (s.DDA.error() == kRecordNotFound) {
    s.DDA.clear();
    s.DDA.CD = cd;
    s.DDA.TYPE1 = "C";
    s.DDA.PRENOTE1 = "N";
    s.DDA.TYPE2 = "C";
    s.DDA.PRENOTE2 = "N";
    s.REQUEST = kAdd;
  } else if (s.DDA.error()) {
    s.MESSAGE = s.DDA.error_text();
    s.con.beep();
    return;
  } else {
    s.REQUEST = kChange;
  }
  const DdaRec before = s.DDA.rec();

  FormLayout lay{.row = 7,
                 .col = 10,
                 .height = 14,
                 .width = 62,
                 .frame = Frame::Single,
                 .title = "[ D I R E C T   D E P O S I T ]",
                 .title_col = 16,
                 .help = "DDAFRM",
                 .msg_row = 2,
                 .msg_col = 16,
                 .msg_width = 33};
  lay.will_be("Accounts");
  Form f(s, s.DDA, lay);
  f.text(2, 15, "[");
  f.text(2, 49, "]");
  f.text(3, 4, "Employee " + cd + "  " + s.MST.NM.trimmed());
  f.text(4, 4, "Account 1   Routing Number       :");
  f.text(5, 4, "            Account Number       :");
  f.text(6, 4, "            Checking/Savings C/S :");
  f.text(7, 4, "            Takes the rest of the net pay");
  f.text(8, 4, "Account 2   Routing Number       :");
  f.text(9, 4, "            Account Number       :");
  f.text(10, 4, "            Checking/Savings C/S :");
  f.text(11, 4, "            Amount Each Pay      :");
  f.text(12, 4, "No routing number: paid by check (account 1)");
  f.text(13, 4, "                   or no second account");
  auto type_check = [](const Text<1>& t) {
    return t == "C" || t == "S" ? Verdict::next() : Verdict::refuse(one_of_text("CS"));
  };
  const int col = 39;
  f.field({.row = 4,
           .col = col,
           .pic = Picture::text(9),
           .help = "DDARTN1",
           .value = bind(s.DDA.RTN1),
           .check = [&](EntryLoop&) {
             // No first account: the employee is paid by check, and the
             // record keeps no numbers (a new one is not written at all).
             if (s.DDA.RTN1.blank() && f.request() == kAdd) return Verdict::leave();
             if (s.DDA.RTN1.blank()) {
               s.DDA.ACCT1 = "";
               s.DDA.RTN2 = "";
               s.DDA.ACCT2 = "";
               s.DDA.AMT2 = 0;
               return Verdict::complete();
             }
             return verdict_of(check_routing(s.DDA.RTN1.view()));
           }});
  f.field({.row = 5,
           .col = col,
           .pic = Picture::text(17),
           .help = "DDAACCT1",
           .value = bind(s.DDA.ACCT1),
           .options = kUpper,
           .check = [&](EntryLoop&) { return verdict_of(check_account(s.DDA.ACCT1.view())); }});
  f.field({.row = 6,
           .col = col,
           .pic = Picture::text(1),
           .help = "DDATYPE",
           .value = bind(s.DDA.TYPE1),
           .options = kUpper,
           .check = [&](EntryLoop&) { return type_check(s.DDA.TYPE1); }});
  f.field({.row = 8,
           .col = col,
           .pic = Picture::text(9),
           .help = "DDARTN2",
           .value = bind(s.DDA.RTN2),
           .check = [&](EntryLoop&) {
             if (s.DDA.RTN2.blank()) {
               s.DDA.ACCT2 = "";
               s.DDA.AMT2 = 0;
               return Verdict::complete();
             }
             return verdict_of(check_routing(s.DDA.RTN2.view()));
           }});
  f.field({.row = 9,
           .col = col,
           .pic = Picture::text(17),
           .help = "DDAACCT2",
           .value = bind(s.DDA.ACCT2),
           .options = kUpper,
           .check = [&](EntryLoop&) { return verdict_of(check_account(s.DDA.ACCT2.view())); }});
  f.field({.row = 10,
           .col = col,
           .pic = Picture::text(1),
           .help = "DDATYPE",
           .value = bind(s.DDA.TYPE2),
           .options = kUpper,
           .check = [&](EntryLoop&) { return type_check(s.DDA.TYPE2); }});
  f.field({.row = 11,
           .col = col,
           .pic = Picture::number("###,##9.99"),
           .help = "DDAAMT2",
           .value = bind(s.DDA.AMT2),
           .check = [&](EntryLoop&) {
             return s.DDA.AMT2.scaled() > 0 ? Verdict::next() : Verdict::refuse("Enter The Amount Of Account 2");
           }});
  f.before_write([&] {
    s.DDA.PRENOTE1 = prenote_flag(s.DDA.RTN1, s.DDA.ACCT1, before.RTN1, before.ACCT1, before.PRENOTE1, prenotes);
    s.DDA.PRENOTE2 = prenote_flag(s.DDA.RTN2, s.DDA.ACCT2, before.RTN2, before.ACCT2, before.PRENOTE2, prenotes);
  });
  f.run();
}

}  // namespace pay
