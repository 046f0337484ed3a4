// A menu of entries at fixed places in a window, one highlighted.
//
// Up and Down (also Tab and Shift-Tab) move through the entries in their
// order; Left and Right move to the nearest entry of the neighbouring column;
// Home and End go to the first and last. Enter, and every key the caller arms,
// ends the wait and is returned, with the highlighted entry in `current`.
#pragma once

#include <string>
#include <vector>

#include "frame/shapes/ui.h"

namespace pay {

struct MenuEntry {
  int row, col;  // within the window
  std::string text;
};

class Menu {
 public:
  // bar_width 0: the bar is as wide as each entry's text. Otherwise every
  // bar is bar_width wide (cut only by the window's frame); it colours what
  // it covers and keeps the characters, and puts the cells back when it
  // moves on.
  Menu(Ui& ui, Window& win, std::vector<MenuEntry> entries, int bar_width, std::string help);
  void arm(int key) { armed_.push_back(key); }
  // Waits for Enter or an armed key; F1 shows the menu's help.
  int run();
  int current = 0;  // 0-based
  void draw();

 private:
  void paint(int i, bool on);
  int neighbour(int dir) const;
  Ui& ui_;
  Window& win_;
  std::vector<MenuEntry> entries_;
  int bar_width_;
  std::string help_;
  std::vector<int> armed_;
  std::vector<Cell> under_;  // what the bar covers
  int under_entry_ = -1;
};

}  // namespace pay
