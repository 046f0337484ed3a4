#include "frame/shapes/menu.h"

#include <algorithm>
#include <cstdlib>

namespace pay {

Menu::Menu(Ui& ui, Window& win, std::vector<MenuEntry> entries, int bar_width, std::string help)
    : ui_(ui), win_(win), entries_(std::move(entries)), bar_width_(bar_width), help_(std::move(help)) {}

void Menu::paint(int i, bool on) {
  const MenuEntry& e = entries_[size_t(i)];
  if (!on) {
    // Put back what the bar covered (its colours and anything beyond the text).
    if (under_entry_ == i)
      for (int c = 0; c < int(under_.size()); ++c)
        win_.put(e.row, e.col + c, std::string(1, char(under_[size_t(c)].ch)), under_[size_t(c)].attr);
    under_entry_ = -1;
    win_.put(e.row, e.col, e.text, win_.attr());
    return;
  }
  if (under_entry_ >= 0) paint(under_entry_, false);
  // Every bar is as wide; only the window's frame cuts it.
  int room = win_.width() - e.col + (win_.frame() == Frame::None ? 1 : 0);
  int w = std::max(0, std::min(bar_width_ > 0 ? bar_width_ : int(e.text.size()), room));
  under_.clear();
  for (int c = 0; c < w; ++c) under_.push_back(win_.cell(e.row, e.col + c));
  win_.put(e.row, e.col, e.text, win_.attr());
  // The bar colours the cells and keeps their characters: a neighbour's
  // text under it stays readable and comes back whole when the bar moves.
  win_.paint(e.row, e.col, 1, w, colours::kBar);
  under_entry_ = i;
}

void Menu::draw() {
  if (under_entry_ >= 0) paint(under_entry_, false);
  for (size_t i = 0; i < entries_.size(); ++i) paint(int(i), false);
  paint(current, true);
}

int Menu::neighbour(int dir) const {
  const MenuEntry& me = entries_[size_t(current)];
  int best = -1, best_cost = 1 << 30;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const MenuEntry& e = entries_[i];
    if (dir > 0 ? e.col <= me.col : e.col >= me.col) continue;
    int cost = std::abs(e.col - me.col) * 100 + std::abs(e.row - me.row);
    if (cost < best_cost) best = int(i), best_cost = cost;
  }
  return best;
}

int Menu::run() {
  if (entries_.empty()) return kEsc;
  current = std::clamp(current, 0, int(entries_.size()) - 1);
  draw();
  ui_.con.hide_cursor();
  for (;;) {
    int k = ui_.get_key();
    if (std::find(armed_.begin(), armed_.end(), k) != armed_.end() || k == kEnter) return k;
    int n = int(entries_.size());
    int next = current;
    switch (k) {
      case kDown:
      case kTab: next = (current + 1) % n; break;
      case kUp:
      case kShiftTab: next = (current + n - 1) % n; break;
      case kHome: next = 0; break;
      case kEnd: next = n - 1; break;
      case kLeft:
      case kRight: {
        int nb = neighbour(k == kRight ? 1 : -1);
        if (nb >= 0) next = nb;
        break;
      }
      case kF1: ui_.show_help(help_); continue;
      default: ui_.con.beep(); continue;
    }
    if (next != current) {
      paint(current, false);
      current = next;
      paint(current, true);
    }
  }
}

}  // namespace pay
