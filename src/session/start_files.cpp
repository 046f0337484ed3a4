#include "session/start_files.h"

#include <algorithm>

#include "frame/shapes/ui.h"

namespace pay {

namespace {

std::string base_name(const DataFile& f) {
  const std::string& n = f.def().file_name;
  return n.substr(0, n.find('.'));
}

// Opens one file the way start-up does: a missing file is created empty, keys
// that must be rebuilt are rebuilt with a message on row 25, and any other
// failure holds the program in the program-stop window until the operator
// quits.
void open_at_start(Session& s, DataFile& f) {
  f.open();
  if (f.error() == kFileNotFound) {
    f.create();
    if (f.error() == 0) f.open();
  }
  if (f.error() == kRebuildKeys) {
    s.con.put(25, 1, centred("REBUILDING KEY FILES FOR " + base_name(f), kScreenCols), kReverse);
    s.con.refresh();
    f.close();
    f.build();  // leaves the file closed; its error, with the system's reason, is what the stop shows
    if (f.error() == 0) f.open();
    s.con.fill(25, 1, 1, kScreenCols, ' ', kNormal);
  }
  if (f.error() == 0) return;
  const std::string message = base_name(f) + ": " + f.error_text();
  for (;;) program_stop(s, message);
}

}  // namespace

bool refused_in_closed_year(Session& s, const std::string& what) {
  if (!s.closed_year) return false;
  const std::string first = "Closed Year " + std::to_string(s.closed_year) + ": An Archive";
  const std::string second = what + " In The Live Payroll Only";
  const int width = int(std::max(first.size(), second.size())) + 6;
  Window w(s.con, 10, (kScreenCols - width) / 2 + 1, 6, width, Frame::Single, colours::kWindow, true);
  w.put_centred(2, first, colours::kMessage);
  w.put_centred(3, second, colours::kWindow);
  w.put_centred(5, "Press Any Key", colours::kWindow);
  s.con.beep();
  s.con.hide_cursor();
  s.con.get_key();
  return true;
}

void open_data_files(Session& s) {
  for (DataFile* f : s.all()) open_at_start(s, *f);
}

}  // namespace pay
