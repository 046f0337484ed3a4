// The stations signed on to a data directory.
//
// STATIONS.LCK in the data directory holds no data, only byte-range locks
// (open-file-description locks, which a file server passes between
// machines; nothing travels through memory):
//   byte 0              shared by every running program from start-up to
//                       exit; exclusive while a new year is started, so no
//                       other program runs meanwhile;
//   bytes 1..kSeats     each running program holds one exclusively (its
//                       seat), so a station can count the others.
// A lock dies with its process, so a station that crashed holds nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace pay {

class Stations {
 public:
  static constexpr const char* kFileName = "STATIONS.LCK";
  static constexpr int kSeats = 256;

  Stations(Env* env, std::string dir);
  ~Stations();

  // Opens (or creates) the lock file and takes a free seat.
  IoStatus open();
  // Byte 0 shared; false when a station holds it exclusively.
  bool try_shared();
  // Byte 0 exclusive (from shared or from nothing); false while another
  // station holds it. A shared lock held before is kept on failure.
  bool try_exclusive();
  // From exclusive back to shared (never refused).
  void to_shared();
  void release();
  // Seats held by other stations.
  int others();
  bool is_open() const { return file_ != nullptr; }
  bool exclusive() const { return state_ == 2; }

 private:
  Env* env_;
  std::string path_;
  std::unique_ptr<EnvFile> file_;
  int seat_ = 0;
  int state_ = 0;  // 0 nothing, 1 shared, 2 exclusive
};

}  // namespace pay
