#include "frame/shapes/list_rows.h"

#include <algorithm>

namespace pay {

void ListRows::blank(Window& w, int i) const { w.fill(first_ + i - 1, bar_col_, 1, bar_width_, ' ', colours::kWindow); }

void ListRows::note(Window& w, int i, const std::string& text) const {
  blank(w, i);
  w.put(first_ + i - 1, bar_col_ + 1, text.substr(0, size_t(std::max(0, bar_width_ - 2))), colours::kWindow);
}

void ListRows::damaged(Window& w, int i, int32_t recno) const {
  const std::string n = std::to_string(recno);
  for (const std::string& t : {"** damaged record " + n + ": see paydata salvage **",
                               "** damaged record " + n + ": paydata salvage **", "** damaged record " + n + " **"})
    if (int(t.size()) <= bar_width_ - 2) return note(w, i, t);
  note(w, i, "** damaged " + n);
}

void ListRows::render(Window& w, int i) const {
  blank(w, i);
  for (const Col& c : cols_) {
    Field f;
    f.pic = c.pic;
    f.value = c.value;
    w.put(first_ + i - 1, c.col, field_text(f), colours::kWindow);
  }
}

void ListRows::paint_bar(Window& w, int bar, int filled) const {
  w.paint(first_, bar_col_, rows_, bar_width_, colours::kWindow);
  if (bar >= 1 && bar <= filled) w.paint(first_ + bar - 1, bar_col_, 1, bar_width_, colours::kBar);
}

}  // namespace pay
