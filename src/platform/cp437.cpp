#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pay {
namespace {

// Code page 437: 0x00-0x1F (PC glyphs), then 0x7F-0xFF. 0x20-0x7E are ASCII.
constexpr char32_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t kHigh[129] = {
    0x2302,                                                          // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t table_entry(unsigned code) {
  if (code < 0x20) return kLow[code];
  if (code < 0x7F) return code;
  return kHigh[code - 0x7F];
}

// Characters outside ASCII that have a code page 437 form: the glyphs of
// the table plus look-alikes, sorted by character for binary search.
struct Reverse {
  char32_t ch;
  uint8_t code;
};

constexpr Reverse kAliases[] = {
    {0x03B2, 0xE1},  // Greek small beta: sharp s
    {0x03BC, 0xE6},  // Greek small mu: micro sign
    {0x2126, 0xEA},  // ohm sign: Omega
    {0x2205, 0xED},  // empty set: phi
    {0x03D5, 0xED},  // phi symbol
    {0x2208, 0xEE},  // element of: epsilon
    {0x2211, 0xE4},  // n-ary summation: Sigma
    {0x00F0, 0xEB},  // eth: delta
};

constexpr auto make_reverse() {
  constexpr std::size_t n = 31 + 129 + std::size(kAliases);
  std::array<Reverse, n> r{};
  std::size_t i = 0;
  for (unsigned c = 1; c < 0x20; ++c) r[i++] = {kLow[c], static_cast<uint8_t>(c)};
  for (unsigned c = 0x7F; c <= 0xFF; ++c) r[i++] = {kHigh[c - 0x7F], static_cast<uint8_t>(c)};
  for (const Reverse& a : kAliases) r[i++] = a;
  std::sort(r.begin(), r.end(), [](const Reverse& a, const Reverse& b) { return a.ch < b.ch; });
  return r;
}

constexpr auto kReverse = make_reverse();

}  // namespace

char32_t to_unicode(uint8_t code) { return table_entry(code); }

char32_t screen_glyph(uint8_t code) { return code == 0 ? U' ' : table_entry(code); }

std::optional<uint8_t> from_unicode(char32_t ch) {
  if (ch < 0x80) return static_cast<uint8_t>(ch);  // ASCII and the controls
  auto it =
      std::lower_bound(kReverse.begin(), kReverse.end(), ch, [](const Reverse& r, char32_t c) { return r.ch < c; });
  if (it != kReverse.end() && it->ch == ch) return it->code;
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

Utf8Step decode_utf8(std::string_view bytes) {
  using S = Utf8Step::Status;
  if (bytes.empty()) return {S::kIncomplete, 0, 0};
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  if (b0 < 0x80) return {S::kOk, b0, 1};
  std::size_t len;
  char32_t ch;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, ch = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, ch = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, ch = b0 & 0x07, min = 0x10000;
  } else {
    return {S::kInvalid, 0, 1};  // continuation byte, overlong lead, or > U+10FFFF
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= bytes.size()) return {S::kIncomplete, 0, bytes.size()};
    const auto b = static_cast<uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80) return {S::kInvalid, 0, i};
    ch = (ch << 6) | (b & 0x3F);
    // Reject overlong forms, surrogates and values past U+10FFFF as early
    // as the second byte allows.
    if (i == 1) {
      if (len == 3 && b0 == 0xE0 && b < 0xA0) return {S::kInvalid, 0, 1};
      if (len == 3 && b0 == 0xED && b >= 0xA0) return {S::kInvalid, 0, 1};
      if (len == 4 && b0 == 0xF0 && b < 0x90) return {S::kInvalid, 0, 1};
      if (len == 4 && b0 == 0xF4 && b >= 0x90) return {S::kInvalid, 0, 1};
    }
  }
  if (ch < min) return {S::kInvalid, 0, len};
  return {S::kOk, ch, len};
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) append_utf8(out, screen_glyph(static_cast<uint8_t>(c)));
  return out;
}

std::optional<std::string> utf8_to_cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    Utf8Step step = decode_utf8(utf8);
    if (step.status != Utf8Step::Status::kOk) return std::nullopt;
    std::optional<uint8_t> code = from_unicode(step.ch);
    if (!code) return std::nullopt;
    out.push_back(static_cast<char>(*code));
    utf8.remove_prefix(step.length);
  }
  return out;
}

std::string utf8_to_cp437_lossy(std::string_view utf8, char replacement, std::size_t* replaced) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t count = 0;
  while (!utf8.empty()) {
    Utf8Step step = decode_utf8(utf8);
    std::optional<uint8_t> code;
    if (step.status == Utf8Step::Status::kOk) code = from_unicode(step.ch);
    if (code) {
      out.push_back(static_cast<char>(*code));
    } else {
      out.push_back(replacement);
      ++count;
    }
    utf8.remove_prefix(std::max<std::size_t>(step.length, 1));
  }
  if (replaced) *replaced = count;
  return out;
}

}  // namespace pay
