#include "data/record_file.h"

#include <cassert>
#include <cstring>

#include "data/crc32c.h"
#include "data/page_cache.h"
#include "data/record_format.h"

namespace pay {

using namespace format;

uint32_t format::slot_crc(int32_t recno, uint8_t state, const uint8_t* rec, size_t n) {
  uint8_t head[5];
  put32(head, uint32_t(recno));
  head[4] = state;
  return crc32c(rec, n, crc32c(head, 5));
}

uint32_t format::journal_crc(const uint8_t* j, uint32_t slot_size) {
  return crc32c(j + kJnImage, slot_size, crc32c(j, kJnCrc));
}

uint32_t format::redo_crc(const uint8_t* e, uint32_t slot_size) {
  uint32_t c = crc32c(e, kRdCrc);
  if (get32(e + kRdKind) != kRedoLazy) c = crc32c(e + kRdKind, 4, c);
  return crc32c(e + kRdOld, 2 * size_t(slot_size), c);
}

bool format::key_tail(const uint8_t* ih, uint32_t* slots, uint32_t* left_out) {
  const bool known = get32(ih + kHxTailCrc) == crc32c(ih + kHxSlots, kHxTailCrc - kHxSlots);
  *slots = known ? get32(ih + kHxSlots) : 0;
  *left_out = known ? get32(ih + kHxLeftOut) : 0;
  return known;
}

void format::set_key_tail(uint8_t* ih, uint32_t slots, uint32_t left_out) {
  put32(ih + kHxSlots, slots);
  put32(ih + kHxLeftOut, left_out);
  put32(ih + kHxTailCrc, crc32c(ih + kHxSlots, kHxTailCrc - kHxSlots));
}

namespace {

// Checksum of the record length and the key definitions.
uint32_t signature_of(const FileDef& d) {
  std::string s = std::to_string(d.record_length);
  for (const auto& k : d.keys) {
    s += "|" + std::to_string(k.unique) + std::to_string(k.all_records);
    for (const auto& p : k.parts)
      s += "," + std::to_string(p.type) + ":" + std::to_string(p.offset) + ":" + std::to_string(p.width) + ":" +
           std::to_string(p.digits);
  }
  return crc32c(s.data(), s.size());
}

}  // namespace

const char* error_text_of(int code) {
  switch (code) {
    case kOk: return "";
    case kFileNotFound: return "FILE NOT FOUND";
    case kAccessDenied: return "ACCESS DENIED";
    case kNotAvailable: return "RECORD NOT AVAILABLE";
    case kEndOfFile: return "END OF FILE";
    case kRecordNotFound: return "RECORD NOT FOUND";
    case kInvalidFile: return "INVALID DATA FILE";
    case kNotOpen: return "FILE NOT OPEN";
    case kDuplicateKey: return "CREATES DUPLICATE KEY";
    case kAlreadyHeld: return "RECORD IS ALREADY HELD";
    case kRebuildKeys: return "KEY FILE MUST BE REBUILT";
    case kInvalidDeclaration: return "INVALID RECORD DECLARATION";
    case kDamagedRecord: return "RECORD DAMAGED";
    case kKeysBehind: return "CHANGE MADE; KEYS NOT UPDATED";
    default: return "FILE SYSTEM ERROR";
  }
}

DataFile::DataFile(const FileDef& def, uint8_t* buffer)
    : def_(def), buf_(buffer), cache_(std::make_unique<PageCache>()) {
  slot_size_ = slot_size_for(def_.record_length);
  signature_ = signature_of(def_);
  // The overwrite journal keeps a whole slot in the header page.
  assert(kDhJournal + kJnImage + slot_size_ <= kPage);
}

DataFile::~DataFile() {
  if (open_) close();
}

Env* DataFile::env() const { return opt_.env ? opt_.env : posix_env(); }

std::string DataFile::path() const { return opt_.dir + "/" + def_.file_name; }
std::string DataFile::key_path() const {
  std::string p = path();
  auto dot = p.rfind('.');
  return (dot == std::string::npos ? p : p.substr(0, dot)) + ".IDX";
}

void DataFile::fail(int code, const std::string& detail) {
  if (code != kDamagedRecord) damaged_at_ = 0;
  err_ = code;
  err_text_ = error_text_of(code);
  if ((code == kSystemError || code == kAccessDenied || code == kInvalidFile || code == kDamagedRecord ||
       code == kKeysBehind) &&
      !detail.empty())
    err_text_ += ": " + detail;
}

void DataFile::fail_write(int code, const char* done, const char* maybe) {
  if (code != kKeysBehind) return fail(code, err_detail_);
  damaged_at_ = 0;
  err_ = code;
  err_text_ = std::string(unsure_ ? maybe : done) + "; KEYS NOT UPDATED: " + err_detail_ +
              " (they are rebuilt from the records at the next use of the file)";
}

void DataFile::clear() {
  if (blank_.size() == def_.record_length)
    std::memcpy(buf_, blank_.data(), def_.record_length);
  else
    std::memset(buf_, ' ', def_.record_length);
}

}  // namespace pay
