// RangeCursor: walks the records of one key range in key order, and tells the
// end of the range from a read that failed.
//
//   s.MAD.CD = code;                                  // the range's key fields
//   RangeCursor c(s.MAD, s.MAD.KEY, [&] { return code_of(s.MAD.CD) == code; });
//   while (c.next()) { ... the record is in s.MAD's buffer ... }
//   if (!c.status().ok()) return c.status();          // never a short list
//
// The first next() positions before the first entry >= the buffer's key value
// (DataFile::set) and reads it; each later one reads the next record. next()
// is false at the range's end (end of file, or a record `in_range` refuses),
// and on any other failure: a held record (33), a damaged one (48), a file
// system error. status() then says which: OK at the end, else the record
// layer's code and text with the file's name in front. After a damaged
// record (48) next() may be called again to go on past it; after any other
// error the cursor stays stopped.
#pragma once

#include <utility>

#include "data/record_file.h"
#include "platform/status.h"

namespace pay {

// The record layer's error of `f` as a Status: OK when there is none, else
// its code and text with the file's name in front ("EMPADJ.DAT: ...").
Status status_of(const DataFile& f);

class RangeCursorBase {
 public:
  RangeCursorBase(DataFile& f, const Key& k, bool from_first = false) : f_(f), key_(k), from_first_(from_first) {}
  const Status& status() const { return status_; }
  // True after next() returned false at the end of the range.
  bool at_end() const { return done_ && status_.ok(); }

 protected:
  // Reads the next record: kOk, kEndOfFile, or the error (status_ set).
  int step();
  bool stop_at_end() {
    done_ = true;
    status_ = Status();
    return false;
  }

  DataFile& f_;
  Key key_;
  bool from_first_;  // set_start: from the first entry, whatever the buffer holds
  bool started_ = false;
  bool done_ = false;
  Status status_;
};

template <class InRange>
class RangeCursor : public RangeCursorBase {
 public:
  RangeCursor(DataFile& f, const Key& k, InRange in_range, bool from_first = false)
      : RangeCursorBase(f, k, from_first), in_range_(std::move(in_range)) {}
  bool next() {
    if (done_) return false;
    int rc = step();
    if (rc == kEndOfFile) return stop_at_end();
    if (rc != kOk) {
      done_ = rc != kDamagedRecord;
      return false;
    }
    if (!in_range_()) return stop_at_end();
    return true;
  }

 private:
  InRange in_range_;
};

// The whole file in the order of key `k`, from its first entry (whatever
// the buffer holds: a key below blanks is not skipped).
inline auto file_cursor(DataFile& f, const Key& k) {
  return RangeCursor(
      f, k, [] { return true; }, true);
}

}  // namespace pay
