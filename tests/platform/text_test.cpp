// Upper case and trimming: which bytes each helper touches.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace pay {
namespace {

TEST(Text, UpperCaseOfRecordsAndOfTheSystemsNames) {
  struct Case {
    std::string in, upper, upper_ascii;
  };
  const Case cases[] = {
      {"abc xyz 09", "ABC XYZ 09", "ABC XYZ 09"},
      // Code page 437 letters with a capital form: u umlaut, e acute, n tilde.
      {"\x81\x82\xA4", "\x9A\x90\xA5", "\x81\x82\xA4"},
      // A name in UTF-8 ("Büro") stays as the system spells it.
      {"b\xC3\xBCro", "B\xC3\xBCRO", "B\xC3\xBCRO"},
      // ... where the record layer's upper case would take a UTF-8 byte for a letter.
      {"h\xC3\x81"
       "b",
       "H\xC3\x9A"
       "B",
       "H\xC3\x81"
       "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(upper(c.in), c.upper) << c.in;
    EXPECT_EQ(upper_ascii(c.in), c.upper_ascii) << c.in;
  }
  EXPECT_EQ(upper(std::string("\x81\x84", 2)), "\x9A\x8E");
  EXPECT_EQ(upper_ascii("\x81\x84"), "\x81\x84");
}

TEST(Text, TrimmingBlanksOrWhiteSpace) {
  struct Case {
    std::string in, blanks, right, space;
  };
  const Case cases[] = {
      {"  a b  ", "a b", "  a b", "a b"},
      {"\t a \r\n", "\t a \r\n", "\t a \r\n", "a"},
      {" \ta\t ", "\ta\t", " \ta\t", "a"},
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_blanks(c.in), c.blanks) << c.in;
    EXPECT_EQ(trim_right_blanks(c.in), c.right) << c.in;
    EXPECT_EQ(trim_space(c.in), c.space) << c.in;
  }
}

}  // namespace
}  // namespace pay
