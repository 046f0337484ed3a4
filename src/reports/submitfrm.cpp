// SUBMITFRM and W2_EFILE: the W-2 e-file written from the W-2 & W-3 report.
// The file itself is gathered and written by reports/efw2_file.h; these are
// its screens.
#include "reports/submitfrm.h"

#include <string>
#include <vector>

#include "data/range_cursor.h"
#include "frame/shapes/entry.h"
#include "frame/shapes/form.h"
#include "output/output.h"
#include "platform/message_window.h"
#include "platform/text.h"
#include "reports/efw2_file.h"
#include "reports/taxsums.h"
#include "writer/format.h"

namespace pay {

namespace {

// A field's check from an entry check of efw2_file.h: the reason on the
// message line when it refuses.
Verdict verdict_of(const Status& st) { return st.ok() ? Verdict::next() : Verdict::refuse(st.text()); }

// "Write The W-2 E-file (EFW2) ?  Y/N", N to start with. True for Y.
bool ask_efile(Session& s) {
  Text<1> answer;
  answer = "N";
  Window w(s.con, 10, 19, 3, 42, Frame::Single, colours::kWindow, true);
  w.put(2, 3, "Write The W-2 E-file (EFW2) ?  Y/N");
  std::vector<Field> fields = {
      {.row = 2,
       .col = 39,
       .pic = Picture::text(1),
       .help = "EFW2ASK",
       .value = bind(answer),
       .options = kUpper,
       .check =
           [&](EntryLoop&) {
             return answer == "Y" || answer == "N" ? Verdict::next() : Verdict::refuse(one_of_text("YN"));
           }},
  };
  EntryLoop loop(s, w, fields, "EFW2ASK");
  bool yes = false;
  loop.on_complete([&](EntryLoop&) {
    yes = answer == "Y";
    return Verdict::complete();
  });
  loop.run();
  s.con.hide_cursor();
  return yes;
}

// A window of `lines` and "Press any key to continue...".
void tell(Session& s, const std::vector<std::string>& lines, uint8_t face) {
  Message m{.top = 6, .left = 10, .height = static_cast<int>(lines.size()) + 4, .width = 60, .face = face, .lines = {}};
  int row = 2;
  for (const std::string& l : lines) m.lines.push_back({row++, 4, l});
  m.lines.push_back({row + 1, 17, "Press any key to continue..."});
  show_message(s.con, m);
}

void refused(Session& s, const Status& why) {
  std::vector<std::string> lines = {"The W-2 e-file was not written:"};
  for (const std::string& l : fit_words(why.text(), 54, 4)) lines.push_back(l);
  tell(s, lines, attr(kBrightWhite, kRed));
}

std::string amount(Cents c) { return writer::format_number(dollars(c), writer::kMoney, 15); }

}  // namespace

bool SUBMITFRM(Session& s) {
  s.SUB.get(1);
  if (s.SUB.error() == kRecordNotFound) {
    // Never stored: a new record with the answers most employers give.
    s.SUB.clear();
    s.SUB.RESUB = "N";
    s.SUB.KINDEMP = "N";
  } else if (s.SUB.error()) {
    refused(s, status_of(s.SUB));
    return false;
  }
  FormLayout lay{.row = 4,
                 .col = 3,
                 .height = 17,
                 .width = 76,
                 .frame = Frame::Single,
                 .title = "[ W - 2   E - F I L E   S U B M I T T E R ]",
                 .help = "SUBMITFR",
                 .msg_row = 2,
                 .msg_col = 22,
                 .msg_width = 33};
  lay.will_be("Submitter");
  Form f(s, s.SUB, lay);
  f.single_record();
  f.text(2, 21, "[");
  f.text(2, 55, "]");
  f.text(3, 4, "Name, address and EIN are the company's (Company Setup)");
  f.text(4, 4, "User ID (8 letters, digits)  :");
  f.text(5, 4, "Contact Name                 :");
  f.text(6, 4, "Contact Phone                :");
  f.text(6, 51, "Ext");
  f.text(7, 4, "Contact E-mail               :");
  f.text(9, 4, "Resubmission             Y/N :");
  f.text(10, 4, "WFID Of The File Replaced    :");
  f.text(11, 4, "Kind Of Employer   F/S/T/Y/N :");
  f.text(12, 4, "State Numeric Code           :");
  f.text(13, 4, "State Employer Account No.   :");
  f.text(15, 4, "F Federal Govt.  S State/Local Govt.  T Tax-Exempt  Y Tax-Exempt Govt.");
  f.text(16, 4, "N None Of These (Most Businesses)");
  f.field({.row = 4,
           .col = 35,
           .pic = Picture::text(8),
           .help = "SUBUSRID",
           .value = bind(s.SUB.USERID),
           .options = kUpper,
           .check = [&](EntryLoop&) { return verdict_of(check_user_id_entry(s.SUB.USERID.view())); }});
  f.field({.row = 5, .col = 35, .pic = Picture::text(27), .help = "SUBCONT", .value = bind(s.SUB.CONTACT)});
  f.field({.row = 6, .col = 35, .pic = Picture::text(15), .help = "SUBPHONE", .value = bind(s.SUB.PHONE)});
  f.field({.row = 6, .col = 55, .pic = Picture::text(5), .help = "SUBPHEXT", .value = bind(s.SUB.PHONEEXT)});
  f.field({.row = 7,
           .col = 35,
           .pic = Picture::text(40),
           .help = "SUBEMAIL",
           .value = bind(s.SUB.EMAIL),
           .check = [&](EntryLoop&) { return verdict_of(check_email_entry(s.SUB.EMAIL.view())); }});
  f.field({.row = 9,
           .col = 35,
           .pic = Picture::text(1),
           .help = "SUBRESUB",
           .value = bind(s.SUB.RESUB),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             return s.SUB.RESUB == "Y" || s.SUB.RESUB == "N" ? Verdict::next() : Verdict::refuse(one_of_text("YN"));
           }});
  f.field({.row = 10,
           .col = 35,
           .pic = Picture::text(6),
           .help = "SUBWFID",
           .value = bind(s.SUB.WFID),
           .options = kUpper,
           .check = [&](EntryLoop&) {
             return verdict_of(check_resubmission_entry(s.SUB.RESUB.view(), s.SUB.WFID.view()));
           }});
  f.field({.row = 11,
           .col = 35,
           .pic = Picture::text(1),
           .help = "SUBKIND",
           .value = bind(s.SUB.KINDEMP),
           .options = kUpper,
           .check = [&](EntryLoop&) { return verdict_of(check_kind_of_employer_entry(s.SUB.KINDEMP.view())); }});
  f.field({.row = 12,
           .col = 35,
           .pic = Picture::text(2),
           .help = "SUBSTCD",
           .value = bind(s.SUB.STATECODE),
           .check = [&](EntryLoop&) { return verdict_of(check_state_code_entry(s.SUB.STATECODE.view())); }});
  f.field({.row = 13,
           .col = 35,
           .pic = Picture::text(20),
           .help = "SUBSTID",
           .value = bind(s.SUB.STATEID),
           .options = kUpper});
  f.run();
  return s.REQUEST == kDone;
}

void W2_EFILE(Session& s) {
  // Without a pay check there is no year to file, and nothing is asked.
  std::string year;
  if (Status st = report_year(s, &year); !st.ok()) {
    refused(s, st);
    return;
  }
  if (trim_blanks(year).empty()) return;
  if (!ask_efile(s)) return;
  if (!SUBMITFRM(s)) return;
  std::string file;
  Efw2Totals totals;
  if (Status st = efw2_file(s, year, &file, &totals); !st.ok()) {
    refused(s, st);
    return;
  }
  std::string name = GET_FILENAME(s, "GET_FILE");
  if (name.empty()) return;
  if (Status st = save_efw2_file(s, &name, file); !st.ok()) {
    refused(s, st);
    return;
  }
  const std::vector<std::string> shown = fit_words(name, 42);
  tell(s,
       {"W-2 e-file written: " + (shown.empty() ? std::string() : shown[0]),
        "Employees                       : " + std::to_string(totals.employees),
        "Wages, tips, other compensation :" + amount(totals.wages),
        "Federal Income Tax withheld     :" + amount(totals.fed),
        "Social security wages           :" + amount(totals.so_sec_wages),
        "Social security tax paid        :" + amount(totals.so_sec_tax),
        "Medicare wages and tips         :" + amount(totals.medi_wages),
        "Medicare tax paid               :" + amount(totals.medi_tax)},
       colours::kWindow);
}

}  // namespace pay
