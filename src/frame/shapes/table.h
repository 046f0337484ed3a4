// The paged table: the records of one file in the order of one key, one per
// row, with a selector bar, a locator for type-to-search (optional) and an
// update form for Ins, Enter and Del. It keeps only the record numbers of the
// rows on screen and reads one record per one-row scroll, n per page.
//
// Called with REQUEST 0 it browses; with REQUEST 4 (select) it opens on the
// first record whose key is >= the key fields the caller left in the buffer,
// and Enter returns that record in the buffer with REQUEST 0. Leaving without
// a choice returns with REQUEST still 4.
//
// Keys of the list:
//   Up, Down          bar one row (scrolls one record at the top and bottom)
//   Left, Right       bar one row within the page, never scrolling
//   Home, End         first row, last filled row
//   PgUp, PgDn        previous, next page
//   Ctrl-PgUp/PgDn    first, last page
//   Ins, Enter, Del   add, change, delete with the form (Enter selects in
//                     select mode; Ctrl-Enter always changes)
//   typing, Backspace the locator (tables with one)
//   Esc, Ctrl-Esc     leave
//   F1                help
//
// A damaged record (one the file cannot read back) has a marked row of its
// own, "** damaged record 4: see paydata salvage **" (shortened to fit), and
// the list goes on past it; Enter or Del on it beeps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "frame/shapes/entry.h"
#include "frame/shapes/list_rows.h"

namespace pay {

struct TableLayout {
  int row, col, height, width;
  Frame frame = Frame::Double;
  std::string title;  // in the top border
  int title_col = 0;  // 0: centred
  std::string help;
  int list_row;  // first list row, within the window
  int rows;      // list rows (n)
  int bar_col, bar_width;
};

struct Locator {
  int row, prompt_col;
  std::string prompt;
  int text_col;
  int length;
  // Puts the typed text into the key field(s) of the buffer.
  std::function<void(std::string_view)> set_key;
};

class Table {
 public:
  Table(Ui& ui, DataFile& file, Key key, TableLayout layout);

  void text(int row, int col, std::string text);
  void column(int col, Picture pic, Binding value);
  void locator(Locator l) {
    loc_ = std::move(l);
    has_locator_ = true;
  }
  // The update form, called with REQUEST set and the record in the buffer.
  void form(std::function<void()> f) { form_ = std::move(f); }
  // A key of the instance's own; the handler runs with the bar's record
  // number (0 when the list is empty).
  void extra(int key, std::function<void(Table&, int32_t)> handler);

  void run();

  // For extra keys: rebuilds the page with this record on its top row and the
  // bar on it (or the last page, when too few follow).
  void show_from(int32_t recno);
  Window& window() { return *win_; }

  // Counters for benchmarks.
  const std::vector<int32_t>& row_list() const { return rows_; }
  int bar() const { return bar_; }

 private:
  void fill_page();
  void refill();  // the page again from its first record still there
  void read_ahead(int count);
  void around(int32_t target);
  void call_form_around();  // the page with the target on row 2 (see the key table)
  void show_locator();
  bool locator_key(int k) const { return has_locator_ && ((k >= 32 && k <= 254) || k == kBackspace); }
  void edit_locator(int k);
  void search();
  int last_row() const { return int(rows_.size()); }
  int read_bar_record();  // into the buffer; 0 or the error
  // After a read: a damaged record met gets a marked row of its own.
  bool damaged_read() const { return file_.error() == kDamagedRecord && file_.damaged_recno() > 0; }
  void show_damaged(int row, int32_t recno);

  Ui& ui_;
  DataFile& file_;
  Key key_;
  TableLayout lay_;
  std::vector<std::pair<std::pair<int, int>, std::string>> texts_;
  ListRows list_;
  Locator loc_;
  bool has_locator_ = false;
  std::function<void()> form_;
  std::vector<std::pair<int, std::function<void(Table&, int32_t)>>> extras_;

  Window* win_ = nullptr;
  std::vector<int32_t> rows_;
  int bar_ = 1;
  int32_t target_ = 0;
  int16_t saved_request_ = 0;
  std::string loc_text_;
  int pending_ = 0;  // a key read ahead while the locator was being typed
};

}  // namespace pay
