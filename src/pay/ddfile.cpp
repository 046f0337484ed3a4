// DDFILE: the direct deposit (ACH) file of a pay date, for the company's
// bank. Asks the pay date and the effective entry date, checks the bank
// setup, asks before a second file of a pay date, names the checks left out,
// asks the file's name with the Disk route's checks, writes the file and
// says what it holds.
#include <algorithm>

#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "output/output.h"
#include "output/report_file.h"
#include "platform/message_window.h"
#include "platform/text.h"
#include "reports/ach_file.h"
#include "writer/format.h"

namespace pay {

namespace {

// A window of lines that waits for a key; as wide as its longest line.
void tell(Session& s, std::vector<std::string> lines) {
  lines.push_back("");
  lines.push_back("Press any key to continue...");
  size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, l.size());
  width = std::min<size_t>(width + 6, kScreenCols - 2);
  Message m{.top = 10,
            .left = int(kScreenCols - width) / 2 + 1,
            .height = int(lines.size()) + 2,
            .width = int(width),
            .face = colours::kWindow,
            .lines = {}};
  for (size_t i = 0; i < lines.size(); ++i) m.lines.push_back({int(i) + 2, 4, lines[i].substr(0, width - 6)});
  show_message(s.con, m);
}

// The reason of a refusal, in lines that fit the screen.
std::vector<std::string> reason_lines(std::string_view title, const Status& st) {
  std::vector<std::string> lines{std::string(title)};
  for (const std::string& l : fit_words(st.text(), 66, 3)) lines.push_back(l);
  return lines;
}

// "A file for this pay date was written on ...: write it again? Y/N":
// true when answered Y.
bool write_again(Session& s, const AchRec& log) {
  Text<1> yn;
  yn = "N";
  const std::string question =
      "A file for this pay date was written on " + log.WRITTEN.trimmed() + ": write it again? Y/N";
  Window w(s.con, 12, 3, 3, 76, Frame::Single, colours::kWindow, true);
  w.put(2, 3, question);
  std::vector<Field> fields(1);
  fields[0] = {.row = 2,
               .col = int(question.size()) + 4,
               .pic = Picture::text(1),
               .help = "DDAGAIN",
               .value = bind(yn),
               .options = kUpper,
               .check = [&](EntryLoop&) {
                 if (yn == "Y" || yn == "N") return Verdict::next();
                 return Verdict::refuse(one_of_text("YN"));
               }};
  EntryLoop loop(s, w, fields, "DDAGAIN");
  const EntryLoop::End end = loop.run();
  s.con.hide_cursor();
  return end == EntryLoop::End::Completed && yn == "Y";
}

// The checks paid by deposit that the file leaves out, a line of names each.
std::vector<std::string> left_out_lines(const std::vector<std::string>& names) {
  std::vector<std::string> lines{"Left out of the file, their net pay is not positive:"};
  constexpr size_t kShown = 8;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) lines.push_back("  " + names[i]);
  if (names.size() > kShown) lines.push_back("  and " + std::to_string(names.size() - kShown) + " more");
  return lines;
}

}  // namespace

void DDFILE(Session& s) {
  s.MEM.STDT = s.MEM.DT;
  Text<8> effective;
  effective = next_business_day(s.now());

  Window w(s.con, 9, 13, 7, 56, Frame::Single, colours::kWindow, true);
  w.put(2, 14, "Enter The Pay Date");
  w.put(4, 12, "Effective Entry Date");
  s.con.hide_cursor();
  enum { kDate, kEffective };
  std::vector<Field> fields(2);
  fields[kDate] = {2, 33, Picture::date(), "DDPAYDT", bind(s.MEM.STDT), 0, [&](EntryLoop&) {
                     return blank_date(s.MEM.STDT.view()) ? Verdict::stay() : Verdict::next();
                   }};
  fields[kEffective] = {4, 33, Picture::date(), "DDEFFDT", bind(effective), 0, [&](EntryLoop&) {
                          if (blank_date(effective.view())) return Verdict::stay();
                          const Status st = check_effective_date(effective.view());
                          return st.ok() ? Verdict::next() : Verdict::refuse(st.text());
                        }};
  EntryLoop loop(s, w, fields, "DDFILE");
  loop.on_refusal([&](std::string_view why) { w.put(6, 2, centred(std::string(why), 54), colours::kMessage); });
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    return Verdict::complete();
  });
  if (loop.run() != EntryLoop::End::Completed) return;
  w.close();
  const std::string pay_date = s.MEM.STDT.str();

  BnkRec bank;
  if (const Status st = read_bank_setup(s, &bank); !st.ok()) {
    tell(s, reason_lines("No direct deposit file can be written:", st));
    return;
  }
  AchRec log;
  bool written = false;
  if (const Status st = find_ach_log(s, pay_date, &log, &written); !st.ok()) {
    tell(s, reason_lines("The files written cannot be read:", st));
    return;
  }
  if (written && !write_again(s, log)) return;

  std::string file;
  DepositRun run;
  if (const Status st = ach_file(s, pay_date, effective.view(), &file, &run); !st.ok()) {
    tell(s, reason_lines("No direct deposit file was written:", st));
    return;
  }
  if (!run.not_positive.empty()) tell(s, left_out_lines(run.not_positive));

  const std::string name = GET_FILENAME(s, "GET_FILE");
  if (name.empty()) return;
  if (const Status st = save_ach_file(*s.env, report_path(s, name), file); !st.ok()) {
    tell(s, reason_lines("The direct deposit file was not written:", st));
    return;
  }
  if (const Status st = record_ach_file(s, pay_date, effective.view(), run); !st.ok()) {
    tell(s, reason_lines("The file was written, but the payroll could not note it:", st));
    return;
  }
  const std::string total(trim_blanks(writer::format_number(dollars(run.credit_total), writer::kMoney, 16)));
  std::vector<std::string> done{
      "Direct deposit file written: " + name.substr(0, 40),
      std::to_string(run.credits) + (run.credits == 1 ? " deposit" : " deposits") + ", total " + total};
  if (run.prenotes > 0)
    done.push_back(std::to_string(run.prenotes) + (run.prenotes == 1 ? " prenote" : " prenotes") +
                   " (those employees are paid by paper check this time)");
  if (run.debit_total > 0) done.push_back("The company account is debited the total");
  done.push_back(std::to_string(run.entries) + " entries in all");
  tell(s, done);
}

}  // namespace pay
