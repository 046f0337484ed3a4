// A directory of this process's own for its scratch files (the report file),
// readable by its owner only, removed with what it holds when the process is
// done with it.
//
// While the process runs it holds an open-file-description lock on a file
// ".held" inside the directory. A process that was killed leaves its
// directory behind unheld; making a new one first removes such directories
// of the same user (and ones without ".held" older than an hour).
#pragma once

#include <cstddef>
#include <string>

#include "platform/env.h"

namespace pay {

class PrivateDir {
 public:
  PrivateDir() = default;
  ~PrivateDir();
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  // Makes the directory under $TMPDIR (or /tmp when that is unset or would
  // give a path longer than max_len); a failure with the reason when none
  // could be made.
  Status make(size_t max_len);
  const std::string& path() const { return path_; }
  // Removes the directory now (the destructor does it otherwise).
  void remove();

 private:
  std::string path_;
  int held_ = -1;
};

// Removes the files directly in `dir`, then `dir` itself.
void remove_private_dir(const std::string& dir);

}  // namespace pay
