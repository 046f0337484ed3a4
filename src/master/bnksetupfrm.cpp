// BNKSETUPFRM: the company's bank for direct deposit, one record: the bank
// that receives the file, the numbers the bank assigned to the company, the
// balancing debit's account and whether new accounts are sent as prenotes.
// The company account is shown in full here, the one form that changes it.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "reports/deposit.h"

namespace pay {

void BNKSETUPFRM(Session& s) {
  s.BNK.get(1);
  if (s.BNK.error() == kRecordNotFound || s.BNK.error() == kEndOfFile) {
    // Never set up: the form writes the record for the first time.
    s.BNK.clear();
    s.BNK.BALANCE = "N";
    s.BNK.BALTYPE = "C";
    s.BNK.PRENOTES = "Y";
  } else if (s.BNK.error()) {
    s.MESSAGE = s.BNK.error_text();
    s.con.beep();
    return;
  }
  FormLayout lay{.row = 3,
                 .col = 8,
                 .height = 19,
                 .width = 64,
                 .frame = Frame::Single,
                 .help = "BNKSETUP",
                 .msg_row = 3,
                 .msg_col = 16,
                 .msg_width = 33};
  lay.will_be("Bank Setup");
  Form f(s, s.BNK, lay);
  f.single_record();
  f.text(2, 14, "D I R E C T   D E P O S I T   B A N K");
  f.text(3, 15, "[");
  f.text(3, 49, "]");
  f.text(5, 4, "Bank Routing No. (Destination) :");
  f.text(6, 4, "Bank Name                      :");
  f.text(7, 4, "Immediate Origin               :");
  f.text(8, 4, "Company Identification         :");
  f.text(9, 4, "Company Name At The Bank       :");
  f.text(10, 4, "Originating Bank Routing No.   :");
  f.text(11, 4, "Balancing Debit            Y/N :");
  f.text(12, 4, "Company Account Routing No.    :");
  f.text(13, 4, "Company Account Number         :");
  f.text(14, 4, "Account Type               C/S :");
  f.text(15, 4, "Prenotes For New Accounts  Y/N :");
  f.text(17, 1, frame_separator(Frame::Single, 64));
  f.text(18, 8, "[ Esc ] - Exit.                    [ F1 ] - Help.");
  auto routing = [](const auto& field) {
    return [&field](EntryLoop&) {
      const Status st = check_routing(field.view());
      return st.ok() ? Verdict::next() : Verdict::refuse(st.text());
    };
  };
  auto filled = [](const auto& field, const char* why) {
    return [&field, why](EntryLoop&) { return field.blank() ? Verdict::refuse(why) : Verdict::next(); };
  };
  auto one_of = [](const Text<1>& t, const char* allowed) {
    return !t.blank() && std::string(allowed).find(t[0]) != std::string::npos ? Verdict::next()
                                                                              : Verdict::refuse(one_of_text(allowed));
  };
  const int col = 37;
  f.field({.row = 5,
           .col = col,
           .pic = Picture::text(9),
           .help = "BNKDEST",
           .value = bind(s.BNK.DESTRTN),
           .check = routing(s.BNK.DESTRTN)});
  f.field({.row = 6,
           .col = col,
           .pic = Picture::text(23),
           .help = "BNKDNAME",
           .value = bind(s.BNK.DESTNAME),
           .options = kUpper,
           .check = filled(s.BNK.DESTNAME, "Enter The Bank Name")});
  f.field({.row = 7,
           .col = col,
           .pic = Picture::text(10),
           .help = "BNKORIG",
           .value = bind(s.BNK.ORIGIN),
           .options = kUpper,
           .check = filled(s.BNK.ORIGIN, "Enter The Immediate Origin")});
  f.field({.row = 8,
           .col = col,
           .pic = Picture::text(10),
           .help = "BNKCOMID",
           .value = bind(s.BNK.COMPID),
           .options = kUpper,
           .check = filled(s.BNK.COMPID, "Enter The Company Id")});
  f.field({.row = 9,
           .col = col,
           .pic = Picture::text(16),
           .help = "BNKCONM",
           .value = bind(s.BNK.COMPNAME),
           .options = kUpper,
           .check = filled(s.BNK.COMPNAME, "Enter The Company Name")});
  f.field({.row = 10,
           .col = col,
           .pic = Picture::text(9),
           .help = "BNKODFI",
           .value = bind(s.BNK.ODFI),
           .check = routing(s.BNK.ODFI)});
  const int kPrenotes = 10;
  f.field({.row = 11,
           .col = col,
           .pic = Picture::text(1),
           .help = "BNKBAL",
           .value = bind(s.BNK.BALANCE),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             Verdict v = one_of(s.BNK.BALANCE, "YN");
             // Without a balancing debit the company account is not asked.
             if (v.kind == Verdict::Next && s.BNK.BALANCE == "N") return Verdict::go_and_wait(kPrenotes);
             return v;
           }});
  f.field({.row = 12,
           .col = col,
           .pic = Picture::text(9),
           .help = "BNKBALRT",
           .value = bind(s.BNK.BALRTN),
           .check = routing(s.BNK.BALRTN)});
  f.field({.row = 13,
           .col = col,
           .pic = Picture::text(17),
           .help = "BNKBALAC",
           .value = bind(s.BNK.BALACCT),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             const Status st = check_account(s.BNK.BALACCT.view());
             return st.ok() ? Verdict::next() : Verdict::refuse(st.text());
           }});
  f.field({.row = 14,
           .col = col,
           .pic = Picture::text(1),
           .help = "BNKBALTY",
           .value = bind(s.BNK.BALTYPE),
           .options = kUpper,
           .check = [&](EntryLoop&) { return one_of(s.BNK.BALTYPE, "CS"); }});
  f.field({.row = 15,
           .col = col,
           .pic = Picture::text(1),
           .help = "BNKPRENO",
           .value = bind(s.BNK.PRENOTES),
           .options = kUpper,
           .check = [&](EntryLoop&) { return one_of(s.BNK.PRENOTES, "YN"); }});
  f.run();
}

}  // namespace pay
