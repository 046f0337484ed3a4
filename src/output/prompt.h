// The small prompt windows of the report output (copies, file name): one
// entry field, then a pause field that waits for Enter.
//
//   entry   Enter, Tab, Down: the check runs; refused: beep, stay; else on
//           to the pause field. Ctrl-Enter: the check, then done. Esc: the
//           window is left (the hidden field before the entry). F1 help.
//   pause   Enter, Ctrl-Enter: done. Esc, Up, Shift-Tab: back to the entry.
//           Any other key beeps.
//   Ctrl-Esc leaves from anywhere. Armed keys run their handler and input
//   stays where it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/shapes/line_editor.h"
#include "frame/shapes/ui.h"

namespace pay {

struct PromptLayout {
  int row, col;  // the entry field, within the window
  Picture picture;
  int shown;  // columns shown of the field (it scrolls when narrower)
  int pause_row, pause_col;
  std::string pause_text;
  std::string help;
};

class Prompt {
 public:
  enum class End { Done, Escaped, CtrlEsc };

  Prompt(Ui& ui, Window& win, PromptLayout layout) : ui_(ui), win_(win), lay_(std::move(layout)) {}
  void arm(int key, std::function<void()> handler) { armed_.push_back({key, std::move(handler)}); }
  // `value` is the field's stored text; `check` may change it (the prompt
  // shows it again) and says whether it is accepted.
  End run(std::string& value, const std::function<bool(std::string&)>& check);

 private:
  void draw_entry(const LineEditor& e, bool editing);
  void draw_pause(bool on);
  const std::function<void()>* armed(int key) const;

  Ui& ui_;
  Window& win_;
  PromptLayout lay_;
  std::vector<std::pair<int, std::function<void()>>> armed_;
  int view_ = 0;  // first column shown of a scrolling field
};

}  // namespace pay
