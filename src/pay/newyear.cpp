// NEWYEAR, "Start A New Year": after the caution and a "Y", the pay checks
// and pay lines are emptied, the cards of employees no longer active are
// deleted and every other card's year-to-date gross is set to 0. Only while
// no other station runs the program, and only after the year as it stands
// was copied into a closed-year folder (see pay/year_close.h).
#include <cstring>

#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/year_close.h"
#include "platform/dirs.h"

namespace pay {

namespace {

struct Line {
  int row, col;
  const char* text;
};

constexpr Line kCaution[] = {
    {.row = 2, .col = 19, .text = "C A U T I O N"},
    {.row = 4, .col = 5, .text = "This will initialize the accumulated total"},
    {.row = 5, .col = 5, .text = "of SUTA, FUTA & FICA. It should be done at"},
    {.row = 6, .col = 5, .text = "the end of the year."},
    {.row = 8, .col = 5, .text = "Also make sure you have taken backup of the"},
    {.row = 9, .col = 5, .text = "data before you ans 'Y' here."},
    {.row = 12, .col = 5, .text = "Do You Really Want To Initialize Totals?"},
};
constexpr int kWidth = 51;

void say(Window& w, const std::string& first, const std::string& second = {}) {
  w.put(13, 3, centred(first, kWidth - 4), colours::kMessage);
  w.put(14, 3, centred(second, kWidth - 4), colours::kWindow);
  w.console().refresh();
}

void wait_key(Session& s, Window& w, const std::string& first, const std::string& second) {
  say(w, first, second);
  s.con.beep();
  s.con.hide_cursor();
  s.con.get_key();
}

void close_all(Session& s) {
  for (DataFile* f : s.all()) {
    f->close();
    if (f->error()) {
      const std::string& n = f->def().file_name;
      program_stop(s, n.substr(0, n.find('.')) + ": " + f->error_text());
    }
  }
}

void open_all(Session& s) {
  open_data_files(s);
  s.PRM.get(1);
}

}  // namespace

void NEWYEAR(Session& s) {
  if (refused_in_closed_year(s, "A New Year Is Started")) return;
  Window w(s.con, 6, 16, 15, kWidth, Frame::Single, colours::kWindow, true);
  for (const Line& l : kCaution) w.put(l.row, l.col, l.text, l.row == 2 ? colours::kFrame : colours::kWindow);
  std::string answer = "N";
  std::vector<Field> fields = {
      {.row = 12,
       .col = 46,
       .pic = Picture::text(1),
       .help = "NEWYEAR",
       .value = pay::bind(answer, 1),
       .options = kUpper},
  };
  EntryLoop loop(s, w, fields, "NEWYEAR");
  if (loop.run() != EntryLoop::End::Completed) return;
  if (upper(answer) != "Y") return;

  // Alone on the data directory, or not at all.
  if (!s.stations) s.stations = std::make_unique<Stations>(s.env, s.dir);
  IoStatus st = s.stations->open();
  if (!st.ok()) {
    wait_key(s, w, "Cannot Check The Other Stations", st.msg);
    return;
  }
  if (!s.stations->try_exclusive()) {
    const int others = std::max(1, s.stations->others());
    wait_key(s, w,
             others == 1 ? "1 Other Station Is Signed On" : std::to_string(others) + " Other Stations Are Signed On",
             "Start The New Year When They Have Quit");
    return;
  }
  if (s.env->exists(s.dir + "/" + kRestoreMark)) {
    s.stations->to_shared();
    wait_key(s, w, "Not Started: A Restore Was Cut Off", "Complete It With PAYBAKUP --finish First");
    return;
  }
  // The new year empties the checks and lines of this directory: only its
  // own files, never what a link leads to.
  if (const std::string linked = linked_payroll_file(s.dir); !linked.empty()) {
    s.stations->to_shared();
    wait_key(s, w, "Not Started: " + linked + " Is A Link", "Keep The File Itself In The Data Folder");
    return;
  }
  std::string folder;
  if (Status unread = closed_year_folder(s, &folder); !unread.ok()) {
    s.stations->to_shared();
    wait_key(s, w, "Not Started: The Pay Checks Cannot Be Read", unread.text().substr(0, kWidth - 4));
    return;
  }
  // The new year changes every card: one that cannot be read now (held at
  // another station, damaged) would stop it after the year was decided.
  if (Status unread = cards_readable(s); !unread.ok()) {
    s.stations->to_shared();
    wait_key(s, w, "Not Started: An Employee Card Cannot Be Read", unread.text().substr(0, kWidth - 4));
    return;
  }
  say(w, "Wait... Copying The Year To " + folder);
  close_all(s);
  st = copy_year(s);
  if (st.ok()) {
    st = mark_new_year(s, folder);
    if (!st.ok()) remove_tree(s.dir + "/" + kNewYearStaging);
  }
  if (!st.ok()) {
    open_all(s);
    s.stations->to_shared();
    wait_key(s, w, "Copy Failed: Nothing Was Changed", st.err ? std::strerror(st.err) : st.msg);
    return;
  }
  // Decided: from here the new year is completed, now or at the next
  // start-up, whatever happens.
  say(w, "Wait... Starting The New Year");
  for (IoStatus p = place_closed_year(s, folder); !p.ok(); p = place_closed_year(s, folder)) program_stop(s, p.msg);
  for (Status y = start_new_year(s, folder); !y.ok(); y = start_new_year(s, folder)) program_stop(s, y.text());
  for (IoStatus u = unmark_new_year(s); !u.ok(); u = unmark_new_year(s)) program_stop(s, u.msg);
  open_all(s);
  s.stations->to_shared();
  wait_key(s, w, "The Old Year Is Kept In Folder " + folder, "Press Any Key");
}

}  // namespace pay
