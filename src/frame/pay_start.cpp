// PAY: start-up (opening every data file, the current printer, the company
// record) and MOMANDPOP, the sign-on screen.
#include <algorithm>
#include <string>
#include <vector>

#include "data/dates.h"
#include "data/password.h"
#include "data/payroll_check.h"
#include "data/payroll_names.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "platform/message_window.h"
#include "platform/mounts.h"
#include "platform/private_dir.h"
#include "session/start_up.h"

namespace pay {

namespace {

// A closed year's folder is an archive: its cards, pay checks and pay lines
// stay as the year was closed; reports, viewing and backups work.
void open_as_archive(Session& s) {
  s.closed_year = closed_year_of(s.dir);
  if (!s.closed_year) return;
  const std::string why = "Closed Year " + std::to_string(s.closed_year) + ": Read Only";
  s.write_refused = [why](std::string_view prefix) {
    for (const char* kept : {"MST", "MTX", "MAD", "TRN", "TAD"})
      if (prefix == kept) return why;
    return std::string();
  };
}

}  // namespace

void PAY(Session& s, const StartUpSteps& steps) {
  while (!steps.complete()) program_stop(s, "Start-up steps not installed");
  // The report file is the station's own: "device.prn" in a directory of its
  // own, so that stations sharing the data directory never mix reports. It
  // goes with the program. The path leaves room for the "+" of a report
  // being written. Where no such directory can be made, the report file is
  // the data directory's "device.prn", as for a single station.
  PrivateDir scratch;
  const bool own = scratch.make(s.MEM.DEVICE.width - 1 - std::string("/device.prn").size()).ok();
  s.MEM.DEVICE = own ? scratch.path() + "/device.prn" : std::string("device.prn");
  s.con.clear();
  {
    Window w(s.con, 7, 25, 3, 33, Frame::Single, colours::kWindow);
    w.put_centred(2, "Wait... Checking Data Files", colours::kWindow);
    s.con.hide_cursor();
    s.con.refresh();
    s.help = HelpFile::load(s.dir + "/PAY.HLP", *s.env);
    open_as_archive(s);
    FileOptions o = s.PRM.options();
    o.hold_wait = 60;
    s.set_options(o);
    // The payroll works on its own files only: a link would carry what it
    // writes (and what a new year empties) to another file.
    if (const std::string linked = linked_payroll_file(s.dir); !linked.empty())
      for (;;) program_stop(s, linked + " is a link: keep the file itself here");
    // Signed on from here to exit; completes a new year a crash cut off.
    steps.sign_on(s);
    // A restore cut off left the files a mix of two times: nothing opens
    // them until the backup command has completed it (alone, so this
    // station must quit first).
    while (s.env->exists(s.dir + "/" + kRestoreMark))
      program_stop(s, "A restore was cut off: quit, run PAYBAKUP --finish");
    open_data_files(s);
    // Records that cannot be read: which files, and how to save the rest.
    const std::vector<std::string> damaged = damaged_files(s.all());
    if (!damaged.empty()) {
      const int shown = std::min(int(damaged.size()), 10);
      Message list{
          .top = 8, .left = 6, .height = 5 + shown, .width = 70, .face = attr(kBrightWhite, kRed), .lines = {}};
      list.lines.push_back({2, 3, "Damaged records were found:"});
      for (int i = 0; i < shown; ++i) list.lines.push_back({3 + i, 3, damaged[size_t(i)].substr(0, 66)});
      list.lines.push_back({4 + shown, 3, "Press any key to go on"});
      show_message(s.con, list);
    }
    // A stop between storing a check and updating its card left the card
    // short of its year-to-date gross; the checks say what it is. Pay lines
    // left by a crash or a full disk belong to no check and no station: they
    // go before anything sums them. Errors are shown unless damaged records,
    // named above, are the reason.
    if (const Status repaired = steps.repair_year_to_date(s); !repaired.ok() && damaged.empty())
      program_stop(s, repaired.text());
    if (const Status swept = steps.sweep_orphan_lines(s); !swept.ok() && damaged.empty()) program_stop(s, swept.text());

    // The current printer.
    s.CFG.get(1);
    if (s.CFG.error()) {
      s.CFG.clear();
      s.CFG.add();
      if (s.CFG.error()) program_stop(s, "QZMCNFG: " + s.CFG.error_text());
      s.CFG.get(1);
    } else {
      const std::string slot = s.CFG.LASTPNTR.str();
      if (slot == "A") {
        s.MEM.PNTR = s.CFG.PNTRA;
        s.MEM.PORT = s.CFG.PORTA;
      } else if (slot == "B") {
        s.MEM.PNTR = s.CFG.PNTRB;
        s.MEM.PORT = s.CFG.PORTB;
      } else if (slot == "C") {
        s.MEM.PNTR = s.CFG.PNTRC;
        s.MEM.PORT = s.CFG.PORTC;
      } else {
        s.MEM.PNTR = s.CFG.PNTRD;
        s.MEM.PORT = s.CFG.PORTD;
      }
    }
    s.PRM.get(1);
  }
  const std::string warning = lock_warning(s.dir);
  if (!warning.empty()) {
    Message m{.top = 9, .left = 6, .height = 6, .width = 70, .face = attr(kBrightWhite, kRed), .lines = {}};
    m.lines.push_back({2, 3, warning.substr(0, 66)});
    if (warning.size() > 66) m.lines.push_back({3, 3, warning.substr(66, 66)});
    m.lines.push_back({5, 3, "Press any key to go on"});
    show_message(s.con, m);
  }
  if (s.PRM.STATE.blank()) COSETUPFRM(s);
  MOMANDPOP(s);
}

void MOMANDPOP(Session& s) {
  s.MEM.DT = today(s.now());
  s.MEM.PSWRD = "";
  Window title(s.con, 3, 23, 13, 37, Frame::Double, colours::kWindow, true);
  title.put_centred(2, "T A V R I N   P A Y R O L L", colours::kFrame);
  title.put_centred(5, "Version 1.11", colours::kWindow);
  if (s.closed_year) {
    title.put_centred(8, "The Closed Year " + std::to_string(s.closed_year), colours::kFrame);
    title.put_centred(9, "An Archive: Reports Only", colours::kWindow);
  }
  Window band(s.con, 18, 1, 7, 80, Frame::Single, colours::kWindow);
  band.put(2, 23, "Enter The Password :");
  band.put(3, 23, "Payroll Date is    :");

  std::vector<Field> fields(2);
  fields[0] = {.row = 2,
               .col = 44,
               .pic = Picture::text(15),
               .help = "MEMPSWRD",
               .value = bind(s.MEM.PSWRD),
               .options = kInvisible,
               .check = [&](EntryLoop&) {
                 s.PRM.get(1);
                 if (!password_matches(s.PRM.PASWRD.view(), s.MEM.PSWRD.view())) {
                   s.MEM.PSWRD = "";
                   s.con.beep();
                   return Verdict::leave();
                 }
                 s.MEM.PSWRD = "";  // checked: nothing keeps it
                 return Verdict::next();
               }};
  fields[1] = {
      .row = 3, .col = 44, .pic = Picture::date(), .help = "MEMDT", .value = bind(s.MEM.DT), .check = [&](EntryLoop&) {
        return blank_date(s.MEM.DT.view()) ? Verdict::stay() : Verdict::next();
      }};
  EntryLoop loop(s, band, fields, "MEMPSWRD");
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    band.close();
    title.close();
    MAIN(s);
    return Verdict::complete();
  });
  loop.run();
}

}  // namespace pay
