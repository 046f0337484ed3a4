// The console on a real terminal, through ncursesw.
//
// Output: the whole 25 x 80 grid is drawn into ncurses on each refresh and
// ncurses sends the differences, as UTF-8 (LC_CTYPE is set to a UTF-8
// locale). Colours are the 8 PC colours with bright foregrounds: 16-colour
// pairs when the terminal has 16 colours, else bold for bright. A terminal
// larger than 80 x 25 shows the screen at its top left; a smaller one gets
// a message asking to enlarge it (the size is checked on every wake-up, so a
// resize is noticed within the idle period), and keys typed meanwhile are
// refused with a beep.
//
// Input: raw bytes from the input descriptor, decoded by KeyDecoder (not by
// ncurses' keypad), so that the program accepts the same sequences whatever
// TERM says and the decoding is the one the tests exercise. The terminfo
// entry's key capabilities (khome, kf1 ..., and the Ctrl forms kHOM5, kEND5,
// kPRV5, kNXT5) are added on top.
//
// Terminal modes: raw, noecho, nonl; after start-up the console asks for
// xterm's modifyOtherKeys mode 2 (ESC[>4;2m: in mode 1 xterm sends Ctrl-Esc
// as a plain Esc; in mode 2 every modified key comes as ESC[27;m;k~, which
// the decoder reads) and the kitty keyboard protocol
// (ESC[>1u), and sends ESC[<u ESC[>4m before it gives the terminal back: on
// destruction, around run_external(), and on a fatal signal (SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL: the
// terminal is restored and the signal raised again with its default
// action). The Esc delay is 50 ms unless ESCDELAY (milliseconds) is set.
//
// The cursor is shown with cnorm (and cvvis after it for the insert-mode
// shape: cvvis alone leaves it hidden under tmux and screen). On a terminal
// without an alternate screen the last screen is cleared on the way out.
// Without colours, light backgrounds (bars, highlights) are reverse video
// and the dark ones (black, the blue of windows) plain, so a bar shows.
//
// When the input reaches end of file (the terminal hung up), get_key()
// restores the terminal and raises SIGHUP, as a hang-up would.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"

namespace pay {

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on `in_fd` / `out`. `term` is the terminal
  // type; nullptr takes $TERM. Check ok() before use: when start-up fails,
  // error() says why, nothing is drawn and get_key() answers Ctrl-Esc.
  explicit TerminalConsole(int in_fd = STDIN_FILENO, FILE* out = stdout, const char* term = nullptr);
  ~TerminalConsole() override;

  bool ok() const;
  const std::string& error() const;

  int get_key() override;
  bool key_waiting() override;
  void beep() override;
  void refresh() override;
  int run_external(const std::string& command) override;

  // The terminal's size as last seen, and whether it is below 80 x 25.
  int terminal_rows() const;
  int terminal_cols() const;
  bool too_small() const;
  int esc_delay_ms() const;

  // The text shown on a terminal of `width` x `height` that is too small,
  // and its lines there: one sentence a line when it does not fit on one,
  // broken between words.
  static std::string too_small_message(int width, int height);
  static std::vector<std::string> too_small_lines(int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pay
