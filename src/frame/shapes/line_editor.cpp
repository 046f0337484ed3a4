#include "frame/shapes/line_editor.h"

#include <utility>

#include "platform/text.h"

namespace pay {

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

LineEditor::LineEditor(Picture picture, LineEditorOptions options) : picture_(std::move(picture)), options_(options) {
  insert_ = options_.insert_mode.value_or(picture_.kind() == Picture::Kind::Text);
  set(std::string_view{});
}

bool LineEditor::slotted() const {
  return picture_.kind() == Picture::Kind::Pattern || picture_.kind() == Picture::Kind::Date;
}

int LineEditor::first_slot() const { return next_slot(-1); }

int LineEditor::next_slot(int i) const {
  for (int j = i + 1; j < width(); ++j) {
    if (picture_.is_slot(j)) return j;
  }
  return width();
}

int LineEditor::prev_slot(int i) const {
  for (int j = i - 1; j >= 0; --j) {
    if (picture_.is_slot(j)) return j;
  }
  return -1;
}

int LineEditor::last_slot() const { return prev_slot(width()); }

int LineEditor::screen_column() const {
  if (width() == 0) return 0;
  return cursor_ < width() ? cursor_ : width() - 1;
}

void LineEditor::set(std::string_view stored) {
  text_ = picture_.show(stored);
  cursor_ = first_slot();
  fresh_ = true;
  replace_anywhere_ = false;
  skipped_ = false;
}

void LineEditor::set(double number) {
  text_ = picture_.format(number);
  cursor_ = first_slot();
  fresh_ = true;
  replace_anywhere_ = false;
  skipped_ = false;
}

bool LineEditor::value_ok() const { return value().has_value(); }

std::optional<std::string> LineEditor::value() const { return picture_.accept(text_); }

std::optional<double> LineEditor::number() const { return picture_.parse(text_); }

bool LineEditor::commit() {
  auto stored = value();
  if (!stored) return false;
  text_ = picture_.show(*stored);
  cursor_ = first_slot();
  fresh_ = true;
  skipped_ = false;
  return true;
}

void LineEditor::clear() {
  for (int i = 0; i < width(); ++i) {
    if (!slotted() || picture_.is_slot(i)) text_[i] = ' ';
  }
}

bool LineEditor::accepts_char(unsigned char c) const {
  switch (picture_.kind()) {
    case Picture::Kind::Text: return c >= 32 && c <= 254;
    case Picture::Kind::Number:
      // A minus is taken also where the picture has none, so that the
      // entry is refused as a whole instead of losing its sign.
      return is_digit(c) || c == '.' || c == ',' || c == ' ' || c == '-';
    case Picture::Kind::Pattern: return is_digit(c) || c == ' ';
    case Picture::Kind::Date: return is_digit(c) || c == ' ' || c == '/';
  }
  return false;
}

void LineEditor::remove_at(int i) {
  if (slotted()) {
    // Later digits move one slot to the left; the last slot becomes blank.
    int j = i;
    for (int k = next_slot(j); k < width(); j = k, k = next_slot(k)) text_[j] = text_[k];
    text_[j] = ' ';
  } else {
    text_.erase(static_cast<std::size_t>(i), 1);
    text_.push_back(' ');
  }
}

bool LineEditor::date_separator(bool just_skipped) {
  // Month starts at 0, day at 3, year at 6.
  if ((cursor_ == 3 || cursor_ == 6) && just_skipped) {
    // The digit typed before completed its part and the cursor has passed
    // the slash already: this is that slash.
    return true;
  }
  if (cursor_ == 0 || cursor_ == 3) {
    cursor_ += 3;
    return true;
  }
  if (cursor_ != 1 && cursor_ != 4) return false;
  // One digit typed in the month or day: it is the part's last digit.
  int group = cursor_ - 1;
  if (is_digit(static_cast<unsigned char>(text_[group])) && text_[group + 1] == ' ') {
    text_[group + 1] = text_[group];
    text_[group] = ' ';
  }
  cursor_ = group + 3;
  return true;
}

bool LineEditor::type(unsigned char c, bool just_skipped) {
  if (options_.uppercase) c = upper437(c);
  if (!accepts_char(c)) return false;
  bool separator = picture_.kind() == Picture::Kind::Date && c == '/';
  if (separator) return date_separator(just_skipped);
  if (fresh_ && replace_anywhere_) {
    clear();
    cursor_ = first_slot();
  } else if (fresh_ && options_.replace_on_first_key && cursor_ == first_slot()) {
    clear();
  }
  if (cursor_ >= width()) return false;
  if (insert_) {
    if (slotted()) {
      int last = last_slot();
      if (text_[last] != ' ') return false;
      // Move the digits from the cursor on one slot to the right.
      for (int j = last; j > cursor_;) {
        int p = prev_slot(j);
        text_[j] = text_[p];
        j = p;
      }
    } else {
      if (text_.back() != ' ') return false;
      text_.pop_back();
      text_.insert(text_.begin() + cursor_, ' ');
    }
  }
  text_[cursor_] = static_cast<char>(c);
  int next = next_slot(cursor_);
  skipped_ = next > cursor_ + 1 && next < width();
  cursor_ = next;
  return true;
}

bool LineEditor::handle(int key) {
  bool taken = false;
  bool just_skipped = skipped_;
  skipped_ = false;
  if (key >= 32 && key <= 254) {
    taken = type(static_cast<unsigned char>(key), just_skipped);
  } else if (key == kLeft) {
    if (cursor_ > first_slot()) {
      cursor_ = prev_slot(cursor_);
      taken = true;
    }
  } else if (key == kRight) {
    if (cursor_ < width()) {
      cursor_ = next_slot(cursor_);
      taken = true;
    }
  } else if (key == kHome) {
    cursor_ = first_slot();
    taken = true;
  } else if (key == kEnd) {
    // After the last character that is not blank.
    int end = first_slot();
    for (int i = 0; i < width(); ++i) {
      if (picture_.is_slot(i) && text_[i] != ' ') end = next_slot(i);
    }
    cursor_ = end;
    taken = true;
  } else if (key == kBackspace) {
    if (cursor_ > first_slot()) {
      int p = prev_slot(cursor_);
      if (slotted() && !insert_) {
        text_[p] = ' ';
      } else {
        remove_at(p);
      }
      cursor_ = p;
      taken = true;
    }
  } else if (key == kDel) {
    if (cursor_ < width()) {
      if (slotted() && !insert_) {
        text_[cursor_] = ' ';
      } else {
        remove_at(cursor_);
      }
      taken = true;
    }
  } else if (key == kIns) {
    insert_ = !insert_;
    taken = true;
  }
  if (taken) {
    fresh_ = false;
    replace_anywhere_ = false;
  }
  return taken;
}

}  // namespace pay
