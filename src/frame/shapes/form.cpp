#include "frame/shapes/form.h"

#include <cstring>

namespace pay {

Form::Form(Ui& ui, DataFile& file, FormLayout layout) : ui_(ui), file_(file), lay_(std::move(layout)) {}

void Form::text(int row, int col, std::string text) { texts_.push_back({{row, col}, std::move(text)}); }

int Form::field(Field f) {
  fields_.push_back(std::move(f));
  return int(fields_.size()) - 1;
}

std::string Form::request_text() const {
  switch (request_) {
    case kAdd: return lay_.added;
    case kChange: return lay_.changed;
    case kDelete: return lay_.deleted;
    default: return {};
  }
}

std::vector<uint8_t> Form::bytes() const {
  return std::vector<uint8_t>(file_.buffer(), file_.buffer() + file_.record_length());
}

void Form::set_bytes(const std::vector<uint8_t>& b) { std::memcpy(file_.buffer(), b.data(), b.size()); }

void Form::show_all() {
  if (loop_) loop_->show_all();
}

Verdict Form::refuse(const std::string& message, int field) {
  ui_.MESSAGE = message;
  ui_.con.beep();
  return Verdict::go(field < 0 ? loop_->current() : field);
}

Verdict Form::duplicate_check(const Key& key) {
  std::vector<uint8_t> edited = bytes();
  file_.get(key);
  // A record held by another station cannot be read: most often it is the
  // one being edited. Should it be another, the write meets error 40.
  bool clash = file_.error() == 0 && file_.pointer() != recno_;
  set_bytes(edited);  // the buffer holds the record being edited again
  if (!clash) return Verdict::next();
  ui_.MESSAGE = "CREATES DUPLICATE KEY";
  return Verdict::stay();
}

Verdict Form::lookup(DataFile& other, const Key& key, const std::function<void()>& fill_key,
                     const std::function<void()>& table, const std::function<void()>& take) {
  int16_t saved = ui_.REQUEST;
  fill_key();
  other.get(key);
  Verdict v = Verdict::next();
  if (!other.error()) {
    // Found (keys compare without regard to case): the field takes the
    // record's own spelling, so "bonus" and "BONUS" never stand apart.
    take();
    loop_->show(loop_->current());
  } else {
    ui_.REQUEST = kSelect;
    table();
    take();
    loop_->show(loop_->current());
    // Nothing chosen: input returns to the field, but a Ctrl-Enter run goes on.
    if (ui_.REQUEST != 0 && !loop_->in_ctrl_enter()) v = Verdict::go(loop_->current());
  }
  ui_.REQUEST = saved;
  return v;
}

bool Form::watched(int16_t req, const uint8_t* before, const uint8_t* after) {
  if (!watch_.announce) return true;
  const std::string refused = watch_.announce(req, req == kAdd ? 0 : recno_, before, after);
  if (refused.empty()) return true;
  ui_.MESSAGE = refused;
  ui_.con.beep();
  return false;
}

Verdict Form::save() {
  if (ui_.write_refused) {
    const std::string why = ui_.write_refused(file_.def().prefix);
    if (!why.empty()) {
      ui_.MESSAGE = why;
      ui_.con.beep();
      return Verdict::go(0);
    }
  }
  std::vector<uint8_t> edited = bytes();
  int16_t req = request_;
  if (req == kChange) {
    file_.hold();
    file_.get(recno_);
    if (file_.error() == kRecordNotFound) {
      req = kAdd;       // deleted meanwhile (or never written): add it
      file_.release();  // the hold asked for was never taken: the next read must not take it
      set_bytes(edited);
    } else if (file_.error()) {
      ui_.MESSAGE = file_.error_text();
      file_.release();
      set_bytes(edited);
      ui_.con.beep();
      return Verdict::go(0);
    } else if (bytes() != saved_) {
      ui_.MESSAGE = "CHANGED BY ANOTHER STATION";
      ui_.con.beep();
      file_.release();
      saved_ = bytes();
      show_all();
      return Verdict::go(0);
    } else {
      set_bytes(edited);
    }
  }
  if (req == kDelete) {
    file_.get(recno_);
    if (file_.error() == kRecordNotFound) {  // another station deleted it already
      ui_.REQUEST = 0;
      return Verdict::complete();
    }
    if (file_.error() == kNotAvailable || file_.error() == kAlreadyHeld) {
      ui_.MESSAGE = file_.error_text();  // held by another station: try again later
      ui_.con.beep();
      return Verdict::go(0);
    }
    // Announced before anything goes, what before_delete deletes with it too.
    const std::vector<uint8_t> gone = bytes();
    if (file_.error() == 0 && !watched(req, gone.data(), nullptr)) return Verdict::go(0);
    if (file_.error() == 0 && before_delete_ && !before_delete_()) {
      if (watch_.settled) watch_.settled(kNotAvailable);  // not deleted
      ui_.con.beep();
      return Verdict::go(0);  // the confirmation waits again, showing why
    }
    if (file_.error() == 0) {
      file_.del();
      if (watch_.settled) watch_.settled(file_.error());
    }
  } else {
    if (before_write_) before_write_();
    const std::vector<uint8_t> after = bytes();
    if (!watched(req, req == kAdd ? nullptr : saved_.data(), after.data())) {
      if (req == kChange) file_.release();
      return Verdict::go(0);
    }
    if (req == kAdd)
      file_.add();
    else
      file_.put();
    if (watch_.settled) watch_.settled(file_.error());
  }
  if (file_.error() == kDuplicateKey) {
    // Another station wrote the key since the check: say so, as the check does.
    if (req == kChange) file_.release();
    ui_.MESSAGE = "CREATES DUPLICATE KEY";
    ui_.con.beep();
    return Verdict::go(0);
  }
  if (file_.error()) {
    const std::string text = file_.error_text();  // release() clears it
    if (req == kChange) file_.release();
    program_stop(ui_, text);
    return Verdict::leave();
  }
  if (req == kAdd) recno_ = file_.pointer();
  if (after_write_) after_write_();
  ui_.REQUEST = 0;
  return Verdict::complete();
}

void Form::run() {
  if (single_) ui_.REQUEST = kChange;
  request_ = ui_.REQUEST;
  if (request_ != kAdd && request_ != kChange && request_ != kDelete) return;
  if (before_open_ && !before_open_()) return;
  Window w(ui_.con, lay_.row, lay_.col, lay_.height, lay_.width, lay_.frame, colours::kWindow, true,
           lay_.title_col ? std::string_view() : std::string_view(lay_.title));
  if (lay_.title_col) w.put(1, lay_.title_col, lay_.title, colours::kFrame);
  // The bottom border names the keys: how to save (or delete), Esc and F1.
  if (lay_.frame != Frame::None)
    w.put_centred(lay_.height, (request_ == kDelete ? delete_keys_line : keys_line)(size_t(lay_.width - 2)),
                  colours::kFrame);
  for (auto& [pos, t] : texts_) w.put(pos.first, pos.second, t, colours::kWindow);
  recno_ = request_ == kAdd ? 0 : file_.pointer();
  saved_ = bytes();
  ui_.MESSAGE = request_text();
  EntryLoop loop(ui_, w, fields_, lay_.help);
  win_ = &w;
  loop_ = &loop;
  auto show_message = [&] {
    w.put(lay_.msg_row, lay_.msg_col, message_field(ui_.MESSAGE, size_t(lay_.msg_width)), colours::kMessage);
  };
  loop.before_input(show_message);
  loop.on_refusal([&](std::string_view why) {
    if (why.empty()) {
      show_message();
    } else {
      w.put(lay_.msg_row, lay_.msg_col, message_field(why, size_t(lay_.msg_width)), colours::kMessage);
    }
  });
  loop.after_key([&] { ui_.MESSAGE = request_text(); });
  loop.on_complete([&](EntryLoop&) { return save(); });

  if (request_ == kDelete) {
    loop.show_all();
    ui_.con.hide_cursor();
    for (;;) {
      show_message();
      int k = ui_.get_key();
      if (k == kEnter || k == kCtrlEnter) {
        if (save().kind != Verdict::Goto) break;
      } else if (k == kEsc || k == kCtrlEsc) {
        break;
      } else if (k == kF1) {
        ui_.show_help(lay_.help);
      } else {
        ui_.con.beep();
      }
    }
  } else {
    const int start = request_ == kChange ? change_start_ : 0;
    loop.run(start, start);
  }
  ui_.con.hide_cursor();
  loop_ = nullptr;
  win_ = nullptr;
}

}  // namespace pay
