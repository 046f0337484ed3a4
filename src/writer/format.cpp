#include "writer/format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "data/field.h"

namespace pay::writer {

namespace {

std::string stars(int width) { return std::string(static_cast<size_t>(std::max(width, 0)), '*'); }
std::string blanks(int width) { return std::string(static_cast<size_t>(std::max(width, 0)), ' '); }

bool is_number_kind(Kind k) { return k == Kind::Amount || k == Kind::Rate || k == Kind::Count; }

// Right-aligned in the width, or asterisks when it does not fit.
std::string right(const std::string& s, int width) {
  if (static_cast<int>(s.size()) > width) return stars(width);
  return blanks(width - static_cast<int>(s.size())) + s;
}

std::string left(std::string_view s, int width) {
  std::string r(s.substr(0, static_cast<size_t>(width)));
  r.resize(static_cast<size_t>(width), ' ');
  return r;
}

char printable(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u < 32 || u == 127) ? ' ' : c;
}

std::string with_thousands(const std::string& digits) {
  std::string r;
  r.reserve(digits.size() + digits.size() / 3);
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) r.push_back(',');
    r.push_back(digits[i]);
  }
  return r;
}

std::string number_text(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return {};
  return std::string(buf, res.ptr);
}

std::string format_pattern(std::string_view v, std::string_view pattern, int width) {
  std::string digits;
  for (char c : v) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.empty()) return blanks(width);
  size_t places = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '9'));
  if (digits.size() > places) return stars(width);
  std::string r;
  size_t used = 0;
  for (char p : pattern) {
    if (used == digits.size()) break;
    r.push_back(p == '9' ? digits[used++] : p);
  }
  if (static_cast<int>(r.size()) > width) return stars(width);
  return left(r, width);
}

}  // namespace

std::string format_number(double v, const Format& f, int width) {
  if (width <= 0) return {};
  if (!is_number_kind(f.kind)) return format_text(number_text(v), f, width);
  const int d = f.kind == Kind::Count ? 0 : std::clamp(f.decimals, 0, 9);
  const std::optional<int64_t> units = round_units(v, d);
  if (!units) return stars(width);
  const int64_t scaled = *units;
  if (scaled == 0 && f.blank_zero) return blanks(width);
  const bool neg = scaled < 0;
  std::string digits = std::to_string(neg ? -scaled : scaled);

  std::string s = neg ? "-" : "";
  if (f.kind == Kind::Count) {
    s += digits;
    return right(s, width);
  }
  // Rates have no integer digits, amounts at least one.
  const size_t min_len = static_cast<size_t>(d) + (f.kind == Kind::Amount ? 1 : 0);
  if (digits.size() < min_len) digits.insert(0, min_len - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(d));
  std::string frac = digits.substr(digits.size() - static_cast<size_t>(d));
  if (f.kind == Kind::Rate) {
    if (!whole.empty()) return stars(width);
  } else {
    if (f.dollar) s += '$';
    s += f.thousands ? with_thousands(whole) : whole;
  }
  if (d > 0) s += '.' + frac;
  return right(s, width);
}

std::string format_text(std::string_view v, const Format& f, int width) {
  if (width <= 0) return {};
  if (is_number_kind(f.kind)) {
    size_t b = v.find_first_not_of(' ');
    if (b == std::string_view::npos) return format_number(0, f, width);
    size_t e = v.find_last_not_of(' ');
    std::string_view t = v.substr(b, e - b + 1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double x = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), x);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return stars(width);
    return format_number(x, f, width);
  }
  std::string clean(v);
  for (auto& c : clean) c = printable(c);
  switch (f.kind) {
    case Kind::Date: {
      if (!clean.empty() && clean.front() == '0') clean.front() = ' ';
      std::string_view t = rtrim(clean);
      if (static_cast<int>(t.size()) > width) return stars(width);
      return left(t, width);
    }
    case Kind::Pattern: return format_pattern(clean, f.pattern, width);
    default: return left(clean, width);
  }
}

}  // namespace pay::writer
