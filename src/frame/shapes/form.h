// The update form: one record of one file, shown field by field, added,
// changed or deleted as REQUEST asks (1, 2, 3). An instance gives its window,
// texts, fields with their checks and messages; the shape does the rest:
//
//   - MESSAGE in its field before every input (centred in 33 characters and
//     cut to the field's width, see message_field), and set to the form's
//     text for the request ("Tax Bracket will be Added" ...) after every key;
//   - an entry its picture refuses shows why in the message field until the
//     next key ("Not A Valid Date" ...);
//   - Esc on the first field and Ctrl-Esc leave without writing;
//   - a delete shows the record and waits: Enter or Ctrl-Enter deletes, Esc
//     or Ctrl-Esc leaves without deleting, any other key beeps;
//   - the save: a change holds the record, reads it again and compares it with
//     the copy taken when the form opened: when it differs, "CHANGED BY
//     ANOTHER STATION", the other station's version is shown and input goes to
//     the first field; when it is gone, the change becomes an add; a write
//     error stops the program with its text;
//   - on return REQUEST is 0 when the record was written.
//
// Field checks get the Form, for the duplicate-key check and lookups.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "frame/shapes/entry.h"

namespace pay {

struct FormLayout {
  int row, col, height, width;
  Frame frame = Frame::Single;
  std::string title;  // in the top border
  int title_col = 0;  // 0: centred
  std::string help;
  int msg_row = 2, msg_col = 2, msg_width = 33;  // the message field
  // "... will be Added", "... will be Changed", "... will be Deleted".
  std::string added, changed, deleted;

  // The three texts for a record kind: will_be("Tax Bracket") gives "Tax
  // Bracket will be Added" and so on. A text longer than the message field
  // takes the shorter wording that every form uses ("... to be Added",
  // "... will Change", "... to be Deleted"); set msg_width first.
  FormLayout& will_be(std::string_view kind) {
    const std::string k(kind);
    const size_t w = size_t(msg_width);
    added = fitting({k + " will be Added", k + " to be Added"}, w);
    changed = fitting({k + " will be Changed", k + " will Change"}, w);
    deleted = fitting({k + " will be Deleted", k + " to be Deleted"}, w);
    return *this;
  }
};

class Form {
 public:
  Form(Ui& ui, DataFile& file, FormLayout layout);

  void text(int row, int col, std::string text);
  // Returns the field's index.
  int field(Field f);

  // Single-record forms (the company record): the record being edited is the
  // file's current record, and the form sets the change request itself.
  void single_record() { single_ = true; }
  // Runs before the window opens; false leaves at once (REQUEST unchanged).
  void before_open(std::function<bool()> f) { before_open_ = std::move(f); }
  // Runs just before the record is written (after the compare).
  void before_write(std::function<void()> f) { before_write_ = std::move(f); }
  // Runs after a successful write, before returning; may stop the program.
  void after_write(std::function<void()> f) { after_write_ = std::move(f); }
  // A delete goes ahead only when this says yes; otherwise the form beeps and
  // shows the message it set, and nothing is deleted.
  void before_delete(std::function<bool()> f) { before_delete_ = std::move(f); }
  // Watches every write the form makes: `announce` hears it just before
  // (the request, the record's number, 0 for an add, and its bytes before
  // and after: null for an add's before and a delete's after); a non-empty
  // answer refuses the write, shown as the message. `settled` hears the
  // file's error of the write that followed.
  struct WriteWatch {
    std::function<std::string(int16_t request, int32_t recno, const uint8_t* before, const uint8_t* after)> announce;
    std::function<void(int error)> settled;
  };
  void watch_writes(WriteWatch w) { watch_ = std::move(w); }
  // When changing, input starts at this field (fields before it cannot change).
  void change_starts_at(int field) { change_start_ = field; }

  void run();

  // For checks.
  Ui& ui() { return ui_; }
  EntryLoop& loop() { return *loop_; }
  int16_t request() const { return request_; }
  int32_t editing() const { return recno_; }
  DataFile& file() { return file_; }
  // The duplicate-key check on the last key field (the one being checked).
  Verdict duplicate_check(const Key& key);
  // A field that must name a record of another file: read it by key; when it
  // is there, the field takes its spelling ("bonus" found as "BONUS" is
  // stored "BONUS"); when it is not, open the other file's table in select
  // mode and take what was chosen. `fill_key` copies the field into the other file's key,
  // `take` copies the other file's key back into the field.
  Verdict lookup(DataFile& other, const Key& key, const std::function<void()>& fill_key,
                 const std::function<void()>& table, const std::function<void()>& take);
  // Sends input to the first field with a message (and a beep).
  Verdict refuse(const std::string& message, int field = -1);
  void show_all();

 private:
  Verdict save();
  // The write watch's announcement; false: refused (the message is set).
  bool watched(int16_t req, const uint8_t* before, const uint8_t* after);
  std::string request_text() const;
  std::vector<uint8_t> bytes() const;
  void set_bytes(const std::vector<uint8_t>& b);

  Ui& ui_;
  DataFile& file_;
  FormLayout lay_;
  std::vector<std::pair<std::pair<int, int>, std::string>> texts_;
  std::vector<Field> fields_;
  bool single_ = false;
  std::function<bool()> before_open_;
  std::function<void()> before_write_, after_write_;
  std::function<bool()> before_delete_;
  WriteWatch watch_;
  int change_start_ = 0;
  int16_t request_ = 0;
  int32_t recno_ = 0;
  std::vector<uint8_t> saved_;
  Window* win_ = nullptr;
  EntryLoop* loop_ = nullptr;
};

}  // namespace pay
