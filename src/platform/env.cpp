#include "platform/env.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace pay {

IoStatus IoStatus::Errno(int e, const std::string& what) {
  return IoStatus{e, what + ": " + std::strerror(e)};
}

namespace {

class PosixFile : public EnvFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (map_) munmap(map_, map_len_);
    close(fd_);
  }

  IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        *got = done;
        return IoStatus::Errno(errno, "read " + path_);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    *got = done;
    return {};
  }

  IoStatus write(uint64_t off, const void* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = pwrite(fd_, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(off + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return IoStatus::Errno(errno, "write " + path_);
      }
      done += static_cast<size_t>(r);
    }
    return {};
  }

  IoStatus sync() override {
    if (fdatasync(fd_) != 0) return IoStatus::Errno(errno, "sync " + path_);
    return {};
  }

  IoStatus truncate(uint64_t size) override {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return IoStatus::Errno(errno, "truncate " + path_);
    return {};
  }

  IoStatus size(uint64_t* size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return IoStatus::Errno(errno, "stat " + path_);
    *size = static_cast<uint64_t>(st.st_size);
    return {};
  }

  IoStatus lock(uint64_t off, uint64_t len, LockKind kind, bool wait) override {
    struct flock fl {};
    fl.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    for (;;) {
      if (fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return {};
      if (errno == EINTR) continue;
      int e = errno == EACCES ? EAGAIN : errno;
      return IoStatus::Errno(e, "lock " + path_);
    }
  }

  IoStatus unlock(uint64_t off, uint64_t len) override {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    if (fcntl(fd_, F_OFD_SETLK, &fl) != 0) return IoStatus::Errno(errno, "unlock " + path_);
    return {};
  }

  bool locked_by_other(uint64_t off, uint64_t len) override {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
  }

  void* map_head(size_t len) override {
    if (map_) return len <= map_len_ ? map_ : nullptr;
    void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return nullptr;
    map_ = p;
    map_len_ = len;
    return p;
  }

 private:
  int fd_;
  std::string path_;
  void* map_ = nullptr;
  size_t map_len_ = 0;
};

class PosixEnv : public Env {
 public:
  IoStatus open(const std::string& path, std::unique_ptr<EnvFile>* out) override {
    return do_open(path, O_RDWR, out);
  }
  IoStatus open_or_create(const std::string& path, std::unique_ptr<EnvFile>* out) override {
    return do_open(path, O_RDWR | O_CREAT, out);
  }
  bool exists(const std::string& path) override { return access(path.c_str(), F_OK) == 0; }
  IoStatus remove(const std::string& path) override {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return IoStatus::Errno(errno, "remove " + path);
    return {};
  }
  std::string boot_id() override {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id;
  }
  int64_t now_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  static IoStatus do_open(const std::string& path, int flags, std::unique_ptr<EnvFile>* out) {
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return IoStatus::Errno(errno, "open " + path);
    *out = std::make_unique<PosixFile>(fd, path);
    return {};
  }
};

}  // namespace

Env* posix_env() {
  static PosixEnv env;  // stateless
  return &env;
}

}  // namespace pay
