// The rows of a table's list: each row shows columns of the record in the
// buffer, at fixed window columns through their pictures; one row carries the
// selector bar. Shared by the paged table and the range table.
#pragma once

#include <string>
#include <vector>

#include "frame/shapes/entry.h"

namespace pay {

class ListRows {
 public:
  ListRows(int first_row, int rows, int bar_col, int bar_width)
      : first_(first_row), rows_(rows), bar_col_(bar_col), bar_width_(bar_width) {}

  void column(int col, Picture pic, Binding value) { cols_.push_back({col, std::move(pic), std::move(value)}); }
  int rows() const { return rows_; }

  // Row i (1-based) from the buffer, or blank.
  void render(Window& w, int i) const;
  void blank(Window& w, int i) const;
  // Row i holds a text of its own in place of a record (a damaged one).
  void note(Window& w, int i, const std::string& text) const;
  // Row i marks damaged record `recno` (as much of the mark as fits).
  void damaged(Window& w, int i, int32_t recno) const;
  // The bar on row `bar` when it is one of the `filled` first rows.
  void paint_bar(Window& w, int bar, int filled) const;
  void scroll_up(Window& w) const { w.scroll_up(first_, bar_col_, rows_, bar_width_); }
  void scroll_down(Window& w) const { w.scroll_down(first_, bar_col_, rows_, bar_width_); }

 private:
  struct Col {
    int col;
    Picture pic;
    Binding value;
  };
  int first_, rows_, bar_col_, bar_width_;
  std::vector<Col> cols_;
};

}  // namespace pay
