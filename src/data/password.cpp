#include "data/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "data/field.h"

namespace pay {

namespace {

const char kAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// `chars` characters of 6 bits each from the bytes, most significant first.
std::string encode(const unsigned char* bytes, int chars) {
  std::string out;
  int bit = 0;
  for (int c = 0; c < chars; ++c) {
    int v = 0;
    for (int k = 0; k < 6; ++k, ++bit) v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
    out.push_back(kAlphabet[v]);
  }
  return out;
}

std::optional<std::string> digest(std::string_view typed, const std::string& salt) {
  std::string pw(rtrim(typed));
  unsigned char out[32];
  if (PKCS5_PBKDF2_HMAC(pw.data(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                        int(salt.size()), kPasswordRounds, EVP_sha256(), sizeof out, out) != 1)
    return std::nullopt;
  OPENSSL_cleanse(pw.data(), pw.size());
  return encode(out, 10);
}

}  // namespace

std::optional<std::string> password_field(std::string_view typed) {
  if (rtrim(typed).empty()) return std::string(15, ' ');
  unsigned char salt_bytes[3];
  if (RAND_bytes(salt_bytes, sizeof salt_bytes) != 1) return std::nullopt;
  std::string salt = encode(salt_bytes, 4);
  auto d = digest(typed, salt);
  if (!d) return std::nullopt;
  return std::string(1, kPasswordMark) + salt + *d;
}

bool password_matches(std::string_view field, std::string_view typed) {
  std::string_view f = rtrim(field);
  if (f.empty()) return rtrim(typed).empty();
  if (f[0] != kPasswordMark) return compare_text(f, rtrim(typed)) == 0;
  if (field.size() < 15) return false;
  std::string salt(field.substr(1, 4));
  auto d = digest(typed, salt);
  if (!d) return false;
  return CRYPTO_memcmp(d->data(), field.data() + 5, 10) == 0;
}

}  // namespace pay
