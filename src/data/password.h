// The sign-on password as the company record holds it (PRM:PASWRD, 15
// characters), never in readable form.
//
// Encoding: character 1 is the mark 0x01, which no typed password can start
// with (entry fields take only characters 32..254). Characters 2-5 are a
// random 24-bit salt and characters 6-15 the first 60 bits of
// PBKDF2-HMAC-SHA256(password without trailing blanks, salt, 100,000
// rounds), both written 6 bits to a character in the alphabet
// "./0-9A-Za-z". A blank field means no password.
//
// A field that does not start with the mark still holds a password as typed
// (from before digests were kept); it is compared as text, and the next
// password change writes the digest form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pay {

inline constexpr char kPasswordMark = '\x01';
inline constexpr int kPasswordRounds = 100000;

// The 15-character field for a password; blank for an empty password.
// Nothing when the system's random source fails.
std::optional<std::string> password_field(std::string_view typed);
// Whether `typed` is the password the field holds (trailing blanks of either
// do not count).
bool password_matches(std::string_view field, std::string_view typed);

}  // namespace pay
