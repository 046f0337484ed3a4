#include "writer/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "data/field.h"

namespace pay::writer {
namespace {

struct Case {
  std::variant<double, std::string> value;
  Format fmt;
  int width;
  std::string shown;
};

std::string show(const Case& c) {
  if (const double* d = std::get_if<double>(&c.value)) return format_number(*d, c.fmt, c.width);
  return format_text(std::get<std::string>(c.value), c.fmt, c.width);
}

std::string describe(const Case& c) {
  if (const double* d = std::get_if<double>(&c.value)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return "\"" + std::get<std::string>(c.value) + "\"";
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(ReportFormat, EveryKindShowsItsValueAsLaidOut) {
  const Case cases[] = {
      // Amounts: the examples of the report layouts.
      {1234.5, kMoney, 10, "  1,234.50"},
      {0.0, kMoney.blank_if_zero(), 10, "          "},
      {0.5, kMoney, 10, "      0.50"},
      {0.0, kMoney, 10, "      0.00"},
      {1234.56, kMoney.with_dollar(), 11, "  $1,234.56"},
      {1234567.891, kMoney, 12, "1,234,567.89"},
      {999.0, kMoney, 6, "999.00"},
      {1000.0, kMoney, 8, "1,000.00"},
      {1234.5, kAmount, 10, "   1234.50"},
      {40.0, kAmount, 6, " 40.00"},
      {12.5, kAmount.with_decimals(0), 4, "  13"},
      {6.2, kAmount.with_decimals(3), 6, " 6.200"},
      // The store's rounding: halves away from zero, a hair below a half
      // standing for the half.
      {550.00 * 1.45 / 100, kAmount, 6, "  7.98"},
      {2.675, kAmount, 5, " 2.68"},
      {2.674999999, kAmount, 5, " 2.68"},
      {2.67499, kAmount, 5, " 2.67"},
      {-2.675, kAmount, 6, " -2.68"},
      {1.005, kAmount, 5, " 1.01"},
      {0.004999, kMoney.blank_if_zero(), 6, "      "},
      {0.005, kMoney.blank_if_zero(), 6, "  0.01"},
      // Negative values: a minus before the "$" or the first digit, none for
      // a value that rounds to zero.
      {-1234.5, kMoney, 10, " -1,234.50"},
      {-5.0, kMoney.with_dollar(), 8, "  -$5.00"},
      {-0.001, kMoney, 6, "  0.00"},
      {-0.5, kAmount, 5, "-0.50"},
      // Too wide: asterisks across the whole field.
      {123456.78, kAmount, 8, "********"},
      {1234567.0, kMoney, 11, "***********"},
      {-99999.99, kAmount, 8, "********"},
      {99999.99, kAmount, 8, "99999.99"},
      {999.995, kAmount, 6, "******"},
      {1e300, kMoney, 10, "**********"},
      {kNaN, kMoney, 6, "******"},
      {kInf, kCount, 3, "***"},
      // Rates: no integer digits.
      {0.124, kRate, 5, ".1240"},
      {6.200 * 2 / 100, kRate, 5, ".1240"},
      {0.12345, kRate, 5, ".1235"},
      {0.0, kRate, 6, " .0000"},
      {-0.029, kRate, 6, "-.0290"},
      {0.99996, kRate, 5, "*****"},
      {1.5, kRate, 8, "********"},
      // Counts.
      {7.0, kCount, 3, "  7"},
      {0.0, kCount, 3, "  0"},
      {0.0, kCount.blank_if_zero(), 3, "   "},
      {2.5, kCount, 2, " 3"},
      {-12.0, kCount, 4, " -12"},
      {1234.0, kCount, 3, "***"},
      // Dates: the month's leading zero is a blank.
      {" 3/07/91", kDate, 8, " 3/07/91"},
      {"03/07/91", kDate, 8, " 3/07/91"},
      {"12/31/93", kDate, 8, "12/31/93"},
      {"", kDate, 8, "        "},
      {"12/31/93", kDate, 6, "******"},
      // Patterns: digits into the 9s from the left.
      {"123456789", kZip, 10, "12345-6789"},
      {"12345-6789", kZip, 10, "12345-6789"},
      {"12345     ", kZip, 10, "12345     "},
      {"123-45-6789", kSsn, 11, "123-45-6789"},
      {"123456789", kSsn, 11, "123-45-6789"},
      {"12-3456789", kEin, 10, "12-3456789"},
      {"123456789", kEin, 10, "12-3456789"},
      {"1234567890", kSsn, 11, "***********"},
      {"123456789", kZip, 9, "*********"},
      {"", kSsn, 11, "           "},
      {"N/A", kEin, 10, "          "},
      {12345.0, kZip, 10, "12345     "},
      // Text: cut or filled; control characters blank.
      {"ABC", kText, 5, "ABC  "},
      {"ABCDEFG", kText, 3, "ABC"},
      {"A\aB\fC\nD", kText, 8, "A B C D "},
      {"\x81"
       "ber",
       kText, 4,
       "\x81"
       "ber"},
      // Numbers given as text and text given to a number field.
      {"1234.5", kMoney, 10, "  1,234.50"},
      {"  -12.345 ", kAmount, 7, " -12.35"},
      {"", kMoney, 6, "  0.00"},
      {"12a", kMoney, 6, "******"},
      {12.5, kText, 6, "12.5  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(c), c.shown) << describe(c) << " in width " << c.width;
    EXPECT_EQ(show(c).size(), static_cast<size_t>(c.width)) << describe(c);
  }
}

// A report prints what a field of the same decimals stores: one rounding rule.
TEST(ReportFormat, AmountsShowWhatTheFieldStoreKeeps) {
  Decimal<11, 2> cents;
  Decimal<11, 4> rate;
  for (int i = -6000; i <= 6000; ++i) {
    // Products and quotients of the kind payroll makes, many near a half.
    const double values[] = {i * 1.45 / 100, i / 8.0, i * 0.0625, i / 3.0, i * 0.005, i * 0.00005};
    for (double v : values) {
      cents = v;
      char want[64];
      std::snprintf(want, sizeof want, "%.2f", static_cast<double>(cents.scaled()) / 100);
      std::string w = want;
      if (w == "-0.00") w = "0.00";
      std::string got = format_number(v, kAmount, 20);
      ASSERT_EQ(got.substr(got.find_first_not_of(' ')), w) << v;
      rate = v;
      std::string r = format_number(v, kAmount.with_decimals(4), 20);
      ASSERT_EQ(std::llround(std::stod(r) * 10000), rate.scaled()) << v;
    }
  }
}

}  // namespace
}  // namespace pay::writer
