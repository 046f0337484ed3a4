#include "frame/shapes/range_table.h"

#include <algorithm>

namespace pay {

RangeTable::RangeTable(Ui& ui, DataFile& file, Key key, RangeLayout layout, RangeOf range)
    : ui_(ui),
      file_(file),
      key_(key),
      lay_(std::move(layout)),
      range_(std::move(range)),
      view_(lay_.list_row, lay_.rows, lay_.bar_col, lay_.bar_width) {}

void RangeTable::text(int row, int col, std::string text) { texts_.push_back({{row, col}, std::move(text)}); }

void RangeTable::column(int col, Picture pic, Binding value) { view_.column(col, std::move(pic), std::move(value)); }

void RangeTable::load() {
  list_.clear();
  file_.clear();
  range_.set_range();
  file_.set(key_);
  for (;;) {
    file_.next();
    if (file_.error() == kNotAvailable || file_.error() == kAlreadyHeld) continue;
    if (file_.error() == kDamagedRecord) {
      // Its fields cannot be read: it stays where the key order met it,
      // marked, and the list goes on past it. (One met just after the
      // range's last record may be the next range's: a marked row more is
      // better than a damaged record of this one hidden.)
      list_.push_back({list_.empty() ? std::string() : list_.back().sort, file_.damaged_recno()});
      continue;
    }
    if (file_.error()) {
      // The end of the key order ends the list; any other error is said,
      // never taken for the end (an employee would seem to have no records).
      if (file_.error() != kEndOfFile) program_stop(ui_, file_.error_text());
      break;
    }
    if (!range_.in_range()) break;
    list_.push_back({range_.sort_key(), file_.pointer()});
  }
  file_.clear();
}

void RangeTable::resort(int32_t remember) {
  std::stable_sort(list_.begin(), list_.end(), [](const Entry& a, const Entry& b) { return a.sort < b.sort; });
  top_ = int(list_.size());  // nothing to find: the last page
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].recno == remember) top_ = int(i) + 1;
}

void RangeTable::written(int32_t recno, bool keep) {
  if (reload_) {
    load();
  } else if (keep && range_.in_range()) {
    list_.push_back({range_.sort_key(), recno});
  }
  resort(recno);
  show_page(recno);
}

int RangeTable::shown() const { return std::max(0, std::min(n(), int(list_.size()) - top_ + 1)); }

void RangeTable::show_page(int32_t target) {
  const int size = int(list_.size());
  top_ = std::max(1, std::min(top_, size - n() + 1));
  for (int row = 1; row <= n(); ++row) {
    int idx = top_ + row - 1;
    if (idx > size) break;
    file_.get(list_[size_t(idx - 1)].recno);
    if (file_.error() == 0)
      view_.render(*win_, row);
    else if (file_.error() == kDamagedRecord)
      view_.damaged(*win_, row, list_[size_t(idx - 1)].recno);
    else
      view_.blank(*win_, row);
    if (target && list_[size_t(idx - 1)].recno == target) bar_ = row;
  }
  bar_ = std::max(1, std::min(bar_, shown()));
  file_.clear();
  for (int row = shown() + 1; row <= n(); ++row) view_.blank(*win_, row);
  view_.paint_bar(*win_, bar_, shown());
}

void RangeTable::run() {
  const int16_t saved = ui_.REQUEST;
  Window w(ui_.con, lay_.row, lay_.col, lay_.height, lay_.width, lay_.frame, colours::kWindow, true,
           lay_.title_col ? std::string_view() : std::string_view(lay_.title));
  win_ = &w;
  if (lay_.title_col) w.put(1, lay_.title_col, lay_.title, colours::kFrame);
  ui_.con.hide_cursor();
  top_ = bar_ = 1;
  load();
  show_page(0);
  for (;;) {
    for (auto& [pos, t] : texts_) w.put(pos.first, pos.second, t, colours::kWindow);
    ui_.REQUEST = saved;
    if (list_.empty()) {
      file_.clear();
      range_.set_range();
      ui_.REQUEST = kAdd;
      if (form_) form_();
      bool added = ui_.REQUEST == 0 && range_.in_range();
      ui_.REQUEST = saved;
      if (!added) break;
      written(file_.pointer(), true);
      continue;
    }
    int k = ui_.get_key();
    ui_.MESSAGE.clear();
    if (k == kEsc || k == kCtrlEsc) break;
    if (k == kF1) {
      if (ui_.show_help(lay_.help) == kCtrlEsc) break;
      continue;
    }
    const int size = int(list_.size());
    bool extra = false;
    for (auto& [ek, handler] : extras_)
      if (ek == k) {
        extra = true;
        const size_t idx = size_t(top_ + bar_ - 2);
        handler(idx < list_.size() ? list_[idx].recno : 0);
        ui_.REQUEST = saved;
        break;
      }
    if (extra) {
      show_page(0);
      continue;
    }
    switch (k) {
      case kDown:
        if (bar_ < shown())
          ++bar_;
        else if (bar_ == n() && top_ <= size - n())
          ++top_;
        break;
      case kUp:
        if (bar_ > 1)
          --bar_;
        else if (top_ > 1)
          --top_;
        break;
      case kLeft:
        if (bar_ > 1) --bar_;
        break;
      case kRight:
        if (bar_ < shown()) ++bar_;
        break;
      case kHome: bar_ = 1; break;
      case kEnd: bar_ = shown(); break;
      case kPgDn:
        if (top_ >= size - n() + 1)
          bar_ = n();
        else
          top_ += n();
        break;
      case kPgUp:
        if (top_ == 1)
          bar_ = 1;
        else
          top_ -= n();
        break;
      case kCtrlPgUp: top_ = bar_ = 1; break;
      case kCtrlPgDn:
        top_ = size - n() + 1;
        bar_ = n();
        break;
      case kIns:
        file_.clear();
        range_.set_range();
        ui_.REQUEST = kAdd;
        if (form_) form_();
        if (ui_.REQUEST == 0 && range_.in_range()) {
          written(file_.pointer(), true);
          continue;
        }
        break;
      case kEnter:
      case kCtrlEnter:
      case kDel: {
        size_t idx = size_t(top_ + bar_ - 2);
        if (idx >= list_.size()) break;
        int32_t rn = list_[idx].recno;
        file_.get(rn);
        if (file_.error() == kDamagedRecord) {
          ui_.MESSAGE = file_.error_text();  // nothing to show or change: salvage first
          ui_.con.beep();
          break;
        }
        if (file_.error()) {
          // Gone or held elsewhere: say so and load the list again.
          ui_.MESSAGE = file_.error_text();
          load();
          resort(0);
          break;
        }
        if (k == kEnter && saved == kSelect) {
          ui_.REQUEST = 0;
          win_ = nullptr;
          return;
        }
        ui_.REQUEST = k == kDel ? kDelete : kChange;
        if (form_) form_();
        if (ui_.REQUEST == 0) {
          list_.erase(list_.begin() + long(idx));
          if (k != kDel || reload_) {
            written(k == kDel ? 0 : file_.pointer(), k != kDel);
            continue;
          }
        }
        break;
      }
      default: break;
    }
    show_page(0);
  }
  ui_.REQUEST = saved;
  win_ = nullptr;
}

}  // namespace pay
