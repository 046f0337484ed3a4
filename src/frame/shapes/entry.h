// Entry fields and the loop that takes input through them.
//
// A window's fields are declared as a table (row, column, picture, help topic,
// where the value lives, options, check), as the screens are written. The
// EntryLoop shows them and moves through them:
//
//   Enter, Tab, Down   accept the field (its picture must accept the text), run
//                      its check, go on (or where the check sends input). A
//                      text the picture refuses beeps, stays in the field to
//                      be corrected, and stores nothing; windows with a
//                      message line show why until the next key, and a
//                      character typed next replaces the refused text (a
//                      cursor key or Backspace keeps it, to be mended).
//                      A check that refuses says why the same way.
//   Esc                back to the previous field; on the first field the
//                      window is left
//   Up, Shift-Tab      back to the previous field
//   Ctrl-Enter         accept the field, move every field into its value, run
//                      the checks of this and all following fields in order,
//                      then complete the window (stops at the first failure)
//   Ctrl-Esc           leave the window at once
//   F1                 help of the field's topic, else the window's; F1 in
//                      the help window goes on to the window's topic, then
//                      to the keys of every screen
//
// Extra keys (F2 ...) armed by the window end the field's input too and go to
// the window's key handler.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/field.h"
#include "frame/shapes/line_editor.h"
#include "frame/shapes/picture.h"
#include "frame/shapes/ui.h"

namespace pay {

// Where a field's value lives: text (text, pattern and date pictures) or a
// number (number pictures).
struct Binding {
  std::function<std::string()> get_text;
  std::function<void(std::string_view)> set_text;
  std::function<double()> get_number;
  std::function<void(double)> set_number;
};

template <size_t N>
Binding bind(Text<N>& t) {
  return {[&t] { return t.str(); }, [&t](std::string_view v) { t = v; }, nullptr, nullptr};
}
template <int T, int D>
Binding bind(Decimal<T, D>& d) {
  return {nullptr, nullptr, [&d] { return d.value(); }, [&d](double v) { d = v; }};
}
template <typename I>
Binding bind(Int<I>& i) {
  return {nullptr, nullptr, [&i] { return double(i.value()); }, [&i](double v) { i = v; }};
}
Binding bind(std::string& s, size_t width);

// The outcome of a field's check.
struct Verdict {
  enum Kind { Next, Stay, Goto, Complete, Leave } kind = Next;
  int field = 0;      // Goto: the field to go to
  bool wait = false;  // Goto: input waits there even in a Ctrl-Enter run
  std::string why;    // Stay: what the message line says until the next key
  static Verdict next() { return {Next, 0, false}; }
  static Verdict stay() { return {Stay, 0, false}; }  // refused: the loop beeps
  // Refused, and why ("Enter Y or N"): the loop beeps and says it.
  static Verdict refuse(std::string why) { return {Stay, 0, false, std::move(why)}; }
  static Verdict go(int f) { return {Goto, f, false}; }
  static Verdict go_and_wait(int f) { return {Goto, f, true}; }
  static Verdict complete() { return {Complete, 0, false}; }
  static Verdict leave() { return {Leave, 0, false}; }
};

enum FieldOption : unsigned {
  kUpper = 1,      // letters become capitals as they are typed
  kInvisible = 2,  // drawn in the colour of its background (passwords)
  kShowOnly = 4,   // shown, never entered (the cursor passes over it)
  kLookOnly = 8,   // the cursor stops on it, but it is never typed into (a
                   // calculated figure): typing beeps and says so
};

// "Enter Y or N", "Enter W, B, S or M": what a one-letter field refused
// when it takes only these letters.
std::string one_of_text(std::string_view letters);

// What typing into a kLookOnly field says.
inline constexpr const char* kNotTyped = "Calculated - Not Typed In";

class EntryLoop;

struct Field {
  int row = 0, col = 0;  // within the window
  Picture pic = Picture::text(1);
  std::string help;
  Binding value;
  unsigned options = 0;
  std::function<Verdict(EntryLoop&)> check;  // none: always Next
};

class EntryLoop {
 public:
  enum class End { Completed, Escaped, CtrlEsc, Left };

  EntryLoop(Ui& ui, Window& win, std::vector<Field>& fields, std::string help_topic);

  // Extra keys that end a field's input; the handler decides what follows.
  void arm(int key, std::function<Verdict(EntryLoop&)> handler);
  // Runs before every wait for input (forms show their message here).
  void before_input(std::function<void()> f) { before_input_ = std::move(f); }
  // Runs after every key that ends a field's input.
  void after_key(std::function<void()> f) { after_key_ = std::move(f); }
  // Windows with a message line: shows why an entry was refused ("Not A
  // Valid Date" ...), and is called with an empty text when the next key
  // clears it.
  void on_refusal(std::function<void(std::string_view)> f) { on_refusal_ = std::move(f); }
  // What completing the window does (after the last field or Ctrl-Enter).
  void on_complete(std::function<Verdict(EntryLoop&)> f) { on_complete_ = std::move(f); }

  // Input starts at first_field; fields before `floor` are never entered (Esc
  // on the floor field leaves the window).
  End run(int first_field = 0, int floor = 0);

  // For checks and handlers.
  int key() const { return key_; }  // the key that ended the field's input
  bool in_ctrl_enter() const { return ctrl_enter_; }
  int current() const { return cur_; }
  Ui& ui() { return ui_; }
  Window& window() { return win_; }
  std::vector<Field>& fields() { return fields_; }
  void show(int field);  // redraws a field from its value
  void show_all();
  // Every field shown on screen into its value (what Ctrl-Enter does).
  void screen_to_values();

 private:
  int edit(int field);     // returns the key that ended the input
  bool accept(int field);  // editor text into the value; false when refused
  Verdict run_check(int field);
  int next_entry(int from) const;  // next enterable field after `from`, or size
  int prev_entry(int from) const;  // or -1
  int first_entry() const { return next_entry(-1); }

  Ui& ui_;
  Window& win_;
  std::vector<Field>& fields_;
  std::string help_;
  std::vector<std::pair<int, std::function<Verdict(EntryLoop&)>>> armed_;
  std::function<void()> before_input_, after_key_;
  std::function<void(std::string_view)> on_refusal_;
  void refused(const Verdict& v);  // beeps; the reason shows at the next input
  std::string refused_;            // why the last entry was refused, until the next key
  bool refusal_shown_ = false;
  std::function<Verdict(EntryLoop&)> on_complete_;
  std::optional<LineEditor> editor_;
  int editing_ = -1;
  int key_ = 0;
  int cur_ = 0;
  int floor_ = 0;
  bool ctrl_enter_ = false;
};

// Text shown for a field's value through its picture.
std::string field_text(const Field& f);

}  // namespace pay
