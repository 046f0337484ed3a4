// Key values as the key file stores them: an entry is the encoded key value of
// a record followed by its record number, so that memcmp order is key order
// (see record_format.h for the encoding).
#pragma once

#include <cstdint>
#include <string>

#include "data/record_file.h"

namespace pay {

// The entry of `rec` (record number `recno`) in key `k`.
std::string encode_entry(const KeyDef& k, const uint8_t* rec, int32_t recno);

// The record number an entry ends with.
int32_t recno_of_entry(const std::string& e);

// True when every component of the key is blank text or a zero number in rec.
bool key_all_blank(const KeyDef& k, const uint8_t* rec);

// True when a blank-excluded key leaves `rec` out: the one exclusion rule.
inline bool key_excludes(const KeyDef& k, const uint8_t* rec) { return !k.all_records && key_all_blank(k, rec); }

}  // namespace pay
