// A report's CSV as a spreadsheet reads it: parsed by Python's csv module
// (tests/reports/read_csv.py, which also refuses a file that is not UTF-8,
// not one rectangle, or not quoted and ended as RFC 4180 writes it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "reports/money.h"

namespace pay::test {

struct CsvFile {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;  // by column name

  // The rows whose first column ("Row") is `kind`.
  std::vector<std::map<std::string, std::string>> of(const std::string& kind) const {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : rows) {
      if (r.at("Row") == kind) out.push_back(r);
    }
    return out;
  }
  // The one row of `kind` whose `column` holds `value` (empty when there is
  // not exactly one: the test fails).
  std::map<std::string, std::string> row(const std::string& kind, const std::string& column,
                                         const std::string& value) const {
    std::vector<std::map<std::string, std::string>> found;
    for (const auto& r : of(kind)) {
      if (r.at(column) == value) found.push_back(r);
    }
    EXPECT_EQ(found.size(), 1u) << kind << " rows with " << column << " " << value;
    return found.size() == 1 ? found[0] : std::map<std::string, std::string>{};
  }
  // The value of the one single figure labelled `label`.
  std::string figure(const std::string& label) const {
    const std::vector<std::map<std::string, std::string>> found = of(label);
    EXPECT_EQ(found.size(), 1u) << label;
    return found.size() == 1 ? found[0].at("Value") : std::string("(missing)");
  }
};

// Reads the CSV at `path` through Python; a file the reader refuses fails
// the test with its reason.
inline CsvFile read_csv(const std::string& path) {
  CsvFile out;
  const char* src = std::getenv("PAY_SOURCE_DIR");
  EXPECT_NE(src, nullptr) << "PAY_SOURCE_DIR is not set (run the tests through ctest)";
  if (!src) return out;
  const std::string errors = path + ".err";
  const std::string cmd =
      "python3 '" + std::string(src) + "/tests/reports/read_csv.py' '" + path + "' 2>'" + errors + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr) << cmd;
  if (!p) return out;
  std::string text;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  const int status = ::pclose(p);
  std::string why;
  if (FILE* e = std::fopen(errors.c_str(), "rb")) {
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, e)) > 0;) why.append(buf, n);
    std::fclose(e);
  }
  EXPECT_EQ(status, 0) << path << ": " << why;
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> row(1);
  for (char c : text) {
    if (c == '\x1f') {
      row.emplace_back();
    } else if (c == '\x1e') {
      table.push_back(row);
      row.assign(1, std::string());
    } else {
      row.back() += c;
    }
  }
  if (table.empty()) return out;
  out.header = table[0];
  for (size_t i = 1; i < table.size(); ++i) {
    std::map<std::string, std::string> r;
    for (size_t c = 0; c < out.header.size(); ++c) r[out.header[c]] = table[i][c];
    out.rows.push_back(r);
  }
  return out;
}

// Cents as the CSV writes money: "-1234.50".
inline std::string money(Cents c) {
  const Cents a = c < 0 ? -c : c;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(a / 100),
                static_cast<long long>(a % 100));
  return buf;
}

}  // namespace pay::test
