// Field formats of the printed reports: how one value becomes the characters
// of its field in a report line.
//
//   Text     left-aligned, cut or filled with blanks to the width.
//   Amount   right-aligned; `decimals` places after a point; integer digits
//            without leading zeros, but at least one ("0.50"); commas between
//            thousands when `thousands`; "$" directly before the first digit
//            when `dollar`; all blanks for a value of 0 when `blank_zero`.
//   Rate     `decimals` places (kRate: 4) and no integer digits:
//            ".1240". A rate of 1 or more does not fit and shows asterisks.
//   Count    an integer right-aligned in the width, leading zeros blank.
//   Date     mm/dd/yy from the date text, the month's leading zero a blank.
//   Pattern  the digits of the value placed into `pattern` from the left,
//            each '9' taking one digit: "99999-9999" (zip), "999-99-9999"
//            (social security number), "99-9999999" (employer number). When
//            the digits run out the rest of the pattern is blank, so a
//            five-digit zip shows as "12345" and no dash.
//
// Numbers are rounded to the format's decimals by the field store's rule
// (round_units in data/field.h: halves away from zero, a double a hair below
// a half standing for the half), so a report shows what a Decimal field of
// the same decimals stores and a screen shows. Negative numbers carry a leading minus directly
// before the "$" or the first digit ("-1,234.50", "-$5.00", "-.1240"); a
// value that rounds to zero shows no minus. A number that does not fit its
// width, or is not a number at all, shows as asterisks across the whole field:
// a report never prints a silently cut figure.
//
// Text values are code page 437 bytes; control characters in them (below
// 32, and 127) print as blanks, so a stray byte in a record can neither break
// the page layout nor reach the printer as a control marker.
#pragma once

#include <string>
#include <string_view>

namespace pay::writer {

enum class Kind { Text, Amount, Rate, Count, Date, Pattern };

struct Format {
  Kind kind = Kind::Text;
  int decimals = 2;               // Amount and Rate
  bool thousands = false;         // Amount: "1,234.50"
  bool dollar = false;            // Amount: "$1,234.50"
  bool blank_zero = false;        // Amount, Rate, Count: blanks for a zero value
  std::string_view pattern = {};  // Pattern: '9' takes a digit, others stay

  constexpr Format with_decimals(int d) const {
    Format f = *this;
    f.decimals = d;
    return f;
  }
  constexpr Format blank_if_zero() const {
    Format f = *this;
    f.blank_zero = true;
    return f;
  }
  constexpr Format with_dollar() const {
    Format f = *this;
    f.dollar = true;
    return f;
  }
};

inline constexpr Format kText{.kind = Kind::Text};
// Two decimals without and with thousands separators.
inline constexpr Format kAmount{.kind = Kind::Amount, .decimals = 2};
inline constexpr Format kMoney{.kind = Kind::Amount, .decimals = 2, .thousands = true};
inline constexpr Format kRate{.kind = Kind::Rate, .decimals = 4};
inline constexpr Format kCount{.kind = Kind::Count, .decimals = 0};
inline constexpr Format kDate{.kind = Kind::Date};
inline constexpr Format kZip{.kind = Kind::Pattern, .pattern = "99999-9999"};
inline constexpr Format kSsn{.kind = Kind::Pattern, .pattern = "999-99-9999"};
inline constexpr Format kEin{.kind = Kind::Pattern, .pattern = "99-9999999"};

// The `width` characters a number shows in a field of format `f`. Text, date
// and pattern fields show the number's decimal digits as their text.
std::string format_number(double v, const Format& f, int width);
// The `width` characters a text shows in a field of format `f`. Amount, rate
// and count fields read the text as a number (blank is 0; text that is not a
// number shows asterisks).
std::string format_text(std::string_view v, const Format& f, int width);

}  // namespace pay::writer
