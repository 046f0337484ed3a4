#include "platform/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace pay {

Status Status::FromIo(const IoStatus& io) { return io.ok() ? Status() : Status(90, io.msg); }

IoStatus IoStatus::Errno(int e, const std::string& what) { return IoStatus{e, what + ": " + std::strerror(e)}; }

IoStatus read_at(int fd, const std::string& path, uint64_t off, void* buf, size_t n, size_t* got) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = pread(fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return IoStatus::Errno(errno, "read " + path);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return {};
}

IoStatus write_at(int fd, const std::string& path, uint64_t off, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = pwrite(fd, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return IoStatus::Errno(errno, "write " + path);
    }
    done += static_cast<size_t>(r);
  }
  return {};
}

uint32_t process_umask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return uint32_t(m);
}

IoStatus read_whole_file(Env& env, const std::string& path, std::string* content) {
  content->clear();
  std::unique_ptr<EnvFile> f;
  IoStatus st = env.open_read(path, &f);
  if (!st.ok()) return st;
  uint64_t size = 0;
  st = f->size(&size);
  if (!st.ok()) return st;
  // The file may grow while it is read: read on until a read comes back short.
  std::string buf(std::max<uint64_t>(size, 4096), '\0');
  for (;;) {
    size_t got = 0;
    st = f->read(content->size(), buf.data(), buf.size(), &got);
    if (!st.ok()) return st;
    content->append(buf.data(), got);
    if (got < buf.size()) return {};
  }
}

IoStatus replace_whole_file(Env& env, const std::string& path, std::string_view content, uint32_t mode,
                            bool exact_mode) {
  std::string target = path;
  if (!exact_mode) mode &= ~process_umask();
  FileInfo old;
  if (env.stat(path, &old).ok()) {
    if (!exact_mode) mode = old.mode;
    std::string real;
    if (env.real_path(path, &real).ok()) target = real;
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string part = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".part";
  std::unique_ptr<EnvFile> f;
  IoStatus io = env.create_new(part, mode, &f);
  if (io.err == EEXIST) {
    env.remove(part);
    io = env.create_new(part, mode, &f);
  }
  if (!io.ok()) return io;
  io = f->write(0, content.data(), content.size());
  if (io.ok()) io = f->sync();
  const IoStatus closed = f->close();
  if (io.ok()) io = closed;
  f.reset();
  if (io.ok()) io = env.rename(part, target);
  if (!io.ok()) {
    env.remove(part);
    return io;
  }
  return env.sync_dir(dir);
}

namespace {

FileInfo info_of(const struct stat& st) {
  FileInfo i;
  i.is_dir = S_ISDIR(st.st_mode);
  i.is_file = S_ISREG(st.st_mode);
  i.is_link = S_ISLNK(st.st_mode);
  i.size = static_cast<uint64_t>(st.st_size);
  i.dev = static_cast<uint64_t>(st.st_dev);
  i.ino = static_cast<uint64_t>(st.st_ino);
  i.mode = static_cast<uint32_t>(st.st_mode & 07777);
  return i;
}

class PosixFile : public EnvFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    struct statfs sf;
    if (fstatfs(fd_, &sf) == 0) remote_ = is_remote(static_cast<uint64_t>(sf.f_type));
  }
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
    return read_at(fd_, path_, off, buf, n, got);
  }

  IoStatus write(uint64_t off, const void* buf, size_t n) override { return write_at(fd_, path_, off, buf, n); }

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

  IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
    if (remote_) {
      // Drop this machine's copy of the pages, so the read goes to the server.
      const uint64_t first = off & ~uint64_t(4095);
      const uint64_t end = (off + n + 4095) & ~uint64_t(4095);
      posix_fadvise(fd_, static_cast<off_t>(first), static_cast<off_t>(end - first), POSIX_FADV_DONTNEED);
    }
    return read(off, buf, n, got);
  }

  IoStatus revalidate() override {
    if (!remote_) return {};
    // Fetch the attributes (the size above all) from the server, then drop
    // every cached page of the file.
    struct statx sx;
    if (statx(fd_, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME, &sx) != 0)
      return IoStatus::Errno(errno, "stat " + path_);
    posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    return {};
  }

  bool shared_between_machines() const override { return remote_; }

  IoStatus close() override {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) return IoStatus::Errno(errno, "close " + path_);
    return {};
  }

 private:
  // File systems whose clients keep caches of their own.
  static bool is_remote(uint64_t type) {
    switch (type) {
      case NFS_SUPER_MAGIC:
      case SMB_SUPER_MAGIC:
      case 0xFF534D42:  // cifs
      case 0xFE534D42:  // smb2
      case 0x65735546:  // fuse
      case 0x00C36400:  // ceph
      case 0x01021997:  // 9p
      case AFS_SUPER_MAGIC:
      case CODA_SUPER_MAGIC: return true;
      default: return false;
    }
  }

  int fd_;
  std::string path_;
  bool remote_ = false;
};

class PosixEnv : public Env {
 public:
  IoStatus open(const std::string& path, std::unique_ptr<EnvFile>* out) override { return do_open(path, O_RDWR, out); }
  IoStatus open_or_create(const std::string& path, std::unique_ptr<EnvFile>* out) override {
    // First try to create it: a new file gets its access set here, an
    // existing one keeps what it has.
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      // Owner and group read and write whatever the umask says (the group
      // must write for the stations to share the files); others nothing.
      if (fchmod(fd, 0660) != 0) {
        IoStatus s = IoStatus::Errno(errno, "chmod " + path);
        ::close(fd);
        return s;
      }
      *out = std::make_unique<PosixFile>(fd, path);
      return {};
    }
    if (errno != EEXIST) return IoStatus::Errno(errno, "open " + path);
    return do_open(path, O_RDWR, out);
  }
  IoStatus open_read(const std::string& path, std::unique_ptr<EnvFile>* out) override {
    return do_open(path, O_RDONLY, out);
  }
  IoStatus create_new(const std::string& path, uint32_t mode, std::unique_ptr<EnvFile>* out) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return IoStatus::Errno(errno, "create " + path);
    // The bits asked for, whatever the umask says.
    if (fchmod(fd, mode_t(mode)) != 0) {
      IoStatus s = IoStatus::Errno(errno, "chmod " + path);
      ::close(fd);
      ::unlink(path.c_str());
      return s;
    }
    *out = std::make_unique<PosixFile>(fd, path);
    return {};
  }
  bool exists(const std::string& path) override { return access(path.c_str(), F_OK) == 0; }
  IoStatus stat(const std::string& path, FileInfo* info) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return IoStatus::Errno(errno, "stat " + path);
    *info = info_of(st);
    return {};
  }
  IoStatus lstat(const std::string& path, FileInfo* info) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return IoStatus::Errno(errno, "stat " + path);
    *info = info_of(st);
    return {};
  }
  IoStatus real_path(const std::string& path, std::string* real) override {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return IoStatus::Errno(errno, "resolve " + path);
    *real = buf;
    return {};
  }
  bool may_write(const std::string& path, bool dir) override {
    return access(path.c_str(), dir ? W_OK | X_OK : W_OK) == 0;
  }
  IoStatus list_dir(const std::string& dir, std::vector<DirEntry>* out) override {
    out->clear();
    DIR* d = opendir(dir.c_str());
    if (!d) return IoStatus::Errno(errno, "open directory " + dir);
    for (;;) {
      errno = 0;
      dirent* e = readdir(d);
      if (!e) break;
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (::lstat((dir + "/" + name).c_str(), &st) != 0) continue;  // gone since it was listed
      out->push_back({name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
    }
    // The end of the list and a failed read both come back as null.
    const int err = errno;
    closedir(d);
    if (err != 0) return IoStatus::Errno(err, "read directory " + dir);
    std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return {};
  }
  IoStatus remove(const std::string& path) override {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return IoStatus::Errno(errno, "remove " + path);
    return {};
  }
  IoStatus rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return IoStatus::Errno(errno, "rename " + from + " to " + to);
    return {};
  }
  IoStatus sync_dir(const std::string& dir) override {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return IoStatus::Errno(errno, "open " + dir);
    int rc = fsync(fd);
    int e = errno;
    ::close(fd);
    if (rc != 0 && e != EINVAL) return IoStatus::Errno(e, "sync " + dir);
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
      fd = ::open(path.c_str(), flags | O_CLOEXEC, 0660);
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
