// VUPORT: the ports a printer slot can use, for choosing one in the printer
// setup: the port names of QZMPORT.DAT in their order, then the queues of
// the computer's print spooler by name. The rows are not records of one
// file, so the list is drawn here rather than by the paged table; its keys
// are the table's: Up, Down, PgUp, PgDn, Home, End, Enter selects, Esc
// leaves, F1 help.
#include <algorithm>

#include "data/field.h"
#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "output/output.h"

namespace pay {

namespace {

constexpr int kListRow = 3;  // first list row, within the window
constexpr int kRows = 8;
constexpr int kBarCol = 4, kBarWidth = 24;

// The port names in key order; false when the file could not be read to its
// end (what was read is kept, the error shown).
bool port_names(Session& s, std::vector<std::string>* names) {
  auto ports = file_cursor(s.POR, s.POR.PORT_KEY);
  while (ports.next()) names->push_back(s.POR.NAME.trimmed());
  if (ports.at_end()) return true;
  output_error(s, "The port names cannot all be read:", s.POR.error_text());
  return false;
}

}  // namespace

bool choose_port(Session& s, const std::string& from, std::string* chosen) {
  std::vector<std::string> rows;
  port_names(s, &rows);
  const size_t ports = rows.size();
  std::unique_ptr<PrinterPorts> own;
  // Without a spooler to ask, the list holds the port names alone, and the
  // window says why.
  std::vector<std::string> queues;
  const Status spooler = port_service(s, &own).queues(&queues);
  for (const std::string& q : queues)
    if (std::none_of(rows.begin(), rows.end(), [&](const std::string& r) { return upper(r) == upper(q); }))
      rows.push_back(q);
  if (rows.empty()) return false;

  // The bar on the first row that begins with what was typed, else on the
  // first port name not smaller.
  const std::string typed = upper(rtrim(from));
  size_t bar = 0;
  auto begins =
      std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return upper(r).starts_with(typed); });
  if (!typed.empty() && begins != rows.end()) {
    bar = size_t(begins - rows.begin());
  } else {
    while (bar + 1 < ports && upper(rows[bar]) < typed) ++bar;
  }
  size_t top = bar >= size_t(kRows) ? bar - size_t(kRows) + 1 : 0;

  Window w(s.con, 5, 26, 15, 30, Frame::Single, colours::kWindow, true);
  w.put(1, 9, "Select a Port", colours::kFrame);
  w.put(12, 3, "F1", colours::kFrame);
  w.put(12, 6, "Help");
  w.put(12, 21, "ESC", colours::kFrame);
  w.put(12, 25, "Quit");
  w.put(13, 9, "ENTER", colours::kFrame);
  w.put(13, 15, "Select");
  // The spooler that could not be asked says so under the list.
  const std::vector<std::string> note = fit_words(spooler.text(), 28);
  if (!note.empty()) w.put(11, 2, centred(note[0], 28), colours::kMessage);
  s.con.hide_cursor();
  for (;;) {
    for (int r = 0; r < kRows; ++r) {
      const size_t i = top + size_t(r);
      std::string text = i < rows.size() ? " " + rows[i] : std::string();
      text.resize(size_t(kBarWidth), ' ');
      w.put(kListRow + r, kBarCol, text.substr(0, size_t(kBarWidth)), i == bar ? colours::kBar : colours::kWindow);
    }
    const int k = s.con.get_key();
    const size_t last = rows.size() - 1;
    switch (k) {
      case kEnter: *chosen = rows[bar]; return true;
      case kEsc:
      case kCtrlEsc: return false;
      case kUp:
        if (bar > 0) --bar;
        break;
      case kDown:
        if (bar < last) ++bar;
        break;
      case kPgUp: bar = bar > size_t(kRows) ? bar - size_t(kRows) : 0; break;
      case kPgDn: bar = std::min(bar + size_t(kRows), last); break;
      case kHome:
      case kCtrlPgUp: bar = 0; break;
      case kEnd:
      case kCtrlPgDn: bar = last; break;
      case kF1: s.show_help("VUPORT"); break;
      default: s.con.beep(); break;
    }
    if (bar < top) top = bar;
    if (bar >= top + size_t(kRows)) top = bar - size_t(kRows) + 1;
  }
}

void VUPORT(Session& s) {
  std::string chosen;
  if (!choose_port(s, s.POR.NAME.trimmed(), &chosen)) return;
  s.POR.NAME = chosen;
  s.REQUEST = kDone;
}

}  // namespace pay
