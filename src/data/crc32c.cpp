#include "data/crc32c.h"

#include <array>
#include <cstring>

namespace pay {
namespace {

constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kTable = make_table();

uint32_t crc_soft(const uint8_t* p, size_t n, uint32_t c) {
  while (n--) c = kTable[(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t crc_hard(const uint8_t* p, size_t n, uint32_t c) {
  uint64_t c64 = c;
  while (n >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    c64 = __builtin_ia32_crc32di(c64, v);
    p += 8;
    n -= 8;
  }
  c = static_cast<uint32_t>(c64);
  while (n--) c = __builtin_ia32_crc32qi(c, *p++);
  return c;
}
// Three independent streams hide the latency of the crc32 instruction (three
// cycles, one issued per cycle): a run of 3 * kBlock bytes is split in three
// blocks whose CRCs are computed side by side and then joined. The CRC state
// update is linear, so crc(A B, s) = shift(crc(A, s)) ^ crc(B, 0), where
// shift moves a state over kBlock zero bytes; shift_table() holds it for
// each byte of the state.
constexpr size_t kBlock = 680;
struct ShiftTable {
  uint32_t t[4][256];
};
__attribute__((target("sse4.2"))) ShiftTable make_shift() {
  ShiftTable s{};
  for (int k = 0; k < 4; ++k)
    for (uint32_t b = 0; b < 256; ++b) {
      uint64_t c = uint64_t(b) << (8 * k);
      for (size_t i = 0; i < kBlock; i += 8) c = __builtin_ia32_crc32di(c, 0);
      s.t[k][b] = uint32_t(c);
    }
  return s;
}
const ShiftTable& shift_table() {
  static const ShiftTable t = make_shift();  // constant once made
  return t;
}
uint32_t shift(const ShiftTable& s, uint32_t c) {
  return s.t[0][c & 0xff] ^ s.t[1][(c >> 8) & 0xff] ^ s.t[2][(c >> 16) & 0xff] ^ s.t[3][c >> 24];
}
__attribute__((target("sse4.2"))) uint32_t crc_hard3(const uint8_t* p, size_t n, uint32_t c) {
  const ShiftTable& s = shift_table();
  while (n >= 3 * kBlock) {
    uint64_t c0 = c, c1 = 0, c2 = 0;
    for (size_t i = 0; i < kBlock; i += 8) {
      uint64_t a, b, d;
      std::memcpy(&a, p + i, 8);
      std::memcpy(&b, p + kBlock + i, 8);
      std::memcpy(&d, p + 2 * kBlock + i, 8);
      c0 = __builtin_ia32_crc32di(c0, a);
      c1 = __builtin_ia32_crc32di(c1, b);
      c2 = __builtin_ia32_crc32di(c2, d);
    }
    c = shift(s, shift(s, uint32_t(c0)) ^ uint32_t(c1)) ^ uint32_t(c2);
    p += 3 * kBlock;
    n -= 3 * kBlock;
  }
  return crc_hard(p, n, c);
}
bool have_hard() {
  static const bool h = __builtin_cpu_supports("sse4.2");  // a CPU property, set once
  return h;
}
#endif

}  // namespace

uint32_t crc32c(const void* data, size_t n, uint32_t crc) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = ~crc;
#if defined(__x86_64__)
  if (have_hard()) return ~(n >= 3 * kBlock ? crc_hard3(p, n, c) : crc_hard(p, n, c));
#endif
  return ~crc_soft(p, n, c);
}

}  // namespace pay
