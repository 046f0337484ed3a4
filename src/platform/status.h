// Status: the outcome of an operation that can fail, as a value: a code and a
// text. Every layer above the record files returns it; the record files keep
// their own error()/error_text(), which data/range_cursor.h turns into one.
//
//   Status st = calculate(...);
//   if (!st.ok()) return st;                 // handed up unchanged
//   return Status::Error(kSystemError, "EMPTRN.DAT: disk full");
//
// The code is one of the record layer's error codes (data/record_file.h:
// 33 "RECORD NOT AVAILABLE", 90 "FILE SYSTEM ERROR" ...) or a program
// outcome above 1000 named where it is returned. The text is what the
// operator reads: the record layer's text, the file's name first when the
// operator needs it to act.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace pay {

struct IoStatus;

class Status {
 public:
  // Success.
  Status() = default;
  static Status OK() { return Status(); }
  // A failure; a code of 0 is taken as 90, so an error is never success.
  static Status Error(int code, std::string text) { return Status(code == 0 ? 90 : code, std::move(text)); }
  // An operating-system failure: the record layer's code 90 ("FILE SYSTEM
  // ERROR") with the OS's message; success when `io` is.
  static Status FromIo(const IoStatus& io);

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  const std::string& text() const { return text_; }

  // The same failure with `what` in front of its text ("what: text");
  // success stays success.
  Status with_context(std::string_view what) const {
    if (ok()) return *this;
    return Status(code_, std::string(what) + ": " + text_);
  }

  friend bool operator==(const Status& a, const Status& b) { return a.code_ == b.code_ && a.text_ == b.text_; }

 private:
  Status(int code, std::string text) : code_(code), text_(std::move(text)) {}
  int code_ = 0;
  std::string text_;
};

}  // namespace pay
