// What the pay check units share among themselves: reading the stored check
// of a pair, sweeping a pair's lines, mending a card short of its checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "data/record_file.h"
#include "platform/status.h"
#include "session/session.h"

namespace pay::check {

// A record layer error as the operator reads it: the file's name first.
std::string file_error(const DataFile& f);
// The error of `f` as a Status, with that text.
Status failed(const DataFile& f);

// An employee code as the keys compare it.
std::string code_of(std::string_view cd);

// Keeps a record buffer's contents and puts them back when it goes.
template <class File>
class KeepBuffer {
 public:
  explicit KeepBuffer(File& f) : f_(f), kept_(f.rec()) {}
  ~KeepBuffer() { f_.rec() = kept_; }
  KeepBuffer(const KeepBuffer&) = delete;
  KeepBuffer& operator=(const KeepBuffer&) = delete;
  const auto& kept() const { return kept_; }

 private:
  File& f_;
  std::remove_reference_t<decltype(std::declval<File&>().rec())> kept_;
};

// Looks for the stored check of the pair by TRN:KEY1: OK when it is there,
// kRecordNotFound when not, kNotAvailable when it is held elsewhere, or the
// error of the read. `fresh`: read as the file is now, never from what this
// station read a moment before (a read with a hold checks the file first),
// for a decision to delete lines. The TRN buffer is left with what it held.
Status find_check(Session& s, std::string_view employee, std::string_view date, bool fresh = false);

// Deletes every pay line of the pair (the TAD:TADKEY range).
Status sweep_lines(Session& s, std::string_view employee, std::string_view date);

// Gives the card the gross of the employee's stored checks when it holds less
// (a stop between adding a check and rewriting its card). Only while no other
// station has a claim on the employee: one that does may be between those two
// writes itself. This station's own claim on the employee (a calculation)
// serves and is kept. *mended tells whether the card was rewritten. OK (also
// when the card is gone or left alone) or the error of a read or the rewrite.
Status mend_card(Session& s, const std::string& code, int32_t card, bool* mended);

}  // namespace pay::check
