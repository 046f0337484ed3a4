// PRINTR_READY: asks the current port whether its printer can print; when it
// cannot, the not-ready window offers Retry and Cancel until it can or the
// operator gives up.
#include <cctype>
#include <memory>

#include "frame/procedures.h"
#include "frame/shapes/menu.h"
#include "output/output.h"

namespace pay {

namespace {

struct Choice {
  MenuEntry entry;
  const char* description;  // 28 characters
};

const Choice kChoices[] = {
    {.entry = {.row = 4, .col = 21, .text = "Retry"}, .description = "Attempt to print the report"},
    {.entry = {.row = 4, .col = 30, .text = "Cancel"}, .description = "Cancel the report and quit"},
};

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool PRINTR_READY(Session& s) {
  std::unique_ptr<PrinterPorts> own;
  PrinterPorts* ports = s.printer_ports;
  if (!ports) {
    own = system_printer_ports(s.dir + "/" + kPortMapFile);
    ports = own.get();
  }
  const std::string port = s.MEM.PORT.trimmed();
  std::unique_ptr<Window> w;
  std::unique_ptr<Menu> m;
  for (;;) {
    PrinterStatus st = ports->status(port);
    if (st.ready()) return true;
    if (!w) {
      w = std::make_unique<Window>(s.con, 8, 21, 10, 39, Frame::Double, colours::kWindow, true);
      w->put(2, 9, "PRINTER");
      w->put(2, 24, "NOT");
      w->put(2, 28, "READY");
      w->put(4, 6, "Select Action:");
      w->put(4, 27, "or");
      w->put(7, 1, frame_separator(Frame::Double, 39));
      w->put(8, 4, "F1", colours::kFrame);
      w->put(8, 7, "Help");
      w->put(8, 27, "ESC", colours::kFrame);
      w->put(8, 31, "Cancel");
      std::vector<MenuEntry> entries;
      for (const Choice& c : kChoices) entries.push_back(c.entry);
      m = std::make_unique<Menu>(s, *w, entries, 0, "PRNT_ERR");
      for (int k : {kEsc, kCtrlEsc, kLeft, kRight, kUp, kDown, kTab, kShiftTab, kHome, kEnd}) m->arm(k);
    }
    std::string shown = "(" + upper(port) + ")";
    shown.resize(6, ' ');
    w->put(2, 17, shown);
    // Why, in the operator's words (the device or the spooler says).
    std::string reason = st.reason.substr(0, 37);
    w->put(3, 2, std::string(37, ' '));
    w->put(3, 2 + int(37 - reason.size()) / 2, reason, colours::kMessage);
    for (;;) {
      std::string d = kChoices[m->current].description;
      d.resize(28, ' ');
      w->put(6, 8, d);
      const int k = m->run();
      if (k == kEsc || k == kCtrlEsc) return false;
      if (k == kEnter) break;
      if (k == kHome) m->current = 0;
      else if (k == kEnd) m->current = 1;
      else m->current = 1 - m->current;
    }
    if (m->current == 1) return false;
  }
}

}  // namespace pay
