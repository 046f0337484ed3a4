#include "frame/shapes/picture.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/dates.h"
#include "data/field.h"
#include "platform/text.h"

namespace pay {

namespace {

constexpr int kMaxDigitPositions = 18;
constexpr std::string_view kDateMask = "##/##/##";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string shortest(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  if (res.ec != std::errc()) return {};
  return std::string(buf, res.ptr);
}

}  // namespace

std::optional<std::string> rounded_digits(double value, int decimals) {
  if (decimals < 0 || decimals > kMaxDigitPositions) return std::nullopt;
  auto units = round_units(value, decimals);
  if (!units) return std::nullopt;
  return std::to_string(*units < 0 ? -*units : *units);
}

Picture Picture::text(int width) {
  Picture p;
  p.kind_ = Kind::Text;
  p.width_ = width < 0 ? 0 : width;
  p.mask_.assign(p.width_, ' ');
  return p;
}

Picture Picture::number(std::string_view pattern, bool blank_when_zero) {
  Picture p;
  p.kind_ = Kind::Number;
  p.width_ = static_cast<int>(pattern.size());
  p.mask_ = std::string(pattern);
  p.blank_when_zero_ = blank_when_zero;
  std::string_view body = pattern;
  if (!body.empty() && body.front() == '-') {
    p.allows_negative_ = true;
    body.remove_prefix(1);
  }
  std::size_t point = body.find('.');
  std::string_view int_part = body.substr(0, point);
  std::string_view frac_part = point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
  bool ok = !body.empty();
  for (std::size_t i = 0; i < int_part.size() && ok; ++i) {
    char c = int_part[i];
    if (c == '#' || c == '9') {
      ++p.integer_digits_;
    } else if (c == ',') {
      // A comma stands between two digit positions.
      ok = i > 0 && i + 1 < int_part.size() && int_part[i - 1] != ',' && int_part[i + 1] != ',';
    } else {
      ok = false;
    }
  }
  for (char c : frac_part) {
    if (c == '#' || c == '9') {
      ++p.decimals_;
    } else {
      ok = false;
    }
  }
  if (p.integer_digits_ + p.decimals_ == 0) ok = false;
  if (p.integer_digits_ + p.decimals_ > kMaxDigitPositions) ok = false;
  p.valid_ = ok;
  return p;
}

Picture Picture::pattern(std::string_view pattern, bool optional_tail) {
  Picture p;
  p.kind_ = Kind::Pattern;
  p.optional_tail_ = optional_tail && pattern.find_last_not_of('#') != std::string_view::npos;
  p.width_ = static_cast<int>(pattern.size());
  p.mask_ = std::string(pattern);
  p.valid_ = pattern.find('#') != std::string_view::npos;
  return p;
}

Picture Picture::date() {
  Picture p;
  p.kind_ = Kind::Date;
  p.width_ = static_cast<int>(kDateMask.size());
  p.mask_ = std::string(kDateMask);
  return p;
}

std::optional<Picture> Picture::from_notation(std::string_view n) {
  n = trim_blanks(n);
  if (n == "date") return date();
  auto inner = [&](std::string_view head) -> std::optional<std::string_view> {
    if (n.substr(0, head.size()) != head) return std::nullopt;
    std::size_t close = n.rfind(')');
    if (close == std::string_view::npos || close < head.size()) return std::nullopt;
    return n.substr(head.size(), close - head.size());
  };
  // What follows the closing parenthesis (inner() has checked there is one).
  auto tail = [&] { return trim_blanks(n.substr(n.rfind(')') + 1)); };
  if (auto k = inner("text(")) {
    if (!tail().empty()) return std::nullopt;
    int width = 0;
    auto res = std::from_chars(k->data(), k->data() + k->size(), width);
    if (res.ec != std::errc() || res.ptr != k->data() + k->size() || width <= 0) return std::nullopt;
    return text(width);
  }
  if (auto k = inner("number(")) {
    std::string_view rest = tail();
    if (!rest.empty() && rest != "blank") return std::nullopt;
    Picture p = number(*k, rest == "blank");
    if (!p.valid()) return std::nullopt;
    return p;
  }
  if (auto k = inner("pattern(")) {
    if (!tail().empty()) return std::nullopt;
    Picture p = pattern(*k);
    if (!p.valid()) return std::nullopt;
    return p;
  }
  return std::nullopt;
}

std::string Picture::notation() const {
  switch (kind_) {
    case Kind::Text: return "text(" + std::to_string(width_) + ")";
    case Kind::Number: return "number(" + mask_ + ")" + (blank_when_zero_ ? " blank" : "");
    case Kind::Pattern: return "pattern(" + mask_ + ")";
    case Kind::Date: return "date";
  }
  return {};
}

std::string Picture::pad(std::string_view s) const {
  std::string out(s.substr(0, width_));
  out.resize(width_, ' ');
  return out;
}

std::string Picture::format(double value) const {
  if (kind_ != Kind::Number) return show(shortest(value));
  const std::string stars(width_, '*');
  if (!valid_) return stars;
  auto digits = rounded_digits(value, decimals_);
  if (!digits) return stars;
  bool zero = *digits == "0";
  if (zero && blank_when_zero_) return std::string(width_, ' ');
  bool negative = value < 0 && !zero;

  std::string int_digits, frac_digits;
  if (static_cast<int>(digits->size()) <= decimals_) {
    frac_digits = std::string(decimals_ - digits->size(), '0') + *digits;
  } else {
    int_digits = digits->substr(0, digits->size() - decimals_);
    frac_digits = digits->substr(digits->size() - decimals_);
  }
  if (int_digits == "0") int_digits.clear();
  if (static_cast<int>(int_digits.size()) > integer_digits_) return stars;

  std::string out(width_, ' ');
  std::size_t point = mask_.find('.');
  std::size_t int_end = point == std::string::npos ? mask_.size() : point;
  std::size_t int_begin = allows_negative_ ? 1 : 0;

  // Integer positions from the right: the value's digits, then zeros that
  // show only under a 9 or to the right of a shown digit.
  std::string filled(int_end, ' ');
  std::vector<bool> from_value(int_end, false);
  int next = static_cast<int>(int_digits.size()) - 1;
  for (std::size_t i = int_end; i-- > int_begin;) {
    char m = mask_[i];
    if (m == '#' || m == '9') {
      if (next >= 0) {
        filled[i] = int_digits[next--];
        from_value[i] = true;
      } else {
        filled[i] = '0';
      }
    }
  }
  bool started = false;
  for (std::size_t i = int_begin; i < int_end; ++i) {
    char m = mask_[i];
    if (m == ',') {
      if (started) out[i] = ',';
    } else if (m == '#' || m == '9') {
      if (from_value[i] || m == '9') started = true;
      if (started) out[i] = filled[i];
    }
  }
  if (point != std::string::npos) {
    out[point] = '.';
    for (int k = 0; k < decimals_; ++k) out[point + 1 + k] = frac_digits[k];
  }
  if (negative) {
    std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos || first == 0) return stars;
    out[first - 1] = '-';
  }
  return out;
}

std::optional<double> Picture::parse(std::string_view typed) const {
  Refusal why = Refusal::None;
  return read_number(typed, why);
}

std::optional<double> Picture::read_number(std::string_view typed, Refusal& why) const {
  why = Refusal::NotANumber;
  if (kind_ != Kind::Number || !valid_) return std::nullopt;
  std::string_view s = trim_blanks(typed);
  if (s.empty()) {
    why = Refusal::None;
    return 0.0;
  }
  // A minus anywhere in a field that takes no negative value refuses the
  // whole entry: dropping it would store another amount.
  if (!allows_negative_ && s.find('-') != std::string_view::npos) {
    why = Refusal::NoNegative;
    return std::nullopt;
  }
  const bool has_separators = mask_.find(',') != std::string::npos;
  std::string clean;
  std::size_t i = 0;
  if (s[0] == '-') {
    clean.push_back('-');
    i = 1;
  }
  int int_count = 0, frac_count = 0;
  int since_comma = -1;  // integer digits typed since the last comma; -1: none yet
  bool seen_point = false, leading = true, any_digit = false, misplaced_comma = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (is_digit(c)) {
      any_digit = true;
      if (!seen_point) {
        if (c != '0') leading = false;
        if (!leading) ++int_count;
        if (since_comma >= 0) ++since_comma;
        clean.push_back(c);
      } else {
        ++frac_count;
        clean.push_back(c);
      }
    } else if (c == ',') {
      // A thousands separator: only in a picture that has them, after a
      // digit, and three digits before the next one or the point.
      if (!has_separators || seen_point || !any_digit || (since_comma >= 0 && since_comma != 3)) misplaced_comma = true;
      since_comma = 0;
    } else if (c == '.' && !seen_point) {
      if (since_comma >= 0 && since_comma != 3) misplaced_comma = true;
      since_comma = -1;
      seen_point = true;
      clean.push_back('.');
    } else {
      return std::nullopt;
    }
  }
  if (since_comma >= 0 && since_comma != 3) misplaced_comma = true;
  if (misplaced_comma) {
    why = Refusal::UseAPoint;
    return std::nullopt;
  }
  if (!any_digit) return std::nullopt;
  if (int_count > integer_digits_) {
    why = Refusal::TooLarge;
    return std::nullopt;
  }
  // Decimals beyond the pattern's are allowed only as zeros.
  if (frac_count > decimals_) {
    std::size_t point = clean.find('.');
    std::string_view extra = std::string_view(clean).substr(point + 1 + decimals_);
    if (extra.find_first_not_of('0') != std::string_view::npos) {
      why = Refusal::TooManyDecimals;
      return std::nullopt;
    }
    clean.resize(point + 1 + decimals_);
  }
  if (clean.back() == '.') clean.pop_back();
  double value = 0;
  const char* b = clean.data();
  if (clean[0] == '-') ++b;
  const char* e = clean.data() + clean.size();
  if (b == e) return std::nullopt;
  if (*b == '.') {
    // from_chars wants a digit before the point.
    std::string with_zero = "0" + std::string(b, e);
    auto res = std::from_chars(with_zero.data(), with_zero.data() + with_zero.size(), value);
    if (res.ec != std::errc()) return std::nullopt;
  } else {
    auto res = std::from_chars(b, e, value);
    if (res.ec != std::errc() || res.ptr != e) return std::nullopt;
  }
  why = Refusal::None;
  if (value == 0) return 0.0;
  return clean[0] == '-' ? -value : value;
}

std::string Picture::show_pattern(std::string_view stored) const {
  std::string_view s = trim_right_blanks(stored);
  std::string blank_template = mask_;
  for (char& c : blank_template) {
    if (c == '#') c = ' ';
  }
  if (s.empty()) return blank_template;
  if (static_cast<int>(s.size()) <= width_) {
    std::string candidate = pad(s);
    bool shaped = true;
    for (int i = 0; i < width_ && shaped; ++i) {
      char m = mask_[i];
      char c = candidate[i];
      shaped = m == '#' ? (is_digit(c) || c == ' ') : c == m;
    }
    if (shaped) return candidate;
  }
  // Not in the pattern's shape: its digits in order in the # positions.
  std::string out = blank_template;
  std::size_t next = 0;
  for (int i = 0; i < width_; ++i) {
    if (mask_[i] != '#') continue;
    while (next < s.size() && !is_digit(s[next])) ++next;
    if (next >= s.size()) break;
    out[i] = s[next++];
  }
  return out;
}

std::string Picture::show_date(std::string_view stored) const {
  if (auto normal = normalize_date(stored)) {
    if (blank_date(*normal)) return "  /  /  ";
    return *normal;
  }
  // Not a date: show its digits in place so the user sees what is there.
  std::string out = pad(stored);
  for (int i = 0; i < width_; ++i) {
    if (mask_[i] == '/') {
      out[i] = '/';
    } else if (!is_digit(out[i])) {
      out[i] = ' ';
    }
  }
  return out;
}

std::string Picture::show(std::string_view stored) const {
  switch (kind_) {
    case Kind::Text: return pad(stored);
    case Kind::Number:
      if (auto v = parse(stored)) return format(*v);
      return pad(stored);
    case Kind::Pattern: return show_pattern(stored);
    case Kind::Date: return show_date(stored);
  }
  return pad(stored);
}

std::optional<std::string> Picture::accept(std::string_view typed) const {
  Refusal why = Refusal::None;
  return accept(typed, why);
}

Refusal Picture::refusal(std::string_view typed) const {
  Refusal why = Refusal::None;
  accept(typed, why);
  return why;
}

std::optional<std::string> Picture::accept(std::string_view typed, Refusal& why) const {
  why = Refusal::None;
  auto refuse = [&why](Refusal r) -> std::optional<std::string> {
    why = r;
    return std::nullopt;
  };
  if (!valid_) return refuse(kind_ == Kind::Number ? Refusal::NotANumber : Refusal::TooLong);
  switch (kind_) {
    case Kind::Text: {
      std::string_view s = trim_right_blanks(typed);
      if (static_cast<int>(s.size()) > width_) return refuse(Refusal::TooLong);
      for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u > 254) return refuse(Refusal::NotText);
      }
      return pad(s);
    }
    case Kind::Number: {
      auto v = read_number(typed, why);
      if (!v) return std::nullopt;
      return format(*v);
    }
    case Kind::Pattern: {
      std::string_view s = trim_right_blanks(typed);
      if (trim_blanks(s).empty()) return std::string(width_, ' ');
      if (static_cast<int>(s.size()) <= width_) {
        std::string candidate = pad(s);
        bool shaped = true, all_digits = true, no_digits = true;
        for (int i = 0; i < width_ && shaped; ++i) {
          char m = mask_[i];
          char c = candidate[i];
          if (m == '#') {
            shaped = is_digit(c) || c == ' ';
            all_digits = all_digits && is_digit(c);
            no_digits = no_digits && c == ' ';
          } else {
            shaped = c == m;
          }
        }
        if (shaped) {
          if (no_digits) return std::string(width_, ' ');
          if (all_digits) return candidate;
          if (optional_tail_) {
            // Every digit up to the last inserted character, none after it.
            std::size_t tail = mask_.find_last_not_of('#') + 1;
            bool head_full = true, tail_blank = true;
            for (std::size_t i = 0; i < std::size_t(width_); ++i) {
              if (mask_[i] != '#') continue;
              if (i < tail)
                head_full = head_full && is_digit(candidate[i]);
              else
                tail_blank = tail_blank && candidate[i] == ' ';
            }
            if (head_full && tail_blank) return candidate;
          }
          return refuse(Refusal::Incomplete);  // partly typed
        }
      }
      // Just the digits, as many as the pattern takes.
      std::string digits;
      for (char c : trim_blanks(s)) {
        if (!is_digit(c)) return refuse(Refusal::Incomplete);
        digits.push_back(c);
      }
      std::string out = mask_;
      std::size_t next = 0;
      const std::size_t tail = optional_tail_ ? mask_.find_last_not_of('#') + 1 : std::string::npos;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '#') continue;
        if (next >= digits.size()) {
          if (i < tail) return refuse(Refusal::Incomplete);
          out[i] = ' ';  // the optional tail left blank
          continue;
        }
        out[i] = digits[next++];
      }
      if (next != digits.size()) return refuse(Refusal::TooLong);
      return out;
    }
    case Kind::Date: {
      auto d = normalize_date(typed);
      if (!d) return refuse(Refusal::NotADate);
      return d;
    }
  }
  return std::nullopt;
}

std::string_view refusal_text(Refusal r) {
  switch (r) {
    case Refusal::None: return {};
    case Refusal::NotANumber: return "Not A Number";
    case Refusal::TooLarge: return "Too Large For This Field";
    case Refusal::TooManyDecimals: return "Too Many Decimals";
    case Refusal::UseAPoint: return "Use A Point For Decimals";
    case Refusal::NoNegative: return "No Negative Amounts Here";
    case Refusal::NotADate: return "Not A Valid Date";
    case Refusal::TooLong: return "Too Long For This Field";
    case Refusal::Incomplete: return "Fill In Every Digit";
    case Refusal::NotText: return "Not A Valid Character";
  }
  return {};
}

bool Picture::is_slot(int i) const {
  if (i < 0 || i >= width_) return false;
  switch (kind_) {
    case Kind::Text:
    case Kind::Number: return true;
    case Kind::Pattern:
    case Kind::Date: return mask_[i] == '#';
  }
  return false;
}

}  // namespace pay
