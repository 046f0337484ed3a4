// Env: the operating-system services the record files use (files, byte-range
// locks, the clock, the boot id).
// Everything above reaches the OS through it, so tests can wrap it and inject
// failed writes, a full disk and a power cut that drops unsynced data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace pay {

// Result of an OS call: errno (0 = success) and a message.
struct IoStatus {
  int err = 0;
  std::string msg;
  bool ok() const { return err == 0; }
  static IoStatus Ok() { return {}; }
  static IoStatus Errno(int e, const std::string& what);
};

// Reads up to `n` bytes at `off` of the open file `fd`, going on after
// interruptions and short reads; *got is what was read (less only at the end
// of the file or on an error). `path` names the file in an error's message.
IoStatus read_at(int fd, const std::string& path, uint64_t off, void* buf, size_t n, size_t* got);
// Writes all `n` bytes at `off` of `fd`, going on after interruptions and
// short writes.
IoStatus write_at(int fd, const std::string& path, uint64_t off, const void* buf, size_t n);

// What the file system says of a path.
struct FileInfo {
  bool is_dir = false;
  bool is_file = false;  // a plain file
  bool is_link = false;  // a symbolic link (only from lstat)
  uint64_t size = 0;
  uint64_t dev = 0, ino = 0;
  uint32_t mode = 0;  // the permission bits
  // The same file, under whatever name.
  bool same_file(const FileInfo& o) const { return dev == o.dev && ino == o.ino; }
};

// An entry of a directory (the entry itself: a link is neither).
struct DirEntry {
  std::string name;
  bool is_dir;
  bool is_file;  // a regular file
};

enum class LockKind { Shared, Exclusive };

class EnvFile {
 public:
  virtual ~EnvFile() = default;
  // Reads up to n bytes at off; *got is the count read (short at end of file).
  virtual IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes at off.
  virtual IoStatus write(uint64_t off, const void* buf, size_t n) = 0;
  // Makes every write so far durable (fdatasync).
  virtual IoStatus sync() = 0;
  virtual IoStatus truncate(uint64_t size) = 0;
  virtual IoStatus size(uint64_t* size) = 0;
  // Open-file-description lock on [off, off+len). With wait false a conflict
  // returns EAGAIN at once. Locks of one EnvFile never conflict with each
  // other; locks of two EnvFiles (even in one process) do.
  virtual IoStatus lock(uint64_t off, uint64_t len, LockKind kind, bool wait) = 0;
  virtual IoStatus unlock(uint64_t off, uint64_t len) = 0;
  // True when another EnvFile holds a lock on the range that conflicts with
  // an exclusive lock.
  virtual bool locked_by_other(uint64_t off, uint64_t len) = 0;
  // Like read, but never from a copy this machine keeps: on a network share the
  // bytes come from the server. Call it under a lock that orders the writers.
  // On a local file system it is read.
  virtual IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) { return read(off, buf, n, got); }
  // Drops what this machine keeps of the file (pages, size), so the reads that
  // follow see what other machines wrote before the lock now held. Nothing to
  // do on a local file system.
  virtual IoStatus revalidate() { return {}; }
  // True when the file lives on a file system that other machines may share
  // with caches of their own (NFS, SMB, FUSE).
  virtual bool shared_between_machines() const { return false; }
  // Closes the file now, with what closing says: a network file system may
  // report a failed write only here. Nothing may be done with the file
  // afterwards. Without it the file is closed when it is destroyed.
  virtual IoStatus close() { return {}; }
};

class Env {
 public:
  virtual ~Env() = default;
  // Opens an existing file for reading and writing; ENOENT when missing.
  virtual IoStatus open(const std::string& path, std::unique_ptr<EnvFile>* out) = 0;
  // Creates the file if missing (keeping its content if it exists) and opens it.
  // A new file gets read and write access for its owner and group and none for
  // others. The group is the one the system gives (a set-group-id data
  // directory gives its own, which the stations of an office share).
  virtual IoStatus open_or_create(const std::string& path, std::unique_ptr<EnvFile>* out) = 0;
  // Opens an existing file for reading only.
  virtual IoStatus open_read(const std::string& path, std::unique_ptr<EnvFile>* out) = 0;
  // Makes a new file (EEXIST when the name is taken) with exactly the
  // permission bits `mode`, and opens it for writing.
  virtual IoStatus create_new(const std::string& path, uint32_t mode, std::unique_ptr<EnvFile>* out) = 0;
  virtual bool exists(const std::string& path) = 0;
  // What the path leads to (through links); ENOENT when nothing.
  virtual IoStatus stat(const std::string& path, FileInfo* info) = 0;
  // The path itself: a link is described, not followed.
  virtual IoStatus lstat(const std::string& path, FileInfo* info) = 0;
  // The absolute path with every link and "." or ".." resolved; the file
  // must exist.
  virtual IoStatus real_path(const std::string& path, std::string* real) = 0;
  // Whether this process may write the file, or (`dir`) make files in the
  // directory.
  virtual bool may_write(const std::string& path, bool dir) = 0;
  // The directory's entries but "." and "..", by name.
  virtual IoStatus list_dir(const std::string& dir, std::vector<DirEntry>* out) = 0;
  virtual IoStatus remove(const std::string& path) = 0;
  virtual IoStatus rename(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries (files created, renamed, removed) durable.
  virtual IoStatus sync_dir(const std::string& dir) = 0;
  // Identifies the current boot of the machine; changes after a power cut.
  virtual std::string boot_id() = 0;
  virtual int64_t now_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
};

// The real operating system. Stateless; shared by all sessions.
Env* posix_env();

// The process's file creation mask (the permission bits a new file does not
// get unless asked for exactly).
uint32_t process_umask();

// The whole content of the file at `path`, read through `env`.
IoStatus read_whole_file(Env& env, const std::string& path, std::string* content);

// Writes `content` as the whole file at `path`, so that the name holds either
// what it held before or all of `content`, never a part: the bytes go into a
// temporary file beside it (".name.part"; beside the file a link leads to, so
// the link stays), synced, renamed over the name, and the rename synced. A new
// file gets `mode` (less the umask unless `exact_mode`); a file replaced keeps
// its own mode unless `exact_mode`, which gives it exactly `mode`. A
// temporary left by a writer that stopped is taken over. On failure nothing
// of the temporary remains.
IoStatus replace_whole_file(Env& env, const std::string& path, std::string_view content, uint32_t mode,
                            bool exact_mode);

// Base class for test wrappers: forwards everything to another Env.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* base) : base_(base) {}
  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override { return base_->open(p, o); }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    return base_->open_or_create(p, o);
  }
  IoStatus open_read(const std::string& p, std::unique_ptr<EnvFile>* o) override { return base_->open_read(p, o); }
  IoStatus create_new(const std::string& p, uint32_t mode, std::unique_ptr<EnvFile>* o) override {
    return base_->create_new(p, mode, o);
  }
  bool exists(const std::string& p) override { return base_->exists(p); }
  IoStatus stat(const std::string& p, FileInfo* i) override { return base_->stat(p, i); }
  IoStatus lstat(const std::string& p, FileInfo* i) override { return base_->lstat(p, i); }
  IoStatus real_path(const std::string& p, std::string* r) override { return base_->real_path(p, r); }
  bool may_write(const std::string& p, bool dir) override { return base_->may_write(p, dir); }
  IoStatus list_dir(const std::string& d, std::vector<DirEntry>* o) override { return base_->list_dir(d, o); }
  IoStatus remove(const std::string& p) override { return base_->remove(p); }
  IoStatus rename(const std::string& f, const std::string& t) override { return base_->rename(f, t); }
  IoStatus sync_dir(const std::string& d) override { return base_->sync_dir(d); }
  std::string boot_id() override { return base_->boot_id(); }
  int64_t now_ms() override { return base_->now_ms(); }
  void sleep_ms(int ms) override { base_->sleep_ms(ms); }

 protected:
  Env* base_;
};

}  // namespace pay
