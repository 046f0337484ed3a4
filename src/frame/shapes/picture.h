// Entry pictures: how a field is shown on a screen and what typing it accepts.
//
// Four kinds:
//
// text(k)     k characters of code page 437 text (codes 32..254).
//
// number(p)   a number edited to the digit pattern p:
//               #  a digit, or a blank while it would be a leading zero
//               9  a digit always
//               ,  shown only between shown digits (else a blank)
//               .  the decimal point; the digits after it are always shown
//               -  (first character only) the field may hold negative values
//             The text is right-aligned in the pattern's width. A negative
//             value shows a floating minus just before its first shown
//             character ("-###,##9.99" shows -1234.5 as "  -1,234.50"; the
//             '-' column keeps room for the sign of the widest value). A
//             pattern without '-' still shows a negative value with a minus
//             before its first digit when a leading position is free; when
//             none is free the value is an overflow. Values are rounded half
//             away from zero to the pattern's decimals, reading the double as
//             its 15 significant decimal digits (so 1.005 shows as 1.01).
//             An overflow (more integer digits than the pattern holds, or no
//             room for the sign, or not a finite number) fills the whole
//             width with '*'. "Blank when zero" shows a value that rounds to
//             zero as all blanks.
//
// pattern(p)  a fixed pattern: each # takes a digit, every other character is
//             inserted as shown. The stored value is the whole text with the
//             inserted characters ("123-45-6789"); an entry with no digit at
//             all stores blanks (the pattern's width of them). An entry with
//             only some of the digits is refused.
//
// date        mm/dd/yy as the files hold it (see data/dates.h): a blank
//             instead of the month's leading zero, the day keeps its zero.
//             Only real calendar dates are accepted; a blank entry is a blank
//             date (eight blanks), and whether a blank is acceptable is the
//             form's check.
//
// A picture can also be written as text, as the screen layouts do:
//   "text(15)", "number(###,##9.99)", "number(#9.999) blank" (blank when
//   zero), "pattern(###-##-####)", "date".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pay {

// Why a picture refuses an entry; refusal_text() is what the user is told.
enum class Refusal {
  None,
  NotANumber,       // a character that has no place in a number
  TooLarge,         // more integer digits than the picture holds
  TooManyDecimals,  // decimals beyond the picture's that are not zeros
  UseAPoint,        // a comma where the picture has no thousands position
  NoNegative,       // a minus in a field that takes no negative value
  NotADate,         // not a calendar date (or only part of one)
  TooLong,          // more characters than the field holds
  Incomplete,       // a pattern with only some of its digits
  NotText,          // a character outside code page 437 text
};
std::string_view refusal_text(Refusal r);

class Picture {
 public:
  enum class Kind { Text, Number, Pattern, Date };

  static Picture text(int width);
  // An unreadable pattern gives a picture whose valid() is false: it shows
  // its width in '*' and refuses every entry.
  static Picture number(std::string_view pattern, bool blank_when_zero = false);
  // A pattern without any '#' is not valid (it refuses every entry).
  // With optional_tail, the digits after the last inserted character may all
  // be left blank (a ZIP code of five digits in #####-####).
  static Picture pattern(std::string_view pattern, bool optional_tail = false);
  static Picture date();

  // Reads the written form (see above); nothing for an unknown or invalid one.
  static std::optional<Picture> from_notation(std::string_view notation);
  std::string notation() const;

  Kind kind() const { return kind_; }
  int width() const { return width_; }
  bool valid() const { return valid_; }

  // Number pictures.
  int decimals() const { return decimals_; }
  int integer_digits() const { return integer_digits_; }
  bool allows_negative() const { return allows_negative_; }
  bool blank_when_zero() const { return blank_when_zero_; }

  // The field's text for a number, exactly width() characters. Pictures of
  // other kinds show the number's shortest decimal text as they show text.
  std::string format(double value) const;

  // Reads what a user typed into a number field: blanks around, an optional
  // minus first (only when the pattern has '-'), digits, an optional point
  // and decimals. Commas are thousands separators and are taken only where
  // the pattern has them, after a digit and with three digits before the next
  // comma or the point ("53,400"); "1,2" is refused, never read as 12. A
  // blank entry is 0. Refused: any other character, a minus when the pattern
  // has none, more significant integer digits than the pattern holds, and
  // decimals beyond the pattern's that are not zeros. Pictures of other
  // kinds return nothing.
  std::optional<double> parse(std::string_view typed) const;

  // The field's text for a stored value, exactly width() characters:
  //   text     the value cut or padded with blanks;
  //   number   format() of the value read by parse(), or the raw text;
  //   pattern  the value when it has the pattern's shape; a blank value shows
  //            the inserted characters with blank digits ("   -  -    ");
  //            anything else shows its digits in order in the # positions;
  //   date     the stored date, "  /  /  " for a blank date; a text that is
  //            no date shows its digits in place with the slashes forced.
  std::string show(std::string_view stored) const;

  // What an entry stores, or nothing when the picture refuses it:
  //   text     the entry padded to width() (refused: longer than width()
  //            without its trailing blanks, or a character outside 32..254);
  //   number   format(parse(entry));
  //   pattern  the full text, or width() blanks for an entry with no digits
  //            (accepted also: just the digits, as many as the pattern has);
  //   date     the stored form " 3/07/91", or eight blanks for a blank date.
  std::optional<std::string> accept(std::string_view typed) const;
  // Why accept() refuses the entry (None when it takes it).
  Refusal refusal(std::string_view typed) const;

  // True when column i (0-based) takes typed characters: every column of text
  // and number pictures; the # columns of a pattern; the digit columns of a
  // date. Inserted characters are skipped by the cursor.
  bool is_slot(int i) const;

  // The pattern text of number and pattern pictures, "##/##/##" for a date,
  // and width() blanks for text.
  const std::string& mask() const { return mask_; }

 private:
  Picture() = default;
  std::optional<std::string> accept(std::string_view typed, Refusal& why) const;
  std::optional<double> read_number(std::string_view typed, Refusal& why) const;
  std::string pad(std::string_view s) const;
  std::string show_pattern(std::string_view stored) const;
  std::string show_date(std::string_view stored) const;

  Kind kind_ = Kind::Text;
  int width_ = 0;
  bool valid_ = true;
  std::string mask_;
  // Number pictures.
  int decimals_ = 0;
  int integer_digits_ = 0;
  bool allows_negative_ = false;
  bool blank_when_zero_ = false;
  // Pattern pictures.
  bool optional_tail_ = false;
};

// The decimal digits of |value| rounded to `decimals` places by the store's
// rule (round_units in data/field.h), as the digits of the scaled integer
// without leading zeros ("0" for zero): a screen shows what a field holds.
// Nothing for a value that is not finite or has more than 18 digits.
std::optional<std::string> rounded_digits(double value, int decimals);

}  // namespace pay
