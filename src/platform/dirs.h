// Directory services: listing, making, renaming, removing and syncing
// directories. File contents go through Env; these are the few directory
// operations a copy of the data directory needs.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace pay {

// The directory's entries (DirEntry: platform/env.h), as the real operating
// system's Env lists them.
IoStatus list_dir(const std::string& dir, std::vector<DirEntry>* out);
IoStatus make_dir(const std::string& dir);
// Atomic within one file system; replaces an existing file (not a directory).
IoStatus rename_path(const std::string& from, const std::string& to);
// Removes a directory with everything in it; a missing one is no error.
IoStatus remove_tree(const std::string& dir);
// Makes the directory's entries (files made, renamed, removed) durable.
IoStatus sync_dir(const std::string& dir);
bool dir_exists(const std::string& dir);
// Gives `path` the permission bits and the group of `like`, so that a copy is
// open to the same people as what it copies. A group the process may not give
// (it is not a member) is left as the system made it.
IoStatus copy_access(const std::string& like, const std::string& path);

// A file opened for reading only (the files copied need not be writable),
// through the real operating system's Env.
class ReadOnlyFile {
 public:
  IoStatus open(const std::string& path);
  // Up to n bytes at off; *got is the count read (short at the end).
  IoStatus read(uint64_t off, void* buf, size_t n, size_t* got);

 private:
  std::unique_ptr<EnvFile> file_;
};

}  // namespace pay
