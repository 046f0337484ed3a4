// PRINTR_READY: asks the current port whether its printer can print; when it
// cannot, the not-ready window says why and what to do, and offers Retry and
// Cancel until it can or the operator gives up. A port that leads to a queue
// of the print spooler is named by the queue.
#include <memory>

#include "data/field.h"
#include "frame/procedures.h"
#include "frame/shapes/menu.h"
#include "output/output.h"
#include "platform/text.h"

namespace pay {

namespace {

struct Choice {
  MenuEntry entry;
  const char* description;  // 28 characters
};

const Choice kChoices[] = {
    {.entry = {.row = 6, .col = 21, .text = "Retry"}, .description = "Attempt to print the report"},
    {.entry = {.row = 6, .col = 30, .text = "Cancel"}, .description = "Cancel the report and quit"},
};

}  // namespace

bool PRINTR_READY(Session& s) {
  std::unique_ptr<PrinterPorts> own;
  PrinterPorts* ports = &port_service(s, &own);
  const std::string port = s.MEM.PORT.trimmed();
  std::unique_ptr<Window> w;
  std::unique_ptr<Menu> m;
  for (;;) {
    PrinterStatus st = ports->status(port);
    if (st.ready()) return true;
    if (!w) {
      w = std::make_unique<Window>(s.con, 7, 21, 12, 39, Frame::Double, colours::kWindow, true);
      w->put(6, 6, "Select Action:");
      w->put(6, 27, "or");
      w->put(9, 1, frame_separator(Frame::Double, 39));
      w->put(10, 4, "F1", colours::kFrame);
      w->put(10, 7, "Help");
      w->put(10, 27, "ESC", colours::kFrame);
      w->put(10, 31, "Cancel");
      std::vector<MenuEntry> entries;
      for (const Choice& c : kChoices) entries.push_back(c.entry);
      m = std::make_unique<Menu>(s, *w, entries, 0, "PRNT_ERR");
      for (int k : {kEsc, kCtrlEsc, kLeft, kRight, kUp, kDown, kTab, kShiftTab, kHome, kEnd}) m->arm(k);
    }
    const std::string name = upper_ascii(port_shown(*ports, port));
    if (name.size() <= 4) {
      std::string shown = "(" + name + ")";
      shown.resize(6, ' ');
      w->put(2, 2, std::string(37, ' '));
      w->put(2, 9, "PRINTER");
      w->put(2, 17, shown);
      w->put(2, 24, "NOT");
      w->put(2, 28, "READY");
    } else {
      const std::vector<std::string> head = fit_words("PRINTER (" + name + ") NOT READY", 37);
      w->put(2, 2, centred(head.empty() ? std::string() : head[0], 37));
    }
    // Why, and what to do, in the operator's words (the device or the
    // spooler says), on two lines broken between words.
    std::vector<std::string> lines = fit_words(st.reason, 37, 2);
    // What to do goes under a reason of one line, when it fits whole.
    if (lines.size() < 2 && !st.advice.empty() && st.advice.size() <= 37) lines.push_back(st.advice);
    lines.resize(2);
    for (int i = 0; i < 2; ++i) w->put(3 + i, 2, centred(lines[size_t(i)], 37), colours::kMessage);
    for (;;) {
      std::string d = kChoices[m->current].description;
      d.resize(28, ' ');
      w->put(8, 8, d);
      const int k = m->run();
      if (k == kEsc || k == kCtrlEsc) return false;
      if (k == kEnter) break;
      if (k == kHome)
        m->current = 0;
      else if (k == kEnd)
        m->current = 1;
      else
        m->current = 1 - m->current;
    }
    if (m->current == 1) return false;
  }
}

}  // namespace pay
