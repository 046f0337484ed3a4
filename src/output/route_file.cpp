// ROUTE_FILE: the routing window. The finished report goes to the screen, to
// the current printer in copies, or into a disk file, as often as the
// operator likes; the report file is deleted whenever the window returns.
#include <unistd.h>

#include "frame/procedures.h"
#include "frame/shapes/menu.h"
#include "output/output.h"
#include "output/report_file.h"

namespace pay {

namespace {

struct Choice {
  MenuEntry entry;
  const char* description;  // 33 characters
};

const Choice kChoices[] = {
    {.entry = {.row = 2, .col = 24, .text = "Screen"}, .description = "Send Report to Screen for Viewing"},
    {.entry = {.row = 2, .col = 32, .text = "Printer"}, .description = "  Print the Report on the Printer"},
    {.entry = {.row = 2, .col = 41, .text = "Disk"}, .description = "   Print the report to a file"},
};

}  // namespace

void ROUTE_FILE(Session& s, const std::string& file) {
  const std::string path = report_path(s, file);
  // Whatever way the window is left (Esc, a cancelled print, the program
  // ending), the report file goes: the next report must not follow it.
  struct RemoveReport {
    const std::string& path;
    ~RemoveReport() { ::unlink(path.c_str()); }
  } remove_report{path};

  Window w(s.con, 9, 16, 7, 49, Frame::Double, colours::kWindow, true);
  w.put(2, 7, "Send report to:");
  w.put(2, 30, ",");
  w.put(2, 39, ",");
  w.put(4, 1, frame_separator(Frame::Double, 49));
  w.put(5, 4, "F1", colours::kFrame);
  w.put(5, 7, "Help");
  w.put(5, 39, "ESC", colours::kFrame);
  w.put(5, 43, "Quit");
  std::vector<MenuEntry> entries;
  for (const Choice& c : kChoices) entries.push_back(c.entry);
  Menu m(s, w, entries, 0, "ROUTE");
  for (int k : {kEsc, kCtrlEsc, kLeft, kRight, kUp, kDown, kTab, kShiftTab, kHome, kEnd}) m.arm(k);
  w.put(3, 9, std::string(33, ' '));
  const int n = int(std::size(kChoices));
  for (;;) {
    w.put(3, 9, kChoices[m.current].description);
    w.put(3, 9 + int(std::string_view(kChoices[m.current].description).size()),
          std::string(33 - std::string_view(kChoices[m.current].description).size(), ' '));
    const int k = m.run();
    switch (k) {
      case kEsc:
      case kCtrlEsc: return;
      case kLeft:
      case kUp:
      case kShiftTab: m.current = (m.current + n - 1) % n; continue;
      case kRight:
      case kDown:
      case kTab: m.current = (m.current + 1) % n; continue;
      case kHome: m.current = 0; continue;
      case kEnd: m.current = n - 1; continue;
      default: break;
    }
    switch (m.current) {
      case 0: SHOW_FILE(s, file); break;
      case 1:
        if (print_report(s, path) == CopyEnd::Cancelled) return;
        break;
      default:
        if (save_report(s, path) == CopyEnd::Cancelled) return;
        break;
    }
  }
}

}  // namespace pay
