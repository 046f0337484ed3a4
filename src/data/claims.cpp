#include "data/claims.h"

#include <cerrno>

#include "data/field.h"
#include "data/record_file.h"

namespace pay {

namespace {

constexpr uint64_t kRealDates = 100 * 12 * 31;  // 37,200

std::string padded(std::string_view s, size_t n) {
  std::string r = upper(s.substr(0, std::min(s.size(), n)));
  r.resize(n, ' ');
  return r;
}

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The date part of a claim's byte: distinct for distinct calendar dates.
uint64_t date_part(std::string_view date) {
  const std::string d = padded(date, 8);
  const int m1 = d[0] == ' ' ? 0 : digit(d[0]), m2 = digit(d[1]);
  const int d1 = digit(d[3]), d2 = digit(d[4]), y1 = digit(d[6]), y2 = digit(d[7]);
  if (d[2] == '/' && d[5] == '/' && m1 >= 0 && m2 >= 0 && d1 >= 0 && d2 >= 0 && y1 >= 0 && y2 >= 0) {
    const int mm = m1 * 10 + m2, dd = d1 * 10 + d2, yy = y1 * 10 + y2;
    if (mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31) return uint64_t((yy * 12 + mm - 1) * 31 + dd - 1);
  }
  // Not a calendar date: a byte of its own range, shared perhaps with other
  // such texts (which only ever refuses).
  uint32_t h = 2166136261u;
  for (unsigned char c : d) h = (h ^ c) * 16777619u;
  return kRealDates + h % (Claims::kEmployeeSpan - kRealDates);
}

}  // namespace

Claims::Claims(Env* env, std::string dir) : env_(env ? env : posix_env()), path_(dir + "/" + kFileName) {}

Claims::~Claims() = default;  // closing the file drops every lock it holds

uint64_t Claims::employee_first(std::string_view employee) {
  const std::string e = padded(employee, 3);
  const uint64_t code = uint64_t(uint8_t(e[0])) << 16 | uint64_t(uint8_t(e[1])) << 8 | uint8_t(e[2]);
  return 1 + (code << 17);
}

uint64_t Claims::byte_of(std::string_view employee, std::string_view date) {
  return employee_first(employee) + date_part(date);
}

Status Claims::open(bool create) {
  if (file_) return Status();
  IoStatus s = create ? env_->open_or_create(path_, &file_) : env_->open(path_, &file_);
  if (!s.ok()) {
    file_.reset();
    return Status::Error(s.err == ENOENT ? kFileNotFound : kSystemError, s.msg);
  }
  return Status();
}

Status Claims::lock(uint64_t off, uint64_t len) {
  if (Status st = open(true); !st.ok()) return Status::Error(kSystemError, st.text());
  IoStatus s = file_->lock(off, len, LockKind::Exclusive, false);
  if (s.ok()) return Status();
  if (s.err == EAGAIN) return Status::Error(kNotAvailable, error_text_of(kNotAvailable));
  return Status::Error(kSystemError, s.msg);
}

Status Claims::take(std::string_view employee, std::string_view date) {
  const uint64_t b = byte_of(employee, date);
  if (held_.count(b) || ranges_.count(employee_first(employee))) return Status();
  Status st = lock(b, 1);
  if (st.ok()) held_.insert(b);
  return st;
}

void Claims::release(std::string_view employee, std::string_view date) {
  const uint64_t b = byte_of(employee, date);
  if (!held_.erase(b) || !file_) return;
  // Inside a range this holder has whole, the byte stays locked by the range.
  if (!ranges_.count(employee_first(employee))) file_->unlock(b, 1);
}

bool Claims::holds(std::string_view employee, std::string_view date) const {
  return held_.count(byte_of(employee, date)) || ranges_.count(employee_first(employee));
}

bool Claims::held_elsewhere(std::string_view employee, std::string_view date) {
  if (!open(false).ok()) return false;
  return file_->locked_by_other(byte_of(employee, date), 1);
}

Status Claims::take_employee(std::string_view employee) {
  const uint64_t first = employee_first(employee);
  if (ranges_.count(first)) return Status();
  Status st = lock(first, kEmployeeSpan);
  if (st.ok()) ranges_.insert(first);
  return st;
}

void Claims::release_employee(std::string_view employee) {
  const uint64_t first = employee_first(employee);
  if (!ranges_.erase(first) || !file_) return;
  // Claims on single dates held before stay locked all the while: only the
  // gaps between them are unlocked.
  uint64_t from = first;
  for (auto it = held_.lower_bound(first); it != held_.end() && *it < first + kEmployeeSpan; ++it) {
    if (*it > from) file_->unlock(from, *it - from);
    from = *it + 1;
  }
  if (first + kEmployeeSpan > from) file_->unlock(from, first + kEmployeeSpan - from);
}

bool Claims::holds_employee(std::string_view employee) const { return ranges_.count(employee_first(employee)) != 0; }

bool Claims::employee_held_elsewhere(std::string_view employee) {
  if (!open(false).ok()) return false;
  return file_->locked_by_other(employee_first(employee), kEmployeeSpan);
}

}  // namespace pay
