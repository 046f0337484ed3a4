#include "frame/shapes/ui.h"

#include <algorithm>

namespace pay {

int Ui::show_help(std::string_view topic) { return pay::show_help(con, help, topic); }

std::string centred(std::string_view text, size_t width) {
  std::string t(text.substr(0, std::min(text.size(), width)));
  size_t left = (width - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

std::string message_field(std::string_view message, size_t width) {
  std::string t = centred(message, kMessageLength);
  t.resize(width, ' ');
  return t;
}

void program_stop(Ui& ui, std::string_view message) {
  std::string line1 = "Program Stop  " + std::string(message);
  const std::string line2 = "Press Esc to quit program, Enter to continue";
  int width = int(std::max(line1.size(), line2.size())) + 6;
  if (width > 78) width = 78;
  int col = (kScreenCols - width) / 2 + 1;
  const uint8_t face = attr(kBrightWhite, kRed);
  Window w(ui.con, 10, col, 6, width, Frame::Double, face, true);
  w.put(2, 4, line1.substr(0, size_t(width - 6)), face);
  w.put(4, 4, line2, face);
  ui.con.hide_cursor();
  for (;;) {
    int k = ui.con.get_key();
    if (k == kEsc || k == kCtrlEsc) throw ProgramEnd{};
    if (k == kEnter || k == kCtrlEnter) return;
    ui.con.beep();
  }
}

}  // namespace pay
