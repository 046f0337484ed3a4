// What every screen shares: the console, the help file, the request code and
// the message text that tables, forms and lookups pass between them, the
// program-stop window, and the colours of the screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/help.h"

namespace pay {

// REQUEST values.
enum Request : int16_t { kBrowse = 0, kDone = 0, kAdd = 1, kChange = 2, kDelete = 3, kSelect = 4 };

// Colours of the screens.
namespace colours {
inline constexpr uint8_t kWindow = attr(kWhite, kBlue);       // window face and prompts
inline constexpr uint8_t kFrame = attr(kBrightWhite, kBlue);  // borders and titles
inline constexpr uint8_t kField = attr(kYellow, kBlue);       // entry field, shown
inline constexpr uint8_t kEditing = attr(kBlack, kCyan);      // entry field being typed into
inline constexpr uint8_t kBar = attr(kBlack, kCyan);          // selector bar, menu highlight
inline constexpr uint8_t kMessage = attr(kBrightRed, kBlue);  // the message field
inline constexpr uint8_t kNotice = attr(kBrightWhite, kRed);  // a notice over the key legend
inline constexpr uint8_t kMenu = attr(kWhite, kBlack);
inline constexpr uint8_t kMenuTitle = attr(kBrightWhite, kBlack);
}  // namespace colours

// Thrown when the operator ends the program from the program-stop window;
// caught only by main(), so every window and file is unwound on the way out.
struct ProgramEnd {};

class Ui {
 public:
  explicit Ui(Console& con) : con(con) {}
  virtual ~Ui() = default;

  Console& con;
  HelpFile help;
  int16_t REQUEST = 0;
  std::string MESSAGE;  // at most 33 characters are shown
  // Why the records of a file may not be written here, by the file's prefix
  // ("MST"); "" when they may. Every update form asks before it writes and
  // shows the answer as its message. Unset: every file may be written.
  std::function<std::string(std::string_view prefix)> write_refused;

  // F1: the help of the topic; F1 again in the help window goes on to the
  // window's topic (when it is another) and then to the keys of every
  // screen. Returns the key that closed the help window.
  int show_help(std::string_view topic, std::string_view window_topic = {});

  // A few words in a one-line window on the bottom rows (over the key
  // legend), left there until the next key a screen reads through get_key():
  // the words wait for no key of their own, so every key goes where it went
  // before.
  void notice(std::string_view words);
  const std::string& notice_text() const { return notice_text_; }
  // The next key; a notice on the screen goes when it comes.
  int get_key();

 private:
  std::unique_ptr<Window> notice_;
  std::string notice_text_;
};

// What ui.write_refused says of the file with this prefix ("" when unset).
inline std::string write_refusal(const Ui& ui, std::string_view prefix) {
  return ui.write_refused ? ui.write_refused(prefix) : std::string();
}

// "Program Stop  " followed by the message, and "Press Esc to quit program,
// Enter to continue". Esc ends the program (throws ProgramEnd); Enter returns.
void program_stop(Ui& ui, std::string_view message);

// `text` centred in `width` columns (cut when longer).
std::string centred(std::string_view text, size_t width);

// MESSAGE as a message field of `width` columns shows it: centred in
// MESSAGE's own 33 characters and taken to the field's width (fields are 30
// to 33 wide), so every form places a text alike. A text that fits the field
// is never cut: when the centring would push its end out of the field, it
// moves left just enough.
inline constexpr size_t kMessageLength = 33;
std::string message_field(std::string_view message, size_t width);
// Whether a message field of `width` columns shows the whole text.
inline bool message_fits(std::string_view message, size_t width) { return message.size() <= width; }
// The first of the wordings that fits a field of `width` columns (the last
// one when none does): a text and its shorter forms, longest first.
std::string fitting(const std::vector<std::string>& wordings, size_t width);

// The bottom line of a form, in its bottom border: the key that saves, Esc
// and F1, in the longest wording that fits `width` columns of border.
std::string keys_line(size_t width);
// The same for a form that only deletes (Enter deletes).
std::string delete_keys_line(size_t width);

}  // namespace pay
