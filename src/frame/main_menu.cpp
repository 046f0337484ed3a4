// MAIN, the main menu, and TIMEDATE, its clock.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "frame/shapes/menu.h"
#include "pay/year_close.h"
#include "platform/commands.h"
#include "platform/message_window.h"
#include "session/start_files.h"

namespace pay {

namespace {

struct Entry {
  MenuEntry at;
  void (*run)(Session&);  // nullptr: the backup command
};

// In the order the highlight moves through them.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = {
      {.at = {.row = 8, .col = 6, .text = "Calculate Pay Checks"}, .run = CALPAYFRM},
      {.at = {.row = 9, .col = 6, .text = "Print Stubs/Checks"}, .run = STUBRPT},
      {.at = {.row = 9, .col = 59, .text = "Print Pay Summary"}, .run = MTHLYRPT},
      {.at = {.row = 10, .col = 6, .text = "Backup/Restore Data"}, .run = nullptr},
      {.at = {.row = 11, .col = 6, .text = "Direct Deposit File"}, .run = DDFILE},
      {.at = {.row = 12, .col = 59, .text = "941"}, .run = RPT941},
      {.at = {.row = 13, .col = 59, .text = "WRS2"}, .run = RPTWRS2},
      {.at = {.row = 14, .col = 32, .text = "Bank SetUp"}, .run = BNKSETUPFRM},
      {.at = {.row = 14, .col = 59, .text = "SUTA & FUTA"}, .run = SUTARPT},
      {.at = {.row = 15, .col = 32, .text = "Employee Cards"}, .run = MSTTBL},
      {.at = {.row = 15, .col = 59, .text = "Reconciliation"}, .run = RPTRECON},
      {.at = {.row = 16, .col = 6, .text = "Salary by Date"}, .run = PAYDTTBL},
      {.at = {.row = 16, .col = 32, .text = "Earnings/Deductions"}, .run = ADJTBL},
      {.at = {.row = 17, .col = 6, .text = "Salary by Employee"}, .run = PAYCDTBL},
      {.at = {.row = 17, .col = 32, .text = "Company SetUp"}, .run = COSETUPFRM},
      {.at = {.row = 17, .col = 59, .text = "W2 & W3 "}, .run = W2_W3},
      {.at = {.row = 18, .col = 6, .text = "Tax Liability"}, .run = TAXLIAB},
      {.at = {.row = 18, .col = 32, .text = "Change Password"}, .run = PWCHNG},
      {.at = {.row = 18, .col = 59, .text = "1099 & 1093     "}, .run = W1099_1093},
      {.at = {.row = 19, .col = 6, .text = "Audit Trail"}, .run = AUDITTRL},
      {.at = {.row = 19, .col = 32, .text = "Start A New Year"}, .run = NEWYEAR},
      {.at = {.row = 19, .col = 59, .text = "940 - FUTA "}, .run = SUTAFUTA_AN},
  };
  return list;
}

constexpr uint8_t kFace = colours::kMenu;
constexpr uint8_t kHeading = colours::kMenuTitle;
constexpr uint8_t kShade = attr(kDarkGray, kBlack);

void shaded_frame(Window& w, int row, int col, int height, int width) {
  const std::string line(size_t(width), '\xB0');  // light shade
  w.put(row, col, line, kShade);
  w.put(row + height - 1, col, line, kShade);
  for (int r = row + 1; r < row + height - 1; ++r) {
    w.put(r, col, "\xB0", kShade);
    w.put(r, col + width - 1, "\xB0", kShade);
  }
}

void draw_menu(Window& w) {
  w.console().box(1, 24, 3, 34, Frame::Double, kHeading);
  w.put(2, 27, "T A V R I N   P A Y R O L L", kHeading);
  w.put(5, 33, "M A I N   M E N U", kHeading);
  shaded_frame(w, 6, 3, 7, 27);
  shaded_frame(w, 14, 3, 7, 27);
  shaded_frame(w, 13, 31, 8, 26);
  shaded_frame(w, 6, 57, 15, 23);
  w.put(6, 8, "PAY  ACTIVITIES", kHeading);
  w.put(14, 6, "REVIEW  INFORMATION", kHeading);
  w.put(8, 35, "DATE:", kFace);
  w.put(9, 35, "TIME:", kFace);
  w.put(13, 33, "NEW SETUP/CHANGES", kHeading);
  w.put(6, 64, "REPORTS", kHeading);
  w.put(8, 58, "MONTHLY:", kHeading);
  w.put(11, 58, "QUARTERLY:", kHeading);
  w.put(16, 58, "YEARLY:", kHeading);
  w.put(22, 28, "[  [F2]  -  For Tax Tables ]", kHeading);
}

void draw_legend(Window& w) {
  w.put(2, 4, "ESC", kHeading);
  w.put(2, 8, "= RETURN", kFace);
  w.put(2, 28, "Most  Commonly  Used  Keys", kHeading);
  w.put(2, 63, "CTRL_ESC", kHeading);
  w.put(2, 72, "= EXIT", kFace);
  w.put(3, 4, "INS", kHeading);
  w.put(3, 7, "=Add", kFace);
  w.put(3, 13, "DEL", kHeading);
  w.put(3, 16, "=Delete", kFace);
  w.put(3, 28, "ENTER", kHeading);
  w.put(3, 34, "= Change", kFace);
  w.put(3, 43, "/", kFace);
  w.put(3, 45, "View", kFace);
  w.put(3, 50, "/", kFace);
  w.put(3, 52, "Select", kFace);
  w.put(3, 60, "F1", kHeading);
  w.put(3, 62, "=Help", kFace);
  w.put(3, 71, "Up", kHeading);
  w.put(3, 73, "/", kFace);
  w.put(3, 74, "Down", kHeading);
}

// "Do You Want To Quit The Payroll Session?": true when answered Y.
bool quit_question(Session& s) {
  s.MEM.QUITYN = "N";
  Window w(s.con, 12, 13, 3, 56, Frame::Single, colours::kWindow, true);
  w.put(2, 3, "Do You Want To Quit The Payroll Session? Enter Y/N");
  std::vector<Field> fields(1);
  fields[0] = {.row = 2,
               .col = 54,
               .pic = Picture::text(1),
               .help = "QUITYN",
               .value = bind(s.MEM.QUITYN),
               .options = kUpper,
               .check = [&](EntryLoop&) {
                 if (s.MEM.QUITYN.blank()) return Verdict::stay();
                 s.REQUEST = 0;
                 return Verdict::next();
               }};
  EntryLoop loop(s, w, fields, "QUITYN");
  loop.run();
  s.con.hide_cursor();
  return upper(s.MEM.QUITYN.trimmed()) == "Y";
}

// Says what went wrong with the backup command, until a key is pressed.
void backup_problem(Session& s, const std::string& what) {
  const std::string hint = "Press any key to return to the menu";
  const int width = int(std::max(what.size(), hint.size())) + 6;
  show_message(s.con, {.top = 10,
                       .left = (kScreenCols - width) / 2 + 1,
                       .height = 5,
                       .width = width,
                       .face = colours::kWindow,
                       .lines = {{2, 4, what}, {4, 4, hint}}});
}

// The mark the backup command leaves while a restore is under way
// (tools/PAYBAKUP): when it is there after the command, the restore was cut
// off and the files are a mix until it is completed.
constexpr const char* kRestoreMark = "RESTORE.RUN";

bool restore_cut_off(Session& s) { return s.env->exists(s.dir + "/" + kRestoreMark); }

// The backup command's command line: the data tool of this installation
// (beside the program first, then on the path), through which the command
// takes the stations lock, goes to it in PAYDATA.
// The file the backup command writes its errors into: beside the station's
// report file, in the station's own directory ("" when it has none).
std::string backup_errors_path(const Session& s) {
  const std::string device = s.MEM.DEVICE.trimmed();
  const size_t slash = device.rfind('/');
  return slash == std::string::npos ? std::string() : device.substr(0, slash) + "/backup.err";
}

std::string backup_command_line(const Session& s, const std::string& command) {
  const std::string tool = find_command("paydata", command_dirs());
  const std::string errors = backup_errors_path(s);
  return (tool.empty() ? std::string() : "PAYDATA=" + shell_quoted(tool) + " ") +
         (errors.empty() ? std::string() : "PAYBAKUP_ERRORS=" + shell_quoted(errors) + " ") + shell_quoted(command);
}

// The last error the backup command wrote, cut at a word to fit `width`;
// "" when it wrote none (or its file cannot be read: the window shows the
// command's exit status then).
std::string last_backup_error(const Session& s, size_t width) {
  const std::string path = backup_errors_path(s);
  if (path.empty()) return {};
  std::string text;
  if (!read_whole_file(*s.env, path, &text).ok()) return {};
  std::string last;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) last = text.substr(at, end - at);
    at = end + 1;
  }
  if (last.size() > width) {
    const size_t cut = last.rfind(' ', width - 3);
    last = last.substr(0, cut == std::string::npos || cut == 0 ? width - 3 : cut) + "...";
  }
  return last;
}

// After the backup command: the station signs on again before a file is
// opened. The sign-on waits while another station holds the stations lock
// alone (a restore or a new year under way), so the files are never opened
// half written; a restore cut off is completed (by the command again) first.
void sign_on_after_backup(Session& s, const std::string& command, bool signed_on) {
  for (;;) {
    if (signed_on) sign_on_station(s);
    if (!restore_cut_off(s)) return;
    if (signed_on) s.stations->release();
    program_stop(s, "A Restore Was Cut Off: Enter Runs " + s.backup_command + " To Complete It");
    s.con.run_external(backup_command_line(s, command));
  }
}

void backup_restore(Session& s) {
  // Beside the program first (an installation brings its own), then on the path.
  const std::string command = find_command(s.backup_command, command_dirs());
  if (command.empty()) {
    backup_problem(s, s.backup_command + " was not found beside the program or on the path.");
    return;
  }
  const bool signed_on = s.stations && s.stations->is_open();
  int status = 0;
  {
    Window w(s.con, 10, 26, 3, 32, Frame::Single, colours::kWindow, true);
    w.put(2, 3, "Wait...Processing the choice");
    s.con.refresh();
    // The command may restore the files: let go of them first and open what
    // is there afterwards. The station signs off meanwhile: a restore runs
    // only while no other station is signed on, and the command is this
    // station's own.
    for (DataFile* f : s.all()) f->close();
    if (signed_on) s.stations->release();
    if (const std::string errors = backup_errors_path(s); !errors.empty()) std::remove(errors.c_str());
    status = s.con.run_external(backup_command_line(s, command));
  }
  sign_on_after_backup(s, command, signed_on);
  open_data_files(s);
  s.PRM.get(1);
  if (status < 0 || status == 126 || status == 127)
    backup_problem(s, s.backup_command + " could not be started.");
  else if (status != 0) {
    const std::string said = last_backup_error(s, 74 - s.backup_command.size() - 2);
    backup_problem(s, said.empty() ? s.backup_command + " ended with an error (status " + std::to_string(status) + ")."
                                   : s.backup_command + ": " + said);
  }
}

}  // namespace

void TIMEDATE(Session& s, Window& menu) {
  // Through the menu window: under a help window or the quit question the
  // clock goes on beneath them and never shows through.
  std::time_t now = s.now();
  menu.put(8, 41, today(now), colours::kMenu);
  menu.put(9, 41, clock_hhmm_ampm(now), colours::kMenu);
}

void MAIN(Session& s) {
  Window legend(s.con, 22, 1, 4, 80, Frame::Double, kFace);
  draw_legend(legend);
  std::vector<MenuEntry> items;
  for (const auto& e : entries()) items.push_back(e.at);
  int current = 0;
  for (;;) {
    Window menu(s.con, 1, 1, 22, 80, Frame::Single, kFace);
    draw_menu(menu);
    if (s.closed_year)
      menu.put(4, 24, centred("CLOSED YEAR " + std::to_string(s.closed_year) + " (ARCHIVE)", 34), kHeading);
    Menu m(s, menu, items, 27, "MAINM");
    m.current = current;
    for (int k : {kF2, kCtrlEsc, kCtrlEnter, kEsc}) m.arm(k);
    bool reopen = false;
    while (!reopen) {
      s.con.set_idle([&s, &menu] { TIMEDATE(s, menu); });
      TIMEDATE(s, menu);
      int k = m.run();
      current = m.current;
      s.con.set_idle({});
      if (k == kF2) {
        menu.close();
        s.MEM.TAXEDIT = "Y";
        PRMMENU(s);
        s.MEM.TAXEDIT = "N";
        reopen = true;
      } else if (k == kCtrlEsc || k == kEsc) {
        if (quit_question(s)) return;
      } else if (k == kEnter) {
        menu.close();
        const Entry& e = entries()[size_t(current)];
        if (e.run)
          e.run(s);
        else
          backup_restore(s);
        reopen = true;
      }
      // Ctrl-Enter selects the entry again: nothing runs.
    }
  }
}

}  // namespace pay
