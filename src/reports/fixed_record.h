// One record of a fixed-width file (the W-2 e-file, the ACH file): a line of
// a set length, blank to begin with, its fields placed by column as the
// formats' publications count them (from 1), written with CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pay {

struct FixedField {
  int pos;  // first column, from 1
  int len;
};

class FixedRecord {
 public:
  // A record of `length` blanks with its record type in `type_field`.
  FixedRecord(int length, FixedField type_field, std::string_view type) : buf_(size_t(length), ' ') {
    put(type_field, type);
  }
  // Text left-aligned and blank-filled; longer text is cut to the field.
  void put(FixedField f, std::string_view text) {
    std::string v(text.substr(0, size_t(f.len)));
    v.resize(size_t(f.len), ' ');
    buf_.replace(size_t(f.pos - 1), size_t(f.len), v);
  }
  // A count or whole cents right-aligned, zero-filled. False when negative
  // or too large for the field (the field is left as it was).
  bool put_number(FixedField f, int64_t n) {
    if (n < 0) return false;
    const std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) > f.len) return false;
    buf_.replace(size_t(f.pos - 1), size_t(f.len), std::string(size_t(f.len) - digits.size(), '0') + digits);
    return true;
  }
  void append_to(std::string* file) const {
    *file += buf_;
    *file += "\r\n";
  }

 private:
  std::string buf_;
};

}  // namespace pay
