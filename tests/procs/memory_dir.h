// A fresh data directory for tests that kill processes and make many files.
#pragma once

#include <filesystem>
#include <string>

#include "data/test_util.h"

namespace pay::test {

// A fresh data directory, in memory where the machine has a memory file
// system: these tests kill processes and make many files, they do not cut
// the power, so syncing to a disk would only make them slow.
class MemoryDir : public TempDir {
 public:
  MemoryDir()
      : TempDir(std::filesystem::exists("/dev/shm") ? std::string("/dev/shm")
                                                    : std::filesystem::temp_directory_path().string(),
                "paynewyear") {}
};

}  // namespace pay::test
