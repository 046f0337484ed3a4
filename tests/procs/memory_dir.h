// A fresh data directory for tests that kill processes and make many files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace pay::test {

// A fresh data directory, in memory where the machine has a memory file
// system: these tests kill processes and make many files, they do not cut
// the power, so syncing to a disk would only make them slow.
class MemoryDir {
 public:
  MemoryDir() {
    std::string t = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
                    "/paynewyear.XXXXXX";
    if (char* p = mkdtemp(t.data())) path_ = p;
  }
  ~MemoryDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace pay::test
