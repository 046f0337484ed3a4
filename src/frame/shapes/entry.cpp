#include "frame/shapes/entry.h"

#include <algorithm>

namespace pay {

Binding bind(std::string& s, size_t width) {
  return {[&s, width] {
            std::string v = s;
            v.resize(width, ' ');
            return v;
          },
          [&s, width](std::string_view v) { s = std::string(v.substr(0, std::min(v.size(), width))); }, nullptr,
          nullptr};
}

std::string one_of_text(std::string_view letters) {
  std::string t = "Enter ";
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) t += i + 1 == letters.size() ? " or " : ", ";
    t += letters[i];
  }
  return t;
}

std::string field_text(const Field& f) {
  if (f.value.get_number) return f.pic.format(f.value.get_number());
  if (f.value.get_text) return f.pic.show(f.value.get_text());
  return std::string(size_t(f.pic.width()), ' ');
}

EntryLoop::EntryLoop(Ui& ui, Window& win, std::vector<Field>& fields, std::string help_topic)
    : ui_(ui), win_(win), fields_(fields), help_(std::move(help_topic)) {}

void EntryLoop::arm(int key, std::function<Verdict(EntryLoop&)> handler) {
  armed_.push_back({key, std::move(handler)});
}

void EntryLoop::show(int i) {
  const Field& f = fields_[size_t(i)];
  uint8_t a = colours::kField;
  if (f.options & kInvisible) a = attr(attr_bg(win_.attr()), attr_bg(win_.attr()));
  win_.put(f.row, f.col, field_text(f), a);
}

void EntryLoop::show_all() {
  for (size_t i = 0; i < fields_.size(); ++i) show(int(i));
}

void EntryLoop::screen_to_values() {
  if (editing_ >= 0) accept(editing_);
}

int EntryLoop::next_entry(int from) const {
  int i = from + 1;
  while (i < int(fields_.size()) && (fields_[size_t(i)].options & kShowOnly)) ++i;
  return i;
}

int EntryLoop::prev_entry(int from) const {
  int i = from - 1;
  while (i >= floor_ && (fields_[size_t(i)].options & kShowOnly)) --i;
  return i < floor_ ? -1 : i;
}

int EntryLoop::edit(int i) {
  Field& f = fields_[size_t(i)];
  if (editing_ != i || !editor_) {
    LineEditorOptions o;
    o.uppercase = (f.options & kUpper) != 0;
    editor_.emplace(f.pic, o);
    if (f.value.get_number)
      editor_->set(f.value.get_number());
    else if (f.value.get_text)
      editor_->set(f.value.get_text());
    editing_ = i;
  }  // else: a refused entry, kept to be corrected
  if (!refused_.empty() && on_refusal_) {
    on_refusal_(refused_);
    refusal_shown_ = true;
  }
  refused_.clear();
  const uint8_t face = (f.options & kInvisible) ? attr(attr_bg(win_.attr()), attr_bg(win_.attr())) : colours::kEditing;
  for (;;) {
    win_.put(f.row, f.col, editor_->text(), face);
    win_.set_cursor(f.row, f.col + editor_->screen_column());
    ui_.con.show_cursor(editor_->insert_mode());
    int k = ui_.get_key();
    if (refusal_shown_) {
      refusal_shown_ = false;
      on_refusal_("");
    }
    if (k == kF1) {
      int closed = ui_.show_help(f.help, help_);
      if (closed == kCtrlEsc) return kCtrlEsc;
      continue;
    }
    bool ends = k == kEnter || k == kTab || k == kDown || k == kEsc || k == kUp || k == kShiftTab || k == kCtrlEnter ||
                k == kCtrlEsc;
    for (auto& a : armed_) ends = ends || a.first == k;
    if (ends) return k;
    if (f.options & kLookOnly) {
      ui_.con.beep();
      if (on_refusal_) {
        on_refusal_(kNotTyped);
        refusal_shown_ = true;
      }
      continue;
    }
    if (!editor_->handle(k)) ui_.con.beep();
  }
}

bool EntryLoop::accept(int i) {
  Field& f = fields_[size_t(i)];
  if (editing_ != i || !editor_) return true;
  bool ok = true;
  if (f.value.set_number) {
    auto v = editor_->number();
    if (v)
      f.value.set_number(*v);
    else
      ok = false;
  } else if (f.value.set_text) {
    auto v = editor_->value();
    if (v)
      f.value.set_text(*v);
    else
      ok = false;
  }
  if (ok) {
    editing_ = -1;
    editor_.reset();
    show(i);
  } else {
    refused_ = std::string(refusal_text(f.pic.refusal(editor_->text())));
    editor_->replace_next();  // a character typed next starts the entry again
  }
  return ok;
}

void EntryLoop::refused(const Verdict& v) {
  ui_.con.beep();
  if (!v.why.empty()) refused_ = v.why;
}

Verdict EntryLoop::run_check(int i) {
  const Field& f = fields_[size_t(i)];
  if (!f.check) return Verdict::next();
  int saved = cur_;
  cur_ = i;
  Verdict v = f.check(*this);
  if (v.kind == Verdict::Next) cur_ = saved;
  return v;
}

EntryLoop::End EntryLoop::run(int first_field, int floor) {
  show_all();
  floor_ = floor;
  cur_ = first_field;
  if (cur_ < int(fields_.size()) && (fields_[size_t(cur_)].options & kShowOnly)) cur_ = next_entry(cur_);
  auto complete = [&]() -> std::optional<End> {
    Verdict v = on_complete_ ? on_complete_(*this) : Verdict::complete();
    switch (v.kind) {
      case Verdict::Next:
      case Verdict::Complete: return End::Completed;
      case Verdict::Leave: return End::Left;
      case Verdict::Goto: cur_ = std::max(v.field, floor_); return std::nullopt;
      case Verdict::Stay:
        refused(v);
        cur_ = std::max(0, prev_entry(int(fields_.size())));
        return std::nullopt;
    }
    return std::nullopt;
  };
  for (;;) {
    if (cur_ >= int(fields_.size()) || fields_.empty()) {
      if (auto e = complete()) return *e;
      if (fields_.empty()) return End::Completed;
      continue;
    }
    if (fields_[size_t(cur_)].options & kShowOnly) {  // sent here by a check: the next entry field
      cur_ = next_entry(cur_);
      continue;
    }
    if (before_input_) before_input_();
    key_ = edit(cur_);
    if (after_key_) after_key_();
    if (key_ == kCtrlEsc) {
      editing_ = -1;
      editor_.reset();
      show(cur_);
      return End::CtrlEsc;
    }
    bool handled = false;
    for (auto& a : armed_) {
      if (a.first != key_) continue;
      handled = true;
      editing_ = -1;
      editor_.reset();
      show(cur_);
      Verdict v = a.second(*this);
      if (v.kind == Verdict::Leave) return End::Left;
      if (v.kind == Verdict::Complete) {
        if (auto e = complete()) return *e;
      }
      if (v.kind == Verdict::Goto) cur_ = std::max(v.field, floor_);
      if (v.kind == Verdict::Stay) refused(v);
      break;
    }
    if (handled) continue;
    if (key_ == kEsc || key_ == kUp || key_ == kShiftTab) {
      editing_ = -1;
      editor_.reset();
      show(cur_);
      int p = prev_entry(cur_);
      if (p < 0) {
        if (key_ == kEsc) return End::Escaped;
        continue;
      }
      cur_ = p;
      continue;
    }
    if (!accept(cur_)) {
      ui_.con.beep();
      continue;
    }
    if (key_ != kCtrlEnter) {
      Verdict v = run_check(cur_);
      switch (v.kind) {
        case Verdict::Next: cur_ = next_entry(cur_); break;
        case Verdict::Stay: refused(v); break;
        case Verdict::Goto: cur_ = std::max(v.field, floor_); break;
        case Verdict::Leave: return End::Left;
        case Verdict::Complete:
          if (auto e = complete()) return *e;
          break;
      }
      continue;
    }
    // Ctrl-Enter: every following check in order, then complete.
    ctrl_enter_ = true;
    screen_to_values();
    int i = cur_;
    std::optional<End> ended;
    for (;;) {
      if (i >= int(fields_.size())) {
        ended = complete();
        break;
      }
      Verdict v = run_check(i);
      if (v.kind == Verdict::Next) {
        i = next_entry(i);
        continue;
      }
      if (v.kind == Verdict::Goto && v.field > i && !v.wait) {
        i = v.field;
        continue;
      }
      if (v.kind == Verdict::Stay) {
        refused(v);
        cur_ = i;
      } else if (v.kind == Verdict::Goto) {
        cur_ = std::max(v.field, floor_);
      } else if (v.kind == Verdict::Leave) {
        ended = End::Left;
      } else {
        ended = complete();
      }
      break;
    }
    ctrl_enter_ = false;
    if (ended) return *ended;
  }
}

}  // namespace pay
