// CKWORDS: the amount of a check in words, as printed on the check's words
// line ("One Thousand Two Hundred Thirty-Four and 56/100").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pay {

// The amount in words, rounded to the cent first:
//   0                    ""  (the words line stays empty)
//   below 0              "VOID" (a check is never written for a negative net)
//   0.01 .. 99999999.99  the dollars in words, " and ", the cents as "56/100";
//                        below one dollar only "75/100"
//   100,000,000 or more  "VOID" (no check field holds such an amount)
// Words are capitalised, tens and units joined by "-" ("Thirty-Four"), the
// groups by single blanks ("Twelve Million Three Hundred Forty-Five Thousand").
std::string CKWORDS(double amount);

// The words cut into lines of at most `width` columns at blanks, for a words
// field that continues on the next line of the check. A word longer than the
// width is cut.
std::vector<std::string> wrap_words(std::string_view text, size_t width);

}  // namespace pay
