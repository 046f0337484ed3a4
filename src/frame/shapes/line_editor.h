// The editing state of one entry field, without a screen.
//
// The editor holds the field's text (always exactly the picture's width),
// the cursor and the insert/overwrite mode; the form draws text() at the
// field's place and puts the screen cursor at screen_column().
//
// Cursor. cursor() runs from 0 to width(); width() means "after the last
// character" (reached by typing the last character or by End on a full
// field) and is drawn on the last column. In pattern and date fields the
// cursor rests only on the digit positions (or after the last one): typing,
// Left/Right, Backspace and Del skip the inserted characters.
//
// Modes. Text fields start in insert mode, number, pattern and date fields in
// overwrite mode; Ins toggles.
//   text, number  typing inserts or overwrites at the cursor; insert refuses a
//                 character when the last column is not blank. Backspace and
//                 Del remove a character and close the gap.
//   pattern, date overwrite: a digit replaces the one under the cursor, Del
//                 blanks it, Backspace blanks the one before. Insert: the
//                 digits after the cursor move one position (right when
//                 typing, left for Del/Backspace), the inserted characters
//                 stay where they are.
// Number fields are edited as free text (digits, point, commas, blank and
// minus; the picture decides on Enter whether it takes them); the text need
// not be aligned while it is typed. commit() turns it into the picture's right-aligned form. Date
// fields also take '/': after a single month or day digit it moves that digit
// right behind a blank (" 3") and goes to the next part; right after a digit
// that completed a part it is the slash the cursor has just passed and
// changes nothing; at the start of the month or day it skips that part. So
// "3/7/91" and "12/25/24" typed from the start give " 3/ 7/91" (commit()
// shows " 3/07/91") and "12/25/24", and "/15" changes only the day. A '/'
// never empties the field.
//
// Replace on first key (option, on by default): the first printable key typed
// while the cursor is at the field's start, before any other key has been
// handled since set(), empties the field first, as forms usually do. Any
// handled key, a cursor move included, ends that state.
//
// After a refused entry the form calls replace_next(): the next printable
// key empties the field first wherever the cursor is, so that a new entry
// never joins the refused text ("1,2" refused, then "-1", gives "-1"); any
// other key handled first (a cursor move, Backspace) keeps the text to be
// mended.
//
// Upper case (option): typed letters become capitals as they are typed,
// a-z and the code page 437 letters with a capital form (e.g. 0x81 -> 0x9A).
//
// handle() returns true when the key was taken by the field (an edit, a
// cursor move or Ins); false for keys the form handles (Enter, Esc, Tab,
// Up, Down, function keys ...) and for keys the field refuses (a letter in a
// number field, typing into a full field, Left at the start, Right or Del at
// the end): the form decides whether to beep or move on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/shapes/picture.h"
#include "platform/keys.h"

namespace pay {

struct LineEditorOptions {
  bool uppercase = false;
  bool replace_on_first_key = true;
  // Start in insert mode; unset means the picture's default (insert for
  // text, overwrite for number, pattern and date).
  std::optional<bool> insert_mode;
};

class LineEditor {
 public:
  explicit LineEditor(Picture picture, LineEditorOptions options = {});

  const Picture& picture() const { return picture_; }
  const LineEditorOptions& options() const { return options_; }

  // Handles one key code; see the header comment for what it returns.
  bool handle(int key);

  // The field's text, exactly picture().width() characters.
  const std::string& text() const { return text_; }
  int cursor() const { return cursor_; }
  // The cursor's column within the field, 0 .. width() - 1.
  int screen_column() const;
  bool insert_mode() const { return insert_; }
  void set_insert_mode(bool on) { insert_ = on; }
  // True once a key has been handled since construction or the last set().
  bool touched() const { return !fresh_; }
  // The next printable key replaces the whole text (see above).
  void replace_next() {
    fresh_ = true;
    replace_anywhere_ = true;
  }

  // Loads a stored value (shown through Picture::show()) or, for number
  // fields, a number. Puts the cursor at the field's start and re-arms the
  // replace-on-first-key state.
  void set(std::string_view stored);
  void set(double number);

  // Whether the picture accepts the current text.
  bool value_ok() const;
  // What the field stores (Picture::accept of the text), nothing if refused.
  std::optional<std::string> value() const;
  // The number of a number field, nothing if refused or not a number field.
  std::optional<double> number() const;

  // When the text is accepted, shows it in the picture's own form (a number
  // right-aligned and rounded, a date as " 3/07/91", a blank pattern with its
  // inserted characters), puts the cursor at the start and returns true.
  // Otherwise leaves everything as it is and returns false.
  bool commit();

 private:
  bool slotted() const;  // pattern or date: fixed digit positions
  int width() const { return picture_.width(); }
  int first_slot() const;
  int next_slot(int i) const;  // first slot after i, or width()
  int prev_slot(int i) const;  // last slot before i, or -1
  int last_slot() const;
  bool accepts_char(unsigned char c) const;
  void clear();
  bool type(unsigned char c, bool just_skipped);
  bool date_separator(bool just_skipped);
  void remove_at(int i);  // removes the character at i (closing the gap)

  Picture picture_;
  LineEditorOptions options_;
  std::string text_;
  int cursor_ = 0;
  bool insert_ = false;
  bool fresh_ = true;
  bool replace_anywhere_ = false;  // replace_next(): the cursor need not be at the start
  // The last key typed a digit that moved the cursor over inserted characters.
  bool skipped_ = false;
};

}  // namespace pay
