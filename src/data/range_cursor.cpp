#include "data/range_cursor.h"

namespace pay {

Status status_of(const DataFile& f) {
  if (f.error() == kOk) return Status();
  std::string text = f.error_text().empty() ? error_text_of(f.error()) : f.error_text();
  return Status::Error(f.error(), f.def().file_name + ": " + text);
}

int RangeCursorBase::step() {
  if (!status_.ok()) status_ = Status();
  if (!started_) {
    started_ = true;
    if (from_first_) {
      f_.set_start(key_);
    } else {
      f_.set(key_);
    }
    if (f_.error() != kOk) {
      status_ = status_of(f_);
      return f_.error();
    }
  }
  f_.next();
  int rc = f_.error();
  if (rc != kOk && rc != kEndOfFile) status_ = status_of(f_);
  return rc;
}

}  // namespace pay
