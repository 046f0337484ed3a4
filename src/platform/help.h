// Context help: the help file and the window that shows one of its topics.
//
// The help file (PAY.HLP) is plain text:
//
//   - UTF-8 (ASCII is fine), line ends LF or CR LF. Characters that code
//     page 437 lacks are shown as '?'. Tabs stop every 8 columns.
//   - A line starting with '#' is a comment, anywhere in the file; the file
//     may start with a block of them that says what it is and how it is
//     written.
//   - A line "@TOPIC NAME [NAME ...]" starts a topic. A name is 1 to 8
//     characters without blanks, compared without regard to case; several
//     names share one text.
//   - The lines up to the next @TOPIC line (or the end of the file) are the
//     topic's text, shown as written. A line holds up to 70 characters;
//     longer ones are cut at 70 when shown. Blank lines at the start and end
//     of a topic are dropped.
//   - A text line that starts with '#' or '@' is written with that character
//     doubled: "##1 first" shows "#1 first".
//
// Example:
//
//   # PAY.HLP - help texts of the payroll program
//   @TOPIC MAINM
//   The main menu. Choose an entry with the arrow keys and press Enter.
//   Ctrl-X works as Ctrl-Esc and Ctrl-J as Ctrl-Enter in every terminal.
//   @TOPIC MEMPSWRD MEMDT
//   Type the password and the payroll date.
//
// Lines that break these rules (an unknown @ line, a name longer than 8
// characters, a second topic of the same name, a line longer than 70
// characters, text before the first topic) are reported by problems(); the
// rest of the file is still used. A missing file or topic is an answer, not
// an error: found() is false, find() returns nullptr, and the help window
// says so.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/env.h"

namespace pay {

inline constexpr std::size_t kHelpTopicNameMax = 8;
inline constexpr std::size_t kHelpLineMax = 70;

class HelpFile {
 public:
  // No file: found() is false.
  HelpFile() = default;

  // Reads the help file at `path` through `env`. The file's name (without
  // directories) is what the help window names when the file is missing.
  static HelpFile load(const std::string& path, Env& env = *posix_env());
  // Parses help file text; `name` is the file name to show.
  static HelpFile parse(std::string_view text, std::string name = "PAY.HLP");

  bool found() const { return found_; }
  const std::string& name() const { return name_; }
  // Why the file could not be read (empty when found).
  const std::string& error() const { return error_; }

  // The text of a topic (code page 437 lines), or nullptr when the file has
  // no such topic. Case does not matter.
  const std::vector<std::string>* find(std::string_view topic) const;
  // All topic names, upper case, in order.
  std::vector<std::string> topics() const;
  // "line N: ..." for each line that breaks the format.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  bool found_ = false;
  std::string name_ = "PAY.HLP";
  std::string error_;
  std::map<std::string, std::size_t> index_;  // upper-case name -> texts_
  std::vector<std::vector<std::string>> texts_;
  std::vector<std::string> problems_;
};

// The help window: 20 rows by 74 columns at row 3, column 4, double frame
// with a shadow and the title "[ H E L P ]". It shows the topic's text in
// 18 lines of 70 columns, scrolled with Up, Down, PgUp, PgDn, Home and End
// (marks in the right border tell that there is more above or below), and
// closes with Esc or Ctrl-Esc; other keys beep. A missing file shows
// "Help file PAY.HLP not found", a missing topic "No help for topic NAME".
// The screen and cursor under the window are restored. Returns the key that
// closed it (kEsc or kCtrlEsc) so that the caller can pass Ctrl-Esc on.
//
// Given several topics (the field's, the window's, then KEYS), the window
// opens on the first one the file has, and F1 in it goes on to the next one
// the file has (the bottom border says "F1=More" while there is one); F1 on
// the last beeps. Topics the file lacks and repeats are passed over.
inline constexpr int kHelpRow = 3;
inline constexpr int kHelpCol = 4;
inline constexpr int kHelpHeight = 20;
inline constexpr int kHelpWidth = 74;
inline constexpr int kHelpTextLines = kHelpHeight - 2;
inline constexpr uint8_t kHelpAttr = attr(kBrightWhite, kBlue);

int show_help(Console& con, const HelpFile& help, std::string_view topic);
int show_help(Console& con, const HelpFile& help, const std::vector<std::string>& topics);

// The topic that every chain of help topics ends with: the keys of every
// screen.
inline constexpr std::string_view kKeysTopic = "KEYS";

}  // namespace pay
