// Code page 437, the character set of every text the program stores and
// shows, and its mapping to Unicode.
//
// Text fields and screen cells hold code page 437 bytes. The terminal speaks
// UTF-8, so text is converted at the console boundary in both directions:
// cells go out as UTF-8, typed characters come in as UTF-8 and are turned
// into code page 437 codes; a character with no code page 437 form is
// refused.
//
// Codes 0x01-0x1F and 0x7F map to the PC's glyphs (smileys, arrows, the
// house); code 0x00 maps to U+0000 and is drawn as a blank (see
// screen_glyph). Text in records uses 32..254 only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pay {

// The Unicode character of a code page 437 code (all 256 codes).
char32_t to_unicode(uint8_t code);

// The character to draw for a screen cell: as to_unicode, but 0x00 is a
// blank.
char32_t screen_glyph(uint8_t code);

// The code page 437 code of a Unicode character, or nothing when it has
// none. Besides the exact inverse of to_unicode it accepts the control
// characters U+0000-U+001F and U+007F as themselves and a few look-alikes
// (Greek beta for sharp s, micro for mu, ohm for omega ...).
std::optional<uint8_t> from_unicode(char32_t ch);

// Appends the UTF-8 form of `ch` to `out` (invalid code points become
// U+FFFD).
void append_utf8(std::string& out, char32_t ch);

// One step of UTF-8 decoding at the start of `bytes`.
struct Utf8Step {
  enum class Status {
    kOk,          // `ch` is the character, `length` its byte count
    kIncomplete,  // `bytes` ends inside a sequence that may still be valid
    kInvalid,     // not UTF-8; skip `length` bytes
  };
  Status status;
  char32_t ch;
  std::size_t length;
};
Utf8Step decode_utf8(std::string_view bytes);

// Code page 437 text -> UTF-8 (using screen glyphs for the control codes,
// except that 0x00 becomes a blank).
std::string cp437_to_utf8(std::string_view cp437);

// UTF-8 text -> code page 437, or nothing when the text is not valid UTF-8
// or holds a character with no code page 437 form.
std::optional<std::string> utf8_to_cp437(std::string_view utf8);

// UTF-8 text -> code page 437, putting `replacement` for each character
// that has no form (and each invalid byte). `replaced`, when given, receives
// the number of replacements made.
std::string utf8_to_cp437_lossy(std::string_view utf8, char replacement = '?', std::size_t* replaced = nullptr);

}  // namespace pay
