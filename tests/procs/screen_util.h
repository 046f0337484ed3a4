// Reading the in-memory screen in the screen tests.
#pragma once

#include <string>

#include "platform/console.h"

namespace pay::test {

// The code page 437 characters of a screen row from a column on.
inline std::string at(const Console& c, int row, int col, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r.push_back(char(c.cell(row, col + i).ch));
  return r;
}

}  // namespace pay::test
