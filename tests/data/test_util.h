// Shared fixtures of the data tests: a fresh temporary directory per test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace pay::test {

class TempDir {
 public:
  TempDir() : TempDir(std::filesystem::temp_directory_path().string(), "paytest") {}
  // A directory named <prefix>.XXXXXX below `parent`.
  TempDir(const std::string& parent, const std::string& prefix) {
    std::string t = parent + "/" + prefix + ".XXXXXX";
    char* p = mkdtemp(t.data());
    if (p) path_ = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace pay::test
