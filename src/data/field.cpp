#include "data/field.h"

namespace pay {

std::string_view rtrim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

int compare_text(std::string_view a, std::string_view b) {
  size_t n = a.size() > b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : ' ';
    uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

double round_to(double v, int d) {
  if (!std::isfinite(v)) return 0;
  double scale = 1;
  for (int i = 0; i < d; ++i) scale *= 10;
  double x = std::fabs(v) * scale;
  // 1e-7 of a unit of the last place: far below any real fraction of a cent,
  // far above the error of a double holding a money amount.
  double r = std::floor(x + 0.5 + 1e-7);
  return std::copysign(r / scale, v);
}

std::optional<int64_t> round_units(double v, int d) {
  if (!std::isfinite(v) || d < 0 || d > 18) return std::nullopt;
  double r = round_to(v, d) * static_cast<double>(pow10i(d));
  if (!(std::fabs(r) < 1e18)) return std::nullopt;
  return std::llround(r);
}

int64_t unpack_decimal(const uint8_t* p, int digits) {
  int width = (digits + 2) / 2;
  int nibbles = width * 2;  // the last one is the sign
  int64_t v = 0;
  for (int i = 0; i < nibbles - 1; ++i) {
    uint8_t byte = p[i / 2];
    int nib = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
    if (nib > 9) nib = 0;  // a damaged digit reads as zero rather than garbage
    v = v * 10 + nib;
  }
  int sign = p[width - 1] & 0x0F;
  return (sign == 0x0D || sign == 0x0B) ? -v : v;
}

void pack_decimal(uint8_t* p, int digits, int64_t v) {
  int width = (digits + 2) / 2;
  bool neg = v < 0;
  uint64_t u = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  uint64_t lim = static_cast<uint64_t>(pow10i(digits)) - 1;
  if (u > lim) u = lim;
  if (u == 0) neg = false;
  int nibbles = width * 2;
  std::memset(p, 0, width);
  p[width - 1] = neg ? 0x0D : 0x0C;
  for (int i = nibbles - 2; i >= 0; --i) {
    int nib = static_cast<int>(u % 10);
    u /= 10;
    if (i % 2 == 0)
      p[i / 2] |= static_cast<uint8_t>(nib << 4);
    else
      p[i / 2] |= static_cast<uint8_t>(nib);
  }
}

}  // namespace pay
