#include "frame/shapes/table.h"

#include <algorithm>

namespace pay {

Table::Table(Ui& ui, DataFile& file, Key key, TableLayout layout)
    : ui_(ui),
      file_(file),
      key_(key),
      lay_(std::move(layout)),
      list_(lay_.list_row, lay_.rows, lay_.bar_col, lay_.bar_width) {}

void Table::text(int row, int col, std::string text) { texts_.push_back({{row, col}, std::move(text)}); }

void Table::column(int col, Picture pic, Binding value) { list_.column(col, std::move(pic), std::move(value)); }

void Table::extra(int key, std::function<void(Table&, int32_t)> handler) {
  extras_.push_back({key, std::move(handler)});
}

void Table::show_damaged(int row, int32_t recno) { list_.damaged(*win_, row, recno); }

// Reads up to `count` records from the position, showing them from row 1 on.
void Table::read_ahead(int count) {
  rows_.clear();
  int guard = 0;
  while (int(rows_.size()) < count && guard++ < count + 64) {
    file_.next();
    if (file_.error() == kNotAvailable || file_.error() == kAlreadyHeld) continue;  // held: passed over
    if (damaged_read()) {
      rows_.push_back(file_.damaged_recno());
      show_damaged(int(rows_.size()), rows_.back());
      continue;
    }
    if (file_.error()) {
      // The end of the key order ends the page; any other error is said
      // (the page shows what was read before it), never taken for the end.
      if (file_.error() != kEndOfFile) program_stop(ui_, file_.error_text());
      break;
    }
    rows_.push_back(file_.pointer());
    list_.render(*win_, int(rows_.size()));
  }
}

void Table::fill_page() {
  const int n = lay_.rows;
  read_ahead(n);
  if (int(rows_.size()) < n && int64_t(rows_.size()) < file_.records(key_)) {
    // Too few follow: show the last n of the key order instead.
    file_.set_end(key_);
    file_.skip(-n);
    read_ahead(n);
  }
  int bar = bar_;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (target_ && rows_[i] == target_) bar = int(i) + 1;
  bar_ = bar;
  if (bar_ < 1 || bar_ > last_row()) bar_ = 1;
  file_.clear();
  for (int i = last_row() + 1; i <= n; ++i) list_.blank(*win_, i);
}

void Table::around(int32_t target) {
  target_ = target;
  file_.get(target);
  file_.set(key_, target);
  file_.skip(-1);
  fill_page();
}

// The form for the request set; when it wrote, the page is rebuilt around
// the record written.
void Table::call_form_around() {
  if (form_) form_();
  if (ui_.REQUEST == 0)
    around(file_.pointer());
  else
    file_.clear();
}

void Table::show_from(int32_t recno) {
  target_ = recno;
  file_.get(recno);
  file_.set(key_, recno);
  fill_page();
}

void Table::show_locator() {
  if (!has_locator_) return;
  std::string t = loc_text_;
  t.resize(size_t(loc_.length), ' ');
  win_->put(loc_.row, loc_.text_col, t, colours::kField);
  win_->set_cursor(loc_.row, loc_.text_col + int(loc_text_.size()));
  ui_.con.show_cursor();
}

void Table::edit_locator(int k) {
  if (k == kBackspace) {
    if (!loc_text_.empty()) loc_text_.pop_back();
  } else if (int(loc_text_.size()) < loc_.length) {
    loc_text_.push_back(char(k));
  }
}

void Table::search() {
  loc_.set_key(loc_text_);
  show_locator();
  if (loc_text_.empty()) return;
  file_.set(key_);
  if (file_.eof()) {
    file_.set_end(key_);
    file_.previous();
  } else {
    file_.next();
  }
  if (damaged_read()) {
    target_ = file_.damaged_recno();
  } else if (file_.error()) {
    return;
  } else {
    target_ = file_.pointer();
  }
  file_.skip(-1);
  fill_page();
}

int Table::read_bar_record() {
  if (bar_ < 1 || bar_ > last_row()) return kRecordNotFound;
  file_.get(rows_[size_t(bar_ - 1)]);
  if (file_.error() == 0) return 0;
  if (file_.error() == kDamagedRecord) {
    // Its row says so already; the page stays as it is.
    ui_.MESSAGE = file_.error_text();
    ui_.con.beep();
    return kDamagedRecord;
  }
  // Deleted (or held) by another station meanwhile: say so and show the page again.
  int e = file_.error();
  ui_.MESSAGE = file_.error_text();
  refill();
  return e;
}

void Table::refill() {
  // From the first shown record that is still there (rows may have gone).
  for (int32_t rn : rows_) {
    file_.get(rn);
    if (file_.error() == 0) {
      file_.set(key_, rn);
      fill_page();
      return;
    }
  }
  file_.set_start(key_);
  fill_page();
}

void Table::run() {
  saved_request_ = ui_.REQUEST;
  Window w(ui_.con, lay_.row, lay_.col, lay_.height, lay_.width, lay_.frame, colours::kWindow, true,
           lay_.title_col ? std::string_view() : std::string_view(lay_.title));
  win_ = &w;
  if (lay_.title_col) w.put(1, lay_.title_col, lay_.title, colours::kFrame);
  for (auto& [pos, t] : texts_) w.put(pos.first, pos.second, t, colours::kWindow);
  if (has_locator_) w.put(loc_.row, loc_.prompt_col, loc_.prompt, colours::kWindow);
  ui_.con.hide_cursor();
  bar_ = 1;
  const int n = lay_.rows;

  if (saved_request_ == kSelect) {
    file_.set(key_);
    file_.next();
    if (file_.error() == 0) {
      target_ = file_.pointer();
      file_.skip(-1);
    } else {
      target_ = 0;
      file_.set_end(key_);
      file_.skip(-n);
    }
    fill_page();
    if (target_) file_.get(target_);
  } else {
    file_.set_start(key_);
    fill_page();
  }

  for (;;) {
    const int64_t total = file_.records(key_);
    int lastrow = int(std::min<int64_t>(total, n));
    ui_.REQUEST = saved_request_;
    target_ = 0;
    if (total == 0) {
      file_.clear();
      ui_.REQUEST = kAdd;
      if (form_) form_();
      if (file_.records(key_) == 0) {
        ui_.REQUEST = saved_request_;
        break;
      }
      ui_.REQUEST = saved_request_;
      file_.set_start(key_);
      fill_page();
      bar_ = 1;
      lastrow = 1;
    }
    list_.paint_bar(*win_, bar_, last_row());
    if (has_locator_)
      show_locator();
    else
      ui_.con.hide_cursor();

    int k = pending_ ? pending_ : ui_.get_key();
    pending_ = 0;
    if (k == kCtrlEsc || k == kEsc) break;
    if (k == kF1) {
      if (ui_.show_help(lay_.help) == kCtrlEsc) break;
      continue;
    }
    if (has_locator_) {
      if (locator_key(k)) {
        edit_locator(k);
        // Typing ahead: take what is already waiting, search once.
        while (ui_.con.key_waiting()) {
          int k2 = ui_.get_key();
          if (!locator_key(k2)) {
            pending_ = k2;
            break;
          }
          edit_locator(k2);
        }
        search();
        continue;
      }
      loc_text_.clear();
      show_locator();
    }
    bool extra = false;
    for (auto& [ek, handler] : extras_)
      if (ek == k) {
        extra = true;
        handler(*this, rows_.empty() ? 0 : rows_[size_t(bar_ - 1)]);
        break;
      }
    if (extra) continue;

    switch (k) {
      case kDown:
        if (bar_ < n) {
          ++bar_;
          if (bar_ > last_row()) bar_ = 1;  // passed over the blank rows: nothing further
        } else {
          file_.next();
          if (file_.error() == 0 || damaged_read()) {
            list_.scroll_up(w);
            rows_.erase(rows_.begin());
            if (file_.error()) {
              rows_.push_back(file_.damaged_recno());
              show_damaged(n, rows_.back());
            } else {
              rows_.push_back(file_.pointer());
              list_.render(*win_, n);
            }
            file_.clear();
          } else if (file_.error() == kNotAvailable || file_.error() == kAlreadyHeld) {
            file_.skip(-1);  // held by another station: stay just after the last shown record
          }
        }
        break;
      case kUp:
        if (bar_ > 1) {
          --bar_;
          while (bar_ > 1 && bar_ > last_row()) --bar_;
        } else if (!rows_.empty()) {
          // From the first record shown itself: the page may have passed
          // over records held elsewhere, so counting rows back is not enough.
          file_.set_at(key_, rows_.front(), false);
          if (file_.error()) file_.skip(-last_row());
          file_.previous();
          if (file_.error() == 0 || damaged_read()) {
            list_.scroll_down(w);
            if (last_row() == n) rows_.pop_back();
            if (file_.error()) {
              rows_.insert(rows_.begin(), file_.damaged_recno());
              show_damaged(1, rows_.front());
            } else {
              rows_.insert(rows_.begin(), file_.pointer());
              list_.render(*win_, 1);
            }
            file_.clear();
          }
          // Back to just after the last record shown.
          file_.set_at(key_, rows_.back(), true);
        }
        break;
      case kLeft:
        if (bar_ > 1) --bar_;
        break;
      case kRight:
        if (bar_ < last_row()) ++bar_;
        break;
      case kHome: bar_ = 1; break;
      case kEnd: bar_ = std::max(1, last_row()); break;
      case kPgDn:
        // LASTROW counts the file now; the page may show fewer when another
        // station added records before it since it was filled.
        if (file_.eof())
          bar_ = std::max(1, std::min(lastrow, last_row()));
        else
          fill_page();
        break;
      case kPgUp:
        if (rows_.empty()) break;
        file_.set_at(key_, rows_.front(), false);
        if (file_.error()) {
          file_.skip(-last_row());
        }
        if (file_.bof()) {
          bar_ = 1;
          file_.set_at(key_, rows_.back(), true);
        } else {
          file_.skip(-n);
          fill_page();
        }
        break;
      case kCtrlPgUp:
        file_.set_start(key_);
        bar_ = 1;
        fill_page();
        break;
      case kCtrlPgDn:
        bar_ = std::max(1, std::min(lastrow, last_row()));
        if (!file_.eof()) {
          file_.set_end(key_);
          file_.skip(-n);
          fill_page();
        }
        break;
      case kIns:
        file_.clear();
        ui_.REQUEST = kAdd;
        call_form_around();
        break;
      case kEnter:
      case kCtrlEnter: {
        if (read_bar_record()) break;
        if (saved_request_ == kSelect && k == kEnter) {
          ui_.REQUEST = 0;
          win_ = nullptr;
          return;
        }
        ui_.REQUEST = kChange;
        call_form_around();
        break;
      }
      case kDel:
        if (read_bar_record()) break;
        ui_.REQUEST = kDelete;
        if (form_) form_();
        if (ui_.REQUEST == 0) {
          refill();
        } else {
          file_.clear();
        }
        break;
      default: break;
    }
  }
  ui_.REQUEST = saved_request_;
  win_ = nullptr;
}

}  // namespace pay
