#include "data/dates.h"

#include <cstdio>

#include "platform/text.h"

namespace pay {

namespace {

constexpr std::string_view kBlankDate = "        ";
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One part of a date: after trimming blanks, between min_digits and 2 digits.
std::optional<int> date_part(std::string_view part, std::size_t min_digits) {
  part = trim_blanks(part);
  if (part.size() < min_digits || part.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : part) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int full_year(int yy) {
  if (yy < 0 || yy > 99) return yy;
  return yy < 50 ? 2000 + yy : 1900 + yy;
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  if (m < 1 || m > 12) return 0;
  if (m == 2 && leap_year(y)) return 29;
  return kDaysInMonth[m - 1];
}

std::string format_date(int y, int m, int d) {
  if (y < 0) return std::string(kBlankDate);
  int full = y <= 99 ? full_year(y) : y;
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(full, m)) return std::string(kBlankDate);
  int yy = full % 100;
  std::string out = "  /  /  ";
  if (m >= 10) out[0] = static_cast<char>('0' + m / 10);
  out[1] = static_cast<char>('0' + m % 10);
  out[3] = static_cast<char>('0' + d / 10);
  out[4] = static_cast<char>('0' + d % 10);
  out[6] = static_cast<char>('0' + yy / 10);
  out[7] = static_cast<char>('0' + yy % 10);
  return out;
}

std::optional<std::tuple<int, int, int>> parse_date(std::string_view text) {
  std::string_view s = trim_blanks(text);
  std::size_t first = s.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = s.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  if (s.find('/', second + 1) != std::string_view::npos) return std::nullopt;
  auto m = date_part(s.substr(0, first), 1);
  auto d = date_part(s.substr(first + 1, second - first - 1), 1);
  std::string_view year = s.substr(second + 1);
  // The year has exactly two digits, no blanks.
  if (year.size() != 2 || !is_digit(year[0]) || !is_digit(year[1])) return std::nullopt;
  if (!m || !d) return std::nullopt;
  int y = full_year((year[0] - '0') * 10 + (year[1] - '0'));
  if (*m < 1 || *m > 12 || *d < 1 || *d > days_in_month(y, *m)) return std::nullopt;
  return std::tuple<int, int, int>{y, *m, *d};
}

bool valid_date(std::string_view text) { return parse_date(text).has_value(); }

std::optional<int32_t> date_number(std::string_view text) {
  auto d = parse_date(text);
  if (!d) return std::nullopt;
  auto [y, m, day] = *d;
  return y * 10000 + m * 100 + day;
}

bool blank_date(std::string_view text) {
  std::string_view s = trim_blanks(text);
  return s.empty() || text == "  /  /  " || text == "00/00/00";
}

std::optional<std::string> normalize_date(std::string_view text) {
  if (blank_date(text)) return std::string(kBlankDate);
  auto date = parse_date(text);
  if (!date) return std::nullopt;
  auto [y, m, d] = *date;
  return format_date(y, m, d);
}

std::string today(std::time_t now) {
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) return std::string(kBlankDate);
  return format_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string clock_hhmm_ampm(std::time_t now) {
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) return "  :    ";
  int hour12 = tm.tm_hour % 12;
  if (hour12 == 0) hour12 = 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d%s", hour12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

}  // namespace pay
