// W4TAXFRM: the Form W-4 of one employee tax, from the employee's taxes list
// (F2). A tax without a W-4 record is "2019 or earlier": the card's marital
// status and exemptions, as before.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "pay/w4.h"
#include "session/audit.h"

namespace pay {

namespace {

const char* form_year(const Text<1>& newform) { return newform == "Y" ? "2020 or later  " : "2019 or earlier"; }

// "M" on the card is married filing jointly; anything else single.
const char* status_of_card(const MstRec& card) { return card.FILESTAT == "M" ? "M" : "S"; }

}  // namespace

void W4TAXFRM(Session& s) {
  const std::string cd = s.MTX.CD.str(), tax = s.MTX.TAXTYPE.str();
  s.MW4.clear();
  s.MW4.CD = cd;
  s.MW4.TAXTYPE = tax;
  s.MW4.get(s.MW4.KEY);
  if (s.MW4.error() == kRecordNotFound) {
    s.MW4.clear();
    s.MW4.CD = cd;
    s.MW4.TAXTYPE = tax;
    s.MW4.NEWFORM = "N";
    s.MW4.FSTATUS = status_of_card(s.MST.rec());
    s.MW4.STEP2 = "N";
    s.REQUEST = kAdd;
  } else if (s.MW4.error()) {
    s.MESSAGE = s.MW4.error_text();
    s.con.beep();
    return;
  } else {
    s.REQUEST = kChange;
  }
  FormLayout lay{.row = 8,
                 .col = 12,
                 .height = 12,
                 .width = 60,
                 .frame = Frame::Single,
                 .title = "[ F O R M   W - 4 ]",
                 .title_col = 21,
                 .help = "W4TAXFRM",
                 .msg_row = 2,
                 .msg_col = 16,
                 .msg_width = 30};
  lay.will_be("Form W-4");
  Form f(s, s.MW4, lay);
  audit_form(s, f, "FORM W-4");
  f.text(2, 15, "[");
  f.text(2, 46, "]");
  f.text(3, 4, "Employee " + cd + "     Tax Name " + tax);
  f.text(4, 4, "Form W-4 From 2020 Or Later   Y/N :");
  f.text(5, 4, "Filing Status               S/M/H :");
  f.text(6, 4, "Step 2 Box Checked            Y/N :");
  f.text(7, 4, "Step 3 Credits, Yearly            :");
  f.text(8, 4, "4a Other Income, Yearly           :");
  f.text(9, 4, "4b Deductions, Yearly             :");
  f.text(10, 4, "4c Extra Withholding Per Period   :");
  f.text(11, 4, "S Single/Separately M Jointly H Head");
  auto yes_no = [](const Text<1>& t) { return t == "Y" || t == "N" ? Verdict::next() : Verdict::stay(); };
  f.field({.row = 4,
           .col = 40,
           .pic = Picture::text(1),
           .help = "W4NEWFRM",
           .value = bind(s.MW4.NEWFORM),
           .options = kUpper,
           .check = [&](EntryLoop& l) {
             Verdict v = yes_no(s.MW4.NEWFORM);
             l.window().put(4, 42, form_year(s.MW4.NEWFORM));
             // A W-4 of 2019 or earlier takes nothing more.
             if (v.kind == Verdict::Next && s.MW4.NEWFORM == "N") return Verdict::complete();
             return v;
           }});
  f.field({.row = 5,
           .col = 40,
           .pic = Picture::text(1),
           .help = "W4FSTAT",
           .value = bind(s.MW4.FSTATUS),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             if (s.MW4.FSTATUS.blank()) return Verdict::stay();
             if (s.MW4.FSTATUS != "S" && s.MW4.FSTATUS != "M" && s.MW4.FSTATUS != "H") {
               s.MESSAGE = "Enter only S, M or H";
               return Verdict::stay();
             }
             return Verdict::next();
           }});
  f.field({.row = 6,
           .col = 40,
           .pic = Picture::text(1),
           .help = "W4STEP2",
           .value = bind(s.MW4.STEP2),
           .options = kUpper,
           .check = [&](EntryLoop&) { return yes_no(s.MW4.STEP2); }});
  f.field({.row = 7, .col = 40, .pic = Picture::number("###,##9.99"), .help = "W4STEP3", .value = bind(s.MW4.STEP3)});
  f.field({.row = 8, .col = 40, .pic = Picture::number("###,##9.99"), .help = "W4OTHINC", .value = bind(s.MW4.OTHINC)});
  f.field({.row = 9, .col = 40, .pic = Picture::number("###,##9.99"), .help = "W4DEDUCT", .value = bind(s.MW4.DEDUCT)});
  f.field({.row = 10, .col = 40, .pic = Picture::number("##,##9.99"), .help = "W4EXTRA", .value = bind(s.MW4.EXTRA)});
  f.run();
}

// A new employee tax under a tax name of the annual percentage method starts
// with a W-4 of 2020 or later, its status from the card; under the
// allowances method nothing is written.
Status start_w4(Session& s, std::string_view employee, std::string_view tax) {
  TaxMethod m;
  if (Status st = tax_method(s, tax, &m); !st.ok()) return st;
  if (m.method != kMethodPercentage) return Status();
  s.MW4.clear();
  s.MW4.CD = employee;
  s.MW4.TAXTYPE = tax;
  s.MW4.get(s.MW4.KEY);
  if (s.MW4.error() == 0) return Status();  // kept from before
  if (s.MW4.error() != kRecordNotFound) return Status::Error(s.MW4.error(), s.MW4.error_text());
  s.MW4.clear();
  s.MW4.CD = employee;
  s.MW4.TAXTYPE = tax;
  s.MW4.NEWFORM = "Y";
  s.MW4.FSTATUS = status_of_card(s.MST.rec());
  s.MW4.STEP2 = "N";
  s.MW4.add();
  if (s.MW4.error()) return Status::Error(s.MW4.error(), s.MW4.error_text());
  return Status();
}

}  // namespace pay
