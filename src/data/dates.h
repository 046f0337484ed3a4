// Dates as the payroll files hold them.
//
// A date is the text(8) "mm/dd/yy": two-digit month, "/", two-digit day,
// "/", two-digit year. A month below 10 has a blank instead of its leading
// zero; the day always keeps its zero. The 7th of March 1991 is " 3/07/91".
//
// Two-digit years: 00-49 are 2000-2049 and 50-99 are 1950-1999. The leap
// year rule (every fourth year, not centuries unless divisible by 400) is
// applied to that full year, so "02/29/00" (2000) is a real date and so is
// "02/29/96", while "02/29/99" is not.
//
// A blank date is an empty text, all blanks, "  /  /  " or "00/00/00"; it is
// not a calendar date (valid_date() is false for it) and callers decide
// whether a blank is acceptable.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace pay {

// The full year of a two-digit year 0..99 (00-49 -> 20xx, 50-99 -> 19xx).
// Years outside 0..99 are returned unchanged.
int full_year(int yy);

bool leap_year(int full_year);

// Days in month m (1..12) of the given full year; 0 for a month outside 1..12.
int days_in_month(int full_year, int m);

// " 3/07/91" for (1991, 3, 7). y may be a full year or a two-digit year; only
// y mod 100 is shown. An impossible date (month 13, 31 April, negative year
// ...) gives the blank date of eight blanks.
std::string format_date(int y, int m, int d);

// Reads a date as stored or as typed: surrounding blanks are ignored; month
// and day have one or two digits (a blank may stand for a leading zero, as in
// " 3/ 7/91"), the year exactly two. Returns (full year, month, day) of a
// real calendar date, nothing otherwise (blank dates included).
std::optional<std::tuple<int, int, int>> parse_date(std::string_view text);

// A date as one number in calendar order: yyyymmdd of the full year, so
// dates of different years compare as dates. Nothing for a text that is no
// calendar date (blank dates included).
std::optional<int32_t> date_number(std::string_view text);

// True when parse_date() reads a real calendar date from the text.
bool valid_date(std::string_view text);

// True for "", all blanks, "  /  /  " and "00/00/00".
bool blank_date(std::string_view text);

// The stored form of a date text: " 3/07/91" for "3/7/91", eight blanks for
// a blank date, nothing for a text that is neither.
std::optional<std::string> normalize_date(std::string_view text);

// Today's date in local time, formatted as format_date() does.
std::string today(std::time_t now);

// The local time of day as "hh:mmAM" / "hh:mmPM", exactly 7 characters, on
// the 12-hour clock with a leading zero for hours 1-9: "12:05AM" five minutes
// after midnight, "01:05PM" at five past one, "12:05PM" five past noon.
std::string clock_hhmm_ampm(std::time_t now);

}  // namespace pay
