// COSETUPFRM: the company setup form (name, address, employer ID, SUTA and
// FUTA rates). Saving makes sure the state income tax category exists.
#include "frame/procedures.h"
#include "frame/shapes/form.h"
#include "reports/efw2.h"
#include "session/audit.h"

namespace pay {

namespace {

// The employer ID number as the e-file checks it: blank, or nine digits.
Verdict ein_check(std::string_view shown) {
  std::string digits;
  for (char c : shown)
    if (c != '-' && c != ' ') digits += c;
  if (digits.empty() || check_ein(digits).ok()) return Verdict::next();
  return Verdict::refuse("Employer ID Needs Nine Digits");
}

}  // namespace

void COSETUPFRM(Session& s) {
  FormLayout lay{.row = 6,
                 .col = 12,
                 .height = 15,
                 .width = 58,
                 .frame = Frame::Single,
                 .help = "COSETFRM",
                 .msg_row = 3,
                 .msg_col = 13,
                 .msg_width = 33};
  lay.will_be("Company Setup");
  Form f(s, s.PRM, lay);
  audit_form(s, f, "COMPANY RATES", kCompanyRateFields);
  f.single_record();
  f.text(2, 11, "C O M P A N Y    S E T U P    F O R M");
  f.text(3, 11, "[");
  f.text(3, 47, "]");
  f.text(5, 7, "Company Name      :");
  f.text(6, 7, "Address           :");
  f.text(7, 7, "City, State, Zip  :");
  f.text(9, 7, "Employer ID No.   :");
  f.text(10, 7, "SUTA Rate         :");
  f.text(11, 7, "FUTA Rate         :");
  f.text(13, 1, frame_separator(Frame::Single, 58));
  f.text(14, 6, "[ Esc ] - Exit.                    [ F1 ] - Help.");
  f.field({.row = 5, .col = 27, .pic = Picture::text(25), .help = "PRMCONM", .value = bind(s.PRM.CONM)});
  f.field({.row = 6, .col = 27, .pic = Picture::text(30), .help = "PRMADD1", .value = bind(s.PRM.ADD1)});
  f.field({.row = 7, .col = 27, .pic = Picture::text(15), .help = "PRMCITY", .value = bind(s.PRM.CITY)});
  f.field({.row = 7,
           .col = 43,
           .pic = Picture::text(2),
           .help = "PRMSTATE",
           .value = bind(s.PRM.STATE),
           .options = kUpper});
  f.field(
      {.row = 7, .col = 46, .pic = Picture::pattern("#####-####", true), .help = "PRMZIP", .value = bind(s.PRM.ZIP)});
  f.field({.row = 9,
           .col = 27,
           .pic = Picture::pattern("##-#######"),
           .help = "EMPIDNO",
           .value = bind(s.PRM.EMPIDNO),
           .check = [&s](EntryLoop&) { return ein_check(s.PRM.EMPIDNO.view()); }});
  f.field({.row = 10, .col = 27, .pic = Picture::number("#9.999"), .help = "PRMSUTAR", .value = bind(s.PRM.SUTARATE)});
  f.field({.row = 11, .col = 27, .pic = Picture::number("#9.999"), .help = "PRMFUTAR", .value = bind(s.PRM.FUTARATE)});
  f.after_write([&s] {
    // The state income tax category: the state code followed by S.
    if (s.PRM.STATE.blank()) return;
    s.ADJ.clear();
    s.ADJ.NM = s.PRM.STATE.trimmed() + "S";
    s.ADJ.get(s.ADJ.KEY);
    if (s.ADJ.error() == kRecordNotFound) {
      s.ADJ.clear();
      s.ADJ.NM = s.PRM.STATE.trimmed() + "S";
      s.ADJ.DEDUCTADD = "T";
      s.ADJ.TAXABLE = "Y";
      s.ADJ.add();
    }
    if (s.ADJ.error()) program_stop(s, s.ADJ.error_text());
  });
  f.run();
}

}  // namespace pay
