#include "output/prompt.h"

#include <algorithm>

namespace pay {

const std::function<void()>* Prompt::armed(int key) const {
  for (const auto& a : armed_)
    if (a.first == key) return &a.second;
  return nullptr;
}

void Prompt::draw_entry(const LineEditor& e, bool editing) {
  const int width = lay_.picture.width();
  const int shown = std::min(lay_.shown, width);
  const int cur = e.screen_column();
  if (cur < view_) view_ = cur;
  if (cur >= view_ + shown) view_ = cur - shown + 1;
  view_ = std::clamp(view_, 0, width - shown);
  win_.put(lay_.row, lay_.col, e.text().substr(size_t(view_), size_t(shown)),
           editing ? colours::kEditing : colours::kField);
  if (editing) {
    win_.set_cursor(lay_.row, lay_.col + cur - view_);
    ui_.con.show_cursor(e.insert_mode());
  }
}

void Prompt::draw_pause(bool on) {
  win_.put(lay_.pause_row, lay_.pause_col, lay_.pause_text, on ? colours::kBar : win_.attr());
}

Prompt::End Prompt::run(std::string& value, const std::function<bool(std::string&)>& check) {
  LineEditor e(lay_.picture);
  e.set(value);
  bool on_pause = false;
  draw_pause(false);
  auto take = [&]() -> bool {
    if (!e.commit()) return false;
    value = e.value().value_or(value);
    bool ok = check(value);
    e.set(value);
    draw_entry(e, !ok);
    return ok;
  };
  for (;;) {
    if (on_pause) {
      draw_entry(e, false);
      draw_pause(true);
      ui_.con.hide_cursor();
      const int k = ui_.con.get_key();
      if (k == kEnter || k == kCtrlEnter) {
        draw_pause(false);
        return End::Done;
      }
      if (k == kCtrlEsc) return End::CtrlEsc;
      if (k == kEsc || k == kUp || k == kShiftTab) {
        draw_pause(false);
        on_pause = false;
        e.set(value);
        continue;
      }
      if (k == kF1) {
        if (ui_.show_help(lay_.help) == kCtrlEsc) return End::CtrlEsc;
        continue;
      }
      if (auto h = armed(k)) {
        (*h)();
        continue;
      }
      ui_.con.beep();
      continue;
    }
    draw_entry(e, true);
    const int k = ui_.con.get_key();
    if (k == kCtrlEsc) return End::CtrlEsc;
    if (k == kEsc) return End::Escaped;
    if (k == kF1) {
      if (ui_.show_help(lay_.help) == kCtrlEsc) return End::CtrlEsc;
      continue;
    }
    if (auto h = armed(k)) {
      (*h)();
      continue;
    }
    if (k == kEnter || k == kTab || k == kDown || k == kCtrlEnter) {
      if (!take()) {
        ui_.con.beep();
        continue;
      }
      if (k == kCtrlEnter) return End::Done;
      on_pause = true;
      continue;
    }
    if (k == kUp || k == kShiftTab) continue;  // nothing before the entry
    if (!e.handle(k)) ui_.con.beep();
  }
}

}  // namespace pay
