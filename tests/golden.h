// Checked-in expected output: a test's text compared byte for byte with a
// file under the source tree. PAY_REGOLD=1 rewrites the file instead; read
// each rewritten file against its layout before committing it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace pay::test {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Compares `got` with <source>/<folder>/<name>, or rewrites it under
// PAY_REGOLD=1. A difference names the first line and byte that differ.
inline void expect_golden(const std::string& folder, const std::string& name, const std::string& got,
                          size_t shown = 80) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  ASSERT_NE(src, nullptr) << "PAY_SOURCE_DIR is not set (run the tests through ctest)";
  const std::string path = std::string(src) + "/" + folder + "/" + name;
  const char* regold = std::getenv("PAY_REGOLD");
  if (regold && std::string(regold) == "1") {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << got;
    return;
  }
  const std::string want = read_file(path);
  ASSERT_FALSE(want.empty()) << path << " is missing; PAY_REGOLD=1 writes it";
  if (got == want) return;
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const auto line = std::count(want.begin(), want.begin() + static_cast<long>(i), '\n') + 1;
  ADD_FAILURE() << name << " differs from line " << line << " on (byte " << i << ")\n got: " << got.substr(i, shown)
                << "\nwant: " << want.substr(i, shown);
}

}  // namespace pay::test
