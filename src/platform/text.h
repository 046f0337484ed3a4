// Small text helpers every layer shares: upper case and trimming.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pay {

// Code page 437 upper case of one character: the ASCII letters and the
// accented letters that have a capital form in the code page. The program's
// records and screens hold code page 437 text.
uint8_t upper437(uint8_t c);
// The text in code page 437 upper case.
std::string upper(std::string_view s);
// The text with only the ASCII letters in upper case: for names the
// operating system gives (ports, spooler queues, help topics), whose other
// bytes are no code page 437 letters.
std::string upper_ascii(std::string_view s);

// The text without blanks (' ') at either end.
std::string_view trim_blanks(std::string_view s);
// The text without blanks (' ') at its end.
std::string_view trim_right_blanks(std::string_view s);
// The text without white space (blanks, tabs, line ends) at either end.
std::string_view trim_space(std::string_view s);

}  // namespace pay
