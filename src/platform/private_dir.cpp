/*
 * Creates a scratch directory under a temporary base and marks it as in use with a lock on a file
 * inside it. Before creating one, it sweeps the same base for directories whose lock can be taken,
 * since their owner has gone. The descriptor kept in held_ carries the lock, so it must stay open
 * as long as path_ is set.
 */
#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace pay {

namespace {

constexpr const char* kPrefix = "pay-";
constexpr const char* kHeld = "/.held";

bool lock(int fd, short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  // The lock belongs to this open descriptor, not the process, so a sweep also finds directories
  // held elsewhere in the same process taken. A conflict fails at once instead of waiting.
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Directories of this user under `base` that no running process holds.
void sweep(const std::string& base) {
  DIR* d = ::opendir(base.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() != std::strlen(kPrefix) + 6 || n.compare(0, std::strlen(kPrefix), kPrefix) != 0) continue;
    const std::string dir = base + "/" + n;
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    int fd = ::open((dir + kHeld).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      // Not held yet (being made this moment) or from before locks were kept.
      if (errno == ENOENT && std::time(nullptr) - st.st_mtime > 3600) stale.push_back(dir);
      continue;
    }
    // A write lock conflicts with the holder's read lock, so getting it means nobody holds the
    // directory.
    if (lock(fd, F_WRLCK)) stale.push_back(dir);
    ::close(fd);
  }
  ::closedir(d);
  for (const std::string& dir : stale) remove_private_dir(dir);
}

}  // namespace

PrivateDir::~PrivateDir() { remove(); }

void PrivateDir::remove() {
  if (path_.empty()) return;
  // Deleted before the lock is released, so no sweep sees it as stale meanwhile.
  remove_private_dir(path_);
  if (held_ >= 0) ::close(held_);
  held_ = -1;
  path_.clear();
}

Status PrivateDir::make(size_t max_len) {
  remove();
  std::vector<std::string> bases;
  if (const char* t = std::getenv("TMPDIR"); t && *t) bases.emplace_back(t);
  bases.emplace_back("/tmp");
  std::string error;
  for (std::string base : bases) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string tmpl = base + "/" + kPrefix + "XXXXXX";
    // mkdtemp replaces the X's in place, so the length is already final: "/tmp/pay-XXXXXX" needs
    // max_len of at least 15.
    if (tmpl.size() > max_len) continue;
    sweep(base);
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {  // mode 0700
      error = base + ": " + std::strerror(errno);
      continue;
    }
    const std::string dir(buf.data());
    int fd = ::open((dir + kHeld).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || !lock(fd, F_RDLCK)) {
      error = dir + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      remove_private_dir(dir);
      continue;
    }
    path_ = dir;
    held_ = fd;
    return Status();
  }
  // A file system error (the record layer's 90) with the reason.
  return Status::FromIo(IoStatus{.err = ENOENT, .msg = error.empty() ? "no directory for scratch files" : error});
}

// Failures are ignored; a subdirectory survives unlink, and rmdir then leaves the directory
// standing.
void remove_private_dir(const std::string& dir) {
  if (dir.empty()) return;
  if (DIR* d = ::opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) ::unlink((dir + "/" + n).c_str());
  }
  ::rmdir(dir.c_str());
}

}  // namespace pay
