// A reader of NACHA files for the tests, written from the NACHA Operating
// Rules' record formats on its own (it shares nothing with the writer): it
// splits a file into records, checks what every record must be, and adds
// the entries up again, so a test compares the control records with what
// the entries really hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pay::test {

// Columns `from` to `to` of a record, counted from 1.
inline std::string cols(const std::string& rec, int from, int to) { return rec.substr(from - 1, to - from + 1); }
inline int64_t num(const std::string& rec, int from, int to) { return std::stoll(cols(rec, from, to)); }

struct ReadEntry {
  int code = 0;  // transaction code
  std::string routing, account, id, name, trace;
  int64_t amount = 0;
};

struct ReadFile {
  std::vector<std::string> records;  // without their line ends
  std::vector<ReadEntry> entries;
  std::string service_class;
  int64_t credits = 0, debits = 0, hash = 0;
};

// Splits `file` into its records and checks the frame every file has: CR LF
// after each record, 94 characters, the order 1 5 6... 8 9 then only nines,
// a multiple of ten records; the fixed fields; the control records against
// the entries (counts, hash, totals, blocks); trace numbers in order.
inline ReadFile read_nacha(const std::string& file) {
  ReadFile f;
  size_t at = 0;
  while (at < file.size()) {
    const size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a record without CR LF at byte " << at;
      return f;
    }
    f.records.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  const auto& r = f.records;
  EXPECT_EQ(r.size() % 10, 0u) << "records: " << r.size();
  for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].size(), 94u) << "record " << i + 1;
  if (r.size() < 4) {
    ADD_FAILURE() << "too few records";
    return f;
  }
  for (const auto& x : r)
    if (x.size() != 94) return f;

  const std::string& h = r[0];
  EXPECT_EQ(cols(h, 1, 3), "101");
  EXPECT_EQ(cols(h, 4, 4), " ");
  EXPECT_EQ(cols(h, 35, 40), "094101");  // record size, blocking factor, format code
  const std::string& b = r[1];
  EXPECT_EQ(cols(b, 1, 1), "5");
  f.service_class = cols(b, 2, 4);
  EXPECT_EQ(cols(b, 51, 63), "PPDPAYROLL   ");
  EXPECT_EQ(cols(b, 79, 79), "1");
  EXPECT_EQ(cols(b, 88, 94), "0000001");
  const std::string odfi = cols(b, 80, 87);

  size_t i = 2;
  for (; i < r.size() && r[i][0] == '6'; ++i) {
    const std::string& e = r[i];
    ReadEntry x;
    x.code = int(num(e, 2, 3));
    x.routing = cols(e, 4, 12);
    x.account = cols(e, 13, 29);
    x.amount = num(e, 30, 39);
    x.id = cols(e, 40, 54);
    x.name = cols(e, 55, 76);
    EXPECT_EQ(cols(e, 79, 79), "0") << "addenda indicator, record " << i + 1;
    x.trace = cols(e, 80, 94);
    EXPECT_EQ(x.trace, odfi + std::string(7 - std::to_string(i - 1).size(), '0') + std::to_string(i - 1))
        << "trace number of entry " << i - 1;
    int sum = 0;
    static const int weights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
    for (int k = 0; k < 9; ++k) sum += weights[k] * (x.routing[k] - '0');
    EXPECT_EQ(sum % 10, 0) << "check digit of " << x.routing;
    f.hash += num(e, 4, 11);
    const int kind = x.code % 10;
    if (kind == 2 || kind == 3) {
      f.credits += x.amount;
    } else if (kind == 7 || kind == 8) {
      f.debits += x.amount;
    } else {
      ADD_FAILURE() << "transaction code " << x.code;
    }
    if (kind == 3 || kind == 8) {
      EXPECT_EQ(x.amount, 0) << "a prenote carries no amount";
    }
    f.entries.push_back(x);
  }
  f.hash %= 10000000000LL;
  if (i + 1 >= r.size()) {
    ADD_FAILURE() << "no control records";
    return f;
  }
  const std::string& c = r[i];
  EXPECT_EQ(cols(c, 1, 1), "8");
  EXPECT_EQ(cols(c, 2, 4), f.service_class);
  EXPECT_EQ(num(c, 5, 10), int64_t(f.entries.size()));
  EXPECT_EQ(num(c, 11, 20), f.hash);
  EXPECT_EQ(num(c, 21, 32), f.debits);
  EXPECT_EQ(num(c, 33, 44), f.credits);
  EXPECT_EQ(cols(c, 45, 54), cols(b, 41, 50)) << "company identification";
  EXPECT_EQ(cols(c, 55, 79), std::string(25, ' '));
  EXPECT_EQ(cols(c, 80, 94), cols(b, 80, 94)) << "ODFI and batch number";
  const std::string& t = r[i + 1];
  EXPECT_EQ(cols(t, 1, 1), "9");
  EXPECT_EQ(num(t, 2, 7), 1);
  EXPECT_EQ(num(t, 8, 13), int64_t(r.size() / 10));
  EXPECT_EQ(num(t, 14, 21), int64_t(f.entries.size()));
  EXPECT_EQ(num(t, 22, 31), f.hash);
  EXPECT_EQ(num(t, 32, 43), f.debits);
  EXPECT_EQ(num(t, 44, 55), f.credits);
  EXPECT_EQ(cols(t, 56, 94), std::string(39, ' '));
  for (size_t k = i + 2; k < r.size(); ++k) EXPECT_EQ(r[k], std::string(94, '9')) << "record " << k + 1;
  EXPECT_LT(r.size() - (i + 2), 10u) << "a whole block of nines";
  return f;
}

}  // namespace pay::test
