#include "data/stations.h"

#include <cerrno>

namespace pay {

Stations::Stations(Env* env, std::string dir) : env_(env ? env : posix_env()), path_(dir + "/" + kFileName) {}

Stations::~Stations() { release(); }

IoStatus Stations::open() {
  if (file_) return {};
  std::unique_ptr<EnvFile> f;
  IoStatus s = env_->open_or_create(path_, &f);
  if (!s.ok()) return s;
  for (int seat = 1; seat <= kSeats; ++seat) {
    IoStatus l = f->lock(uint64_t(seat), 1, LockKind::Exclusive, false);
    if (l.ok()) {
      seat_ = seat;
      file_ = std::move(f);
      return {};
    }
    if (l.err != EAGAIN) return l;
  }
  return IoStatus::Errno(EBUSY, "every station seat of " + path_ + " is taken");
}

bool Stations::try_shared() {
  if (!file_) return false;
  if (state_ == 1) return true;
  if (!file_->lock(0, 1, LockKind::Shared, false).ok()) return false;
  state_ = 1;
  return true;
}

bool Stations::try_exclusive() {
  if (!file_) return false;
  if (state_ == 2) return true;
  if (!file_->lock(0, 1, LockKind::Exclusive, false).ok()) return false;
  state_ = 2;
  return true;
}

void Stations::to_shared() {
  if (!file_ || state_ != 2) return;
  // Converting an exclusive lock to a shared one cannot conflict.
  if (file_->lock(0, 1, LockKind::Shared, false).ok()) state_ = 1;
}

void Stations::release() {
  if (!file_) return;
  file_->unlock(0, uint64_t(kSeats) + 1);
  file_.reset();
  state_ = 0;
  seat_ = 0;
}

int Stations::others() {
  if (!file_) return 0;
  int n = 0;
  for (int seat = 1; seat <= kSeats; ++seat)
    if (seat != seat_ && file_->locked_by_other(uint64_t(seat), 1)) ++n;
  return n;
}

}  // namespace pay
