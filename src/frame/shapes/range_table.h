// The range table: the records of one employee only. When it opens it loads
// them into a sorted list in memory (record numbers with their sort values)
// and scrolls that list; Ins, Enter and Del call the update form as in the
// paged table, and the list is re-sorted after every add and change with the
// bar on that entry. An employee without records gets the add form at once;
// when nothing is added the table closes.
//
// The keys are those of the paged table (without a locator).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "frame/shapes/entry.h"
#include "frame/shapes/list_rows.h"

namespace pay {

struct RangeLayout {
  int row, col, height, width;
  Frame frame = Frame::Double;
  std::string title;
  int title_col = 0;
  std::string help;
  int list_row, rows, bar_col, bar_width;
};

// What ties the table to its range.
struct RangeOf {
  std::function<void()> set_range;        // the range value into the buffer's range field
  std::function<bool()> in_range;         // the buffer's record belongs to the range
  std::function<std::string()> sort_key;  // the buffer's sort value (upper case)
};

class RangeTable {
 public:
  RangeTable(Ui& ui, DataFile& file, Key key, RangeLayout layout, RangeOf range);

  void text(int row, int col, std::string text);
  void column(int col, Picture pic, Binding value);
  void form(std::function<void()> f) { form_ = std::move(f); }
  // A key of the instance's own; the handler runs with the bar's record
  // number (0 when there is none), then the page is shown again.
  void extra(int key, std::function<void(int32_t)> handler) { extras_.push_back({key, std::move(handler)}); }
  // After every write of the form, load the list again from the file (for
  // forms that write other records of the range too).
  void reload_after_write() { reload_ = true; }

  void run();

  // For tests.
  size_t entries() const { return list_.size(); }
  int top() const { return top_; }
  int bar() const { return bar_; }

 private:
  struct Entry {
    std::string sort;
    int32_t recno;
  };
  void load();
  void resort(int32_t remember);
  void written(int32_t recno, bool keep);  // the list after a write of the form
  void show_page(int32_t target);
  int shown() const;  // filled rows
  int n() const { return lay_.rows; }

  Ui& ui_;
  DataFile& file_;
  Key key_;
  RangeLayout lay_;
  RangeOf range_;
  std::vector<std::pair<std::pair<int, int>, std::string>> texts_;
  ListRows view_;
  std::function<void()> form_;
  std::vector<std::pair<int, std::function<void(int32_t)>>> extras_;
  bool reload_ = false;
  Window* win_ = nullptr;
  std::vector<Entry> list_;
  int top_ = 1;  // list index (1-based) on row 1
  int bar_ = 1;
};

}  // namespace pay
