// Field types of the record buffers.
//
// A record buffer is a plain struct of these types, laid out byte for byte as
// the record is stored, so sizeof(record) is the record length and a field's
// offsetof is its offset in the record. Every type is an array of bytes with
// alignment 1; none has padding.
//
//   Text<n>       n bytes of code page 437 text, padded on the right with blanks.
//   Decimal<t,d>  a signed exact decimal of t digits, d after the point, as
//                 packed decimal in (t+2)/2 bytes (layout below).
//   Long          signed 32-bit integer, little-endian.
//   Short         signed 16-bit integer, little-endian.
//
// Packed decimal layout: the value is held as the integer value * 10^d.
// Digits are stored most significant first, two per byte, high nibble before
// low nibble; the very last nibble of the last byte is the sign: 0xC for plus,
// 0xD for minus (0xF and 0xA/0xE read as plus, 0xB as minus). When t is even
// the first nibble is an unused leading zero. decimal(5,2) takes 3 bytes:
// "0x12 0x34 0x5C" is +123.45.
//
// Numeric rules (kept here only): arithmetic is done in double; storing a
// double into a Decimal rounds to the nearest unit of its last place (halves
// away from zero); storing into a Long or Short cuts the fraction off toward
// zero. Values outside the field's range are clamped to its largest
// magnitude, never wrapped.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text.h"  // upper, upper437

namespace pay {

// Text comparison of the system: character by character, the shorter text
// counting as filled with blanks.
int compare_text(std::string_view a, std::string_view b);
// The text without trailing blanks.
std::string_view rtrim(std::string_view s);

// Rounds v to the nearest multiple of 10^-d, halves away from zero. A small
// tolerance absorbs the binary representation error of values such as
// 2.675, which is stored as 2.67499999... but was meant as 2.675.
double round_to(double v, int d);
// The same rounding as a whole number of units of the d-th decimal place
// (v * 10^d): the figure a Decimal with d places stores, a screen shows and a
// report prints. Nothing when v is not finite or the units pass 18 digits.
std::optional<int64_t> round_units(double v, int d);
// Cuts toward zero, as storing into a long does.
inline double cut(double v) { return std::trunc(v); }

template <size_t N>
struct Text {
  std::array<char, N> b;

  Text() { b.fill(' '); }
  Text(const Text&) = default;
  static constexpr size_t width = N;
  Text& operator=(std::string_view s) {
    size_t n = s.size() < N ? s.size() : N;
    std::memcpy(b.data(), s.data(), n);
    std::memset(b.data() + n, ' ', N - n);
    return *this;
  }
  template <size_t M>
  Text& operator=(const Text<M>& o) {
    return *this = o.view();
  }
  Text& operator=(const Text& o) = default;
  std::string_view view() const { return {b.data(), N}; }
  std::string str() const { return std::string(b.data(), N); }
  // Without trailing blanks.
  std::string trimmed() const { return std::string(rtrim(view())); }
  operator std::string() const { return str(); }
  bool blank() const { return rtrim(view()).empty(); }
  char operator[](size_t i) const { return b[i]; }
  friend bool operator==(const Text& a, std::string_view s) { return compare_text(a.view(), s) == 0; }
  friend bool operator!=(const Text& a, std::string_view s) { return compare_text(a.view(), s) != 0; }
  template <size_t M>
  friend bool operator==(const Text& a, const Text<M>& o) {
    return compare_text(a.view(), o.view()) == 0;
  }
};

// Integer value of a packed decimal field (value * 10^d).
int64_t unpack_decimal(const uint8_t* p, int digits);
// Stores an integer value into a packed decimal field; clamps to t digits.
void pack_decimal(uint8_t* p, int digits, int64_t v);
inline int64_t pow10i(int d) {
  int64_t r = 1;
  while (d-- > 0) r *= 10;
  return r;
}

template <int T, int D>
struct Decimal {
  static_assert(T > 0 && T <= 18 && D >= 0 && D <= T);
  static constexpr int digits = T;
  static constexpr int decimals = D;
  static constexpr size_t width = (T + 2) / 2;
  std::array<uint8_t, width> b{};

  Decimal() { b[width - 1] = 0x0C; }
  Decimal(const Decimal&) = default;
  int64_t scaled() const { return unpack_decimal(b.data(), T); }
  void set_scaled(int64_t v) { pack_decimal(b.data(), T, v); }
  double value() const { return static_cast<double>(scaled()) / static_cast<double>(pow10i(D)); }
  operator double() const { return value(); }
  Decimal& operator=(double v) {
    const int64_t lim = pow10i(T) - 1;
    auto u = round_units(v, D);
    int64_t r = u ? *u : (!std::isfinite(v) ? 0 : v < 0 ? -lim : lim);
    if (r > lim) r = lim;
    if (r < -lim) r = -lim;
    set_scaled(r);
    return *this;
  }
  Decimal& operator=(const Decimal& o) = default;
  Decimal& operator+=(double v) { return *this = value() + v; }
  Decimal& operator-=(double v) { return *this = value() - v; }
};

template <typename I>
struct Int {
  static constexpr size_t width = sizeof(I);
  std::array<uint8_t, sizeof(I)> b{};

  I value() const {
    using U = std::make_unsigned_t<I>;
    U u = 0;
    for (size_t i = 0; i < sizeof(I); ++i) u |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    return static_cast<I>(u);
  }
  operator I() const { return value(); }
  void set(I v) {
    using U = std::make_unsigned_t<I>;
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(I); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  }
  // Storing a number cuts toward zero and clamps to the type's range.
  Int& operator=(double v) {
    double t = cut(v);
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (!(t >= lo)) t = lo;  // also catches NaN
    if (t > hi) t = hi;
    set(static_cast<I>(t));
    return *this;
  }
  Int& operator=(int v) { return *this = static_cast<double>(v); }
  Int& operator=(long v) { return *this = static_cast<double>(v); }
};

using Long = Int<int32_t>;
using Short = Int<int16_t>;

}  // namespace pay
