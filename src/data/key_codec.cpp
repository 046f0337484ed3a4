#include "data/key_codec.h"

#include "data/field.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

int KeyDef::encoded_width() const {
  int w = 0;
  for (const auto& p : parts) w += p.type == KeyPart::Decimal ? 8 : p.width;
  return w + 4;
}

std::string encode_entry(const KeyDef& k, const uint8_t* rec, int32_t recno) {
  std::string e;
  e.reserve(k.encoded_width());
  for (const auto& p : k.parts) {
    const uint8_t* f = rec + p.offset;
    switch (p.type) {
      case KeyPart::Text:
        for (int i = 0; i < p.width; ++i) e.push_back(char(f[i] == 0 ? ' ' : upper437(f[i])));
        break;
      case KeyPart::Long: {
        uint32_t v = get32(f) ^ 0x80000000u;
        for (int s = 24; s >= 0; s -= 8) e.push_back(char(v >> s));
        break;
      }
      case KeyPart::Short: {
        uint16_t w = uint16_t(get16(f) ^ 0x8000u);
        e.push_back(char(w >> 8));
        e.push_back(char(w));
        break;
      }
      case KeyPart::Decimal: {
        uint64_t v = uint64_t(unpack_decimal(f, p.digits)) ^ 0x8000000000000000ull;
        for (int s = 56; s >= 0; s -= 8) e.push_back(char(v >> s));
        break;
      }
    }
  }
  uint8_t rn[4];
  put_be32(rn, uint32_t(recno));
  e.append(reinterpret_cast<char*>(rn), 4);
  return e;
}

int32_t recno_of_entry(const std::string& e) {
  return int32_t(get_be32(reinterpret_cast<const uint8_t*>(e.data() + e.size() - 4)));
}

bool key_all_blank(const KeyDef& k, const uint8_t* rec) {
  for (const auto& p : k.parts) {
    const uint8_t* f = rec + p.offset;
    switch (p.type) {
      case KeyPart::Text:
        for (int i = 0; i < p.width; ++i)
          if (f[i] != ' ' && f[i] != 0) return false;
        break;
      case KeyPart::Long:
        if (get32(f) != 0) return false;
        break;
      case KeyPart::Short:
        if (get16(f) != 0) return false;
        break;
      case KeyPart::Decimal:
        if (unpack_decimal(f, p.digits) != 0) return false;
        break;
    }
  }
  return true;
}

}  // namespace pay
