#include "platform/dirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace pay {

IoStatus list_dir(const std::string& dir, std::vector<DirEntry>* out) { return posix_env()->list_dir(dir, out); }

IoStatus make_dir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0777) != 0) return IoStatus::Errno(errno, "make directory " + dir);
  return {};
}

IoStatus rename_path(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return IoStatus::Errno(errno, "rename " + from);
  return {};
}

IoStatus remove_tree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (ec) return IoStatus::Errno(ec.value(), "remove " + dir);
  return {};
}

IoStatus sync_dir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return IoStatus::Errno(errno, "open directory " + dir);
  int rc = fsync(fd);
  int e = errno;
  close(fd);
  if (rc != 0 && e != EINVAL) return IoStatus::Errno(e, "sync directory " + dir);
  return {};
}

bool dir_exists(const std::string& dir) {
  FileInfo info;
  return posix_env()->stat(dir, &info).ok() && info.is_dir;
}

IoStatus copy_access(const std::string& like, const std::string& path) {
  struct stat st;
  if (stat(like.c_str(), &st) != 0) return IoStatus::Errno(errno, "read the permissions of " + like);
  if (chown(path.c_str(), uid_t(-1), st.st_gid) != 0 && errno != EPERM)
    return IoStatus::Errno(errno, "give the group to " + path);
  if (chmod(path.c_str(), st.st_mode & 07777) != 0) return IoStatus::Errno(errno, "set the permissions of " + path);
  return {};
}

IoStatus ReadOnlyFile::open(const std::string& path) { return posix_env()->open_read(path, &file_); }

IoStatus ReadOnlyFile::read(uint64_t off, void* buf, size_t n, size_t* got) {
  if (!file_) {
    *got = 0;
    return IoStatus::Errno(EBADF, "read a file not opened");
  }
  return file_->read(off, buf, n, got);
}

}  // namespace pay
