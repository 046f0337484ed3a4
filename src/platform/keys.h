// Key codes as every screen sees them, and the decoder that turns terminal
// input bytes into them.
//
// Printable characters are their code page 437 codes 32..254; the other
// keys have the codes below.
//
// The terminal delivers UTF-8 text and escape sequences. KeyDecoder accepts
// for each key the forms that terminals send (VT/xterm cursor and function
// keys, the Linux console and rxvt variants, xterm modifyOtherKeys and the
// kitty keyboard protocol), plus two fallbacks that reach the program in
// every terminal: Ctrl-J (LF) is Ctrl-Enter and Ctrl-X is Ctrl-Esc.
//
//   Esc         a lone ESC after the Esc delay; ESC[27u
//   Enter       CR; ESC O M; ESC[13u
//   Ctrl-Enter  LF; ESC[27;5;13~; ESC[13;5u
//   Ctrl-Esc    Ctrl-X; ESC[27;5;27~; ESC[27;5u
//   Backspace   DEL (7f); BS (08)
//   Tab         TAB;  Shift-Tab  ESC[Z; ESC[9;2u
//   Home / End  ESC[H ESC[F, ESC O H ESC O F, ESC[1~ ESC[4~, ESC[7~ ESC[8~
//   arrows      ESC[A..D, ESC O A..D
//   PgUp PgDn Ins Del             ESC[5~ ESC[6~ ESC[2~ ESC[3~
//   Ctrl-Home / Ctrl-End          ESC[1;5H ESC[1;5F (and ESC[1;5~, ESC[7^ ...)
//   Ctrl-PgUp / Ctrl-PgDn         ESC[5;5~ ESC[6;5~ (and rxvt's ESC[5^ ESC[6^)
//   F1-F10      ESC O P..S, ESC[11~..15~ and 17~..21~, ESC[[A..E, ESC[P..S
//
// Modifiers that have no code of their own are ignored (Shift-PgUp is
// PgUp); Alt combinations are dropped. ESC followed by a byte that starts
// no sequence is Esc, and the byte counts on its own (ESC ESC is two Esc
// keys). Unknown or malformed sequences are swallowed whole, so no stray
// characters reach an entry field. A character with no code page 437 form
// (and any invalid UTF-8) comes out as kUnmappable so that the caller can
// beep.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pay {

inline constexpr int kEsc = 256;
inline constexpr int kEnter = 257;
inline constexpr int kBackspace = 258;
inline constexpr int kTab = 259;
inline constexpr int kHome = 261;
inline constexpr int kUp = 262;
inline constexpr int kPgUp = 263;
inline constexpr int kLeft = 265;
inline constexpr int kRight = 266;
inline constexpr int kEnd = 268;
inline constexpr int kDown = 269;
inline constexpr int kPgDn = 270;
inline constexpr int kIns = 271;
inline constexpr int kDel = 272;
inline constexpr int kShiftTab = 276;
inline constexpr int kCtrlEsc = 279;
inline constexpr int kCtrlEnter = 280;
inline constexpr int kCtrlHome = 283;
inline constexpr int kCtrlPgUp = 284;
inline constexpr int kCtrlEnd = 287;
inline constexpr int kCtrlPgDn = 288;
inline constexpr int kF1 = 2049;
inline constexpr int kF2 = 2050;
inline constexpr int kF3 = 2051;
inline constexpr int kF4 = 2052;
inline constexpr int kF5 = 2053;
inline constexpr int kF6 = 2054;
inline constexpr int kF7 = 2055;
inline constexpr int kF8 = 2056;
inline constexpr int kF9 = 2057;
inline constexpr int kF10 = 2058;

// Function key n (1..10).
constexpr int key_f(int n) { return kF1 - 1 + n; }

// True for the codes of printable characters (32..254).
constexpr bool is_printable_key(int key) { return key >= 32 && key <= 254; }

// What KeyDecoder yields for a typed character that has no code page 437
// form. It is not a key: the caller beeps and reads on.
inline constexpr int kUnmappable = -1;

// A short name of a key code for messages ("Esc", "F1", "'A'",
// "Ctrl-Enter" ...), in code page 437 like all screen text.
std::string key_name(int key);

class KeyDecoder {
 public:
  // Input bytes, in any chunks: a sequence may be split across calls.
  void feed(std::string_view bytes);

  // The input has been quiet for the Esc delay. A held lone ESC becomes
  // Esc; an unfinished escape sequence is swallowed; an unfinished UTF-8
  // character is kUnmappable.
  void timeout();

  // True while bytes are held that a following byte could still complete:
  // the caller should wait at most the Esc delay for more input and then
  // call timeout().
  bool pending() const { return !buffer_.empty() || discarding_; }

  // Decoded keys (and kUnmappable marks) in the order typed.
  bool has_key() const { return !keys_.empty(); }
  std::optional<int> next();
  std::optional<int> peek() const;

  // Adds an escape sequence (from terminfo, say) that decodes to `key`.
  // Such sequences are matched before the built-in rules. Only sequences of
  // the form ESC [ ... final, ESC O ... final or ESC [ [ x can be added;
  // returns false for others.
  bool add_sequence(std::string_view sequence, int key);

  // Forgets held bytes and queued keys.
  void reset();

 private:
  struct Scan {
    bool need_more;
    std::size_t length;  // bytes consumed
    int key;             // 0: nothing to deliver (swallowed)
  };

  void process(bool flush);
  std::size_t skip_discarded(std::size_t pos);
  Scan scan(std::string_view b, bool flush) const;
  Scan scan_csi(std::string_view b, bool flush) const;
  Scan scan_ss3(std::string_view b, bool flush) const;
  std::optional<int> lookup(std::string_view sequence) const;

  std::string buffer_;
  // Set when a sequence grew past any sensible length: its remaining
  // parameter bytes and its final byte are dropped as they come.
  bool discarding_ = false;
  std::deque<int> keys_;
  std::map<std::string, int, std::less<>> extra_;
};

}  // namespace pay
