// Calculation claims: at most one station at a time works on the pay check of
// one employee and date.
//
// A claim is an open-file-description lock (exclusive, one byte) in the lock
// file PAYCLAIM.LCK of the data directory. The file holds no data; only its
// lock bytes count, so it works wherever byte-range locks reach the file
// server (NFS, SMB) and nothing travels through a shared mapping. The system
// drops the lock when the station ends in any way, kill -9 included, so a
// claim is live exactly while its station is alive and holds it.
//
// The byte of a pair is 1 + (employee << 17) + date, where employee is the
// three characters of the employee code, upper-cased (code page 437), as a
// 24-bit number, and date is (yy * 12 + mm - 1) * 31 + dd - 1 for a date
// "mm/dd/yy" (month with a blank for its leading zero), below 37,200. The
// bytes of real dates are distinct for distinct pairs, so two pairs never
// share a claim. A date text that is no calendar date gets a byte from a
// hash, above 37,200: such pairs may share a byte, which can only refuse a
// claim that was free, never grant one that is held. The bytes of one
// employee form the range [1 + (employee << 17), 1 + ((employee + 1) << 17)),
// so all claims of an employee can be taken or tested at once.
//
// A Claims object is one holder (one open description of the lock file): its
// own claims never conflict with each other; those of another object, in this
// process or another, do.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/status.h"

namespace pay {

class Claims {
 public:
  static constexpr const char* kFileName = "PAYCLAIM.LCK";

  // `env` nullptr: the real OS. The lock file is opened when first needed.
  Claims(Env* env, std::string dir);
  ~Claims();
  Claims(const Claims&) = delete;
  Claims& operator=(const Claims&) = delete;

  // Takes the claim on the pair without waiting. OK when granted (also when
  // this holder has it already); kNotAvailable when another holder has it;
  // kSystemError when the lock file cannot be opened or locked, with the
  // system's reason as the text.
  Status take(std::string_view employee, std::string_view date);
  // Ends the claim; nothing happens when this holder does not have it.
  void release(std::string_view employee, std::string_view date);
  // Whether this holder has the claim on the pair.
  bool holds(std::string_view employee, std::string_view date) const;
  // Whether another holder has the claim on the pair (a live claim). False
  // when no claim was ever taken in this directory.
  bool held_elsewhere(std::string_view employee, std::string_view date);

  // Every claim of one employee at once: granted only when no other holder
  // has a claim on any date of the employee, and while it is held no other
  // holder gets one. Same results as take.
  Status take_employee(std::string_view employee);
  void release_employee(std::string_view employee);
  // Whether this holder has every claim of the employee (take_employee).
  bool holds_employee(std::string_view employee) const;
  bool employee_held_elsewhere(std::string_view employee);

  // The lock byte of a pair, and the first byte and length of an employee's
  // range (see the top of this file).
  static uint64_t byte_of(std::string_view employee, std::string_view date);
  static uint64_t employee_first(std::string_view employee);
  static constexpr uint64_t kEmployeeSpan = uint64_t(1) << 17;

 private:
  Status open(bool create);
  Status lock(uint64_t off, uint64_t len);

  Env* env_;
  std::string path_;
  std::unique_ptr<EnvFile> file_;
  std::set<uint64_t> held_;    // bytes of the pairs held
  std::set<uint64_t> ranges_;  // first bytes of the employees held whole
};

}  // namespace pay
