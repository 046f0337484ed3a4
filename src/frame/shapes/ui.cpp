#include "frame/shapes/ui.h"

#include <algorithm>

namespace pay {

int Ui::show_help(std::string_view topic, std::string_view window_topic) {
  return pay::show_help(con, help,
                        std::vector<std::string>{std::string(topic.empty() ? window_topic : topic),
                                                 std::string(window_topic), std::string(kKeysTopic)});
}

void Ui::notice(std::string_view words) {
  notice_.reset();
  const int width = int(std::min(words.size() + 4, size_t(kScreenCols)));
  notice_ = std::make_unique<Window>(con, kScreenRows - 1, (kScreenCols - width) / 2 + 1, 1, width, Frame::None,
                                     colours::kNotice);
  notice_->put(1, 3, words);
  notice_text_ = std::string(words);
  con.refresh();
}

int Ui::get_key() {
  const int k = con.get_key();
  notice_.reset();
  notice_text_.clear();
  return k;
}

std::string centred(std::string_view text, size_t width) {
  std::string t(text.substr(0, std::min(text.size(), width)));
  size_t left = (width - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

std::string message_field(std::string_view message, size_t width) {
  std::string t = centred(message, kMessageLength);
  if (message.size() <= width) {
    // Leading blanks go until the text's end is inside the field.
    const size_t left = t.find_first_not_of(' ');
    if (left != std::string::npos && left + message.size() > width) t.erase(0, left + message.size() - width);
  }
  t.resize(width, ' ');
  return t;
}

std::string fitting(const std::vector<std::string>& wordings, size_t width) {
  for (const std::string& w : wordings)
    if (w.size() <= width) return w;
  return wordings.empty() ? std::string() : wordings.back();
}

std::string keys_line(size_t width) {
  return fitting({" Enter On Last Field Or Ctrl-J=Save  Esc=Back  F1=Help ", " Ctrl-J=Save  Esc=Back  F1=Help ",
                  " Ctrl-J=Save Esc F1=Help "},
                 width);
}

std::string delete_keys_line(size_t width) {
  return fitting({" Enter=Delete  Esc=Back  F1=Help ", " Enter=Delete Esc F1=Help "}, width);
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
