// ROUTE_FILE: the routing window. The finished report goes to the screen, to
// the current printer in copies, or into a disk file, as often as the
// operator likes (a disk file named *.csv takes the report's CSV); the
// report file and its CSV are deleted whenever the window returns.
// The window names the current printer and where it prints; F4 opens the
// printer setup, where another can be made current.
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

// F4: the printer setup on the configuration record as it is now (a new
// one when there is none yet: the setup's save adds it).
void printer_setup(Session& s) {
  s.CFG.get(1);
  if (s.CFG.error() == kRecordNotFound) {
    s.CFG.clear();
  } else if (s.CFG.error()) {
    output_error(s, "The printer setup cannot be read:", s.CFG.error_text());
    return;
  }
  s.REQUEST = kChange;
  UPDCNFG(s);
  s.REQUEST = kDone;
}

}  // namespace

void ROUTE_FILE(Session& s, const std::string& file) {
  const std::string path = report_path(s, file);
  // Whatever way the window is left (Esc, a cancelled print, the program
  // ending), the report file and its CSV go: the next report must not
  // follow them.
  struct RemoveReport {
    Env& env;
    const std::string& path;
    ~RemoveReport() {
      env.remove(path);
      env.remove(csv_beside(path));
    }
  } remove_report{*s.env, path};

  Window w(s.con, 9, 16, 7, 49, Frame::Double, colours::kWindow, true);
  w.put(2, 7, "Send report to:");
  w.put(2, 30, ",");
  w.put(2, 39, ",");
  w.put(5, 1, frame_separator(Frame::Double, 49));
  w.put(6, 4, "F1", colours::kFrame);
  w.put(6, 7, "Help");
  w.put(6, 17, "F4", colours::kFrame);
  w.put(6, 20, "Setup Printer");
  w.put(6, 39, "ESC", colours::kFrame);
  w.put(6, 43, "Quit");
  auto show_printer = [&] {
    const std::vector<std::string> line = fit_words("Printer: " + printer_line(s), 45);
    w.put(4, 3, centred(line.empty() ? std::string() : line[0], 45));
  };
  show_printer();
  std::vector<MenuEntry> entries;
  for (const Choice& c : kChoices) entries.push_back(c.entry);
  Menu m(s, w, entries, 0, "ROUTE");
  for (int k : {kEsc, kCtrlEsc, kLeft, kRight, kUp, kDown, kTab, kShiftTab, kHome, kEnd, kF4}) m.arm(k);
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
      case kF4:
        printer_setup(s);
        show_printer();
        continue;
      default: break;
    }
    switch (m.current) {
      case 0: SHOW_FILE(s, file); break;
      case 1:
        if (print_report(s, path).code() == kOutputCancelled) return;
        break;
      default:
        if (save_report(s, path).code() == kOutputCancelled) return;
        break;
    }
  }
}

}  // namespace pay
