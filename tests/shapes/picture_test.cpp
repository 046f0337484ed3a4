#include "frame/shapes/picture.h"
#include "data/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace pay {
namespace {

using Text = std::optional<std::string>;

TEST(NumberPicture, Format) {
  struct Case {
    const char* pattern;
    bool blank_zero;
    double value;
    const char* want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"###,##9.99", false, 1234.5, "  1,234.50"},
      {"###,##9.99", false, 0, "      0.00"},
      {"###,##9.99", false, 0.5, "      0.50"},
      {"###,##9.99", false, 999999.99, "999,999.99"},
      {"###,##9.99", false, 100000, "100,000.00"},
      {"###,##9.99", false, 999, "    999.00"},
      // Rounding half away from zero at the last place, as a person reads
      // the number (1.005 is not exactly representable).
      {"###,##9.99", false, 1.005, "      1.01"},
      {"###,##9.99", false, 1.004999, "      1.00"},
      {"###,##9.99", false, 2.675, "      2.68"},
      {"###,##9.99", false, 2.674999999, "      2.68"},
      {"###,##9.99", false, 550.00 * 1.45 / 100, "      7.98"},
      {"-###,##9.99", false, -550.00 * 1.45 / 100, "      -7.98"},
      {"###,##9.99", false, 0.125, "      0.13"},
      {"###,##9.99", false, -0.125, "     -0.13"},
      {"###,##9.99", false, 0.005, "      0.01"},
      {"###,##9.99", false, 0.0049, "      0.00"},
      {"###,##9.99", false, 0.1 + 0.2, "      0.30"},
      {"###,##9.99", false, 999.995, "  1,000.00"},
      {"###,##9.99", false, 999999.994, "999,999.99"},
      // Overflow fills the field with stars, also when rounding carries over.
      {"###,##9.99", false, 999999.995, "**********"},
      {"###,##9.99", false, 1234567, "**********"},
      {"###,##9.99", false, nan, "**********"},
      {"###,##9.99", false, inf, "**********"},
      {"###,##9.99", false, -inf, "**********"},
      // Without '-' a negative value still shows its sign when there is room...
      {"###,##9.99", false, -5, "     -5.00"},
      {"###,##9.99", false, -12345.67, "-12,345.67"},
      // ... and is an overflow when there is none.
      {"###,##9.99", false, -123456, "**********"},
      {"###,##9.99", false, -0.001, "      0.00"},
      // The '-' column gives the sign a place; the minus floats to the digits.
      {"-###,##9.99", false, -1234.5, "  -1,234.50"},
      {"-###,##9.99", false, -123456.78, "-123,456.78"},
      {"-###,##9.99", false, 123456.78, " 123,456.78"},
      {"-###,##9.99", false, -0.5, "      -0.50"},
      {"-###,##9.99", false, -0.001, "       0.00"},
      // Blank when zero: whatever rounds to zero is blank.
      {"###,##9.99", true, 0, "          "},
      {"###,##9.99", true, 0.004, "          "},
      {"###,##9.99", true, -0.004, "          "},
      {"###,##9.99", true, 0.005, "      0.01"},
      {"#9.999", false, 6.2, " 6.200"},
      {"#9.999", false, 0, " 0.000"},
      {"#9.999", true, 0, "      "},
      {"#9.999", false, 10, "10.000"},
      {"#9.999", false, 99.9995, "******"},
      {"#9.999", false, 0.0625, " 0.063"},
      {"###,##9", false, 999999, "999,999"},
      {"###,##9", false, 1000, "  1,000"},
      {"###,##9", false, 999.5, "  1,000"},
      {"###,##9", false, 0, "      0"},
      {"###,##9", false, 1000000, "*******"},
      {"#9", false, 3, " 3"},
      {"#9", false, 99.5, "**"},
      {"##,##9.99", false, 12345.678, "12,345.68"},
      {"###9.99", false, 1234.5, "1234.50"},
      {"##9.99", false, 40, " 40.00"},
      // Commas only between shown digits; 9 forces the digits after it.
      {"#,###", false, 5, "    5"},
      {"#,###", false, 0, "     "},
      {"9,999", false, 5, "0,005"},
  };
  for (const auto& c : cases) {
    Picture p = Picture::number(c.pattern, c.blank_zero);
    ASSERT_TRUE(p.valid()) << c.pattern;
    std::string got = p.format(c.value);
    EXPECT_EQ(got, c.want) << c.pattern << (c.blank_zero ? " blank " : " ") << c.value;
    EXPECT_EQ(static_cast<int>(got.size()), p.width()) << c.pattern;
  }
}

TEST(NumberPicture, Parse) {
  struct Case {
    const char* pattern;
    const char* typed;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"###,##9.99", "1234.5", 1234.5},
      {"###,##9.99", "  1,234.50 ", 1234.5},
      {"###,##9.99", "1,2,34", std::nullopt},  // commas only at thousands positions
      {"###,##9.99", "53,400", 53400},
      {"###,##9.99", "53,400.25", 53400.25},
      {"###,##9.99", "5,3400", std::nullopt},
      {"###,##9.99", "534,00", std::nullopt},
      {"###,##9.99", "1,2", std::nullopt},
      {"###,##9.99", ",500", std::nullopt},
      {"##,###,##9.99", "1,234,567.5", 1234567.5},
      {"##9.999", "1,2", std::nullopt},  // no thousands in the pattern
      {"#######9", "1,000", std::nullopt},
      {"###,##9.99", "", 0},
      {"###,##9.99", "    ", 0},
      {"###,##9.99", "0001234", 1234},  // leading zeros are not integer digits
      {"###,##9.99", "999999.99", 999999.99},
      {"###,##9.99", ".5", 0.5},
      {"###,##9.99", "5.", 5},
      {"###,##9.99", "1.230", 1.23},  // extra decimals only as zeros
      {"###,##9.99", "1.234", std::nullopt},
      {"###,##9.99", "1234567", std::nullopt},
      {"###,##9.99", "1,234,567", std::nullopt},
      {"###,##9.99", "12a", std::nullopt},
      {"###,##9.99", "-5", std::nullopt},  // no minus in the pattern
      {"###,##9.99", "+5", std::nullopt},
      {"###,##9.99", "1 234", std::nullopt},
      {"###,##9.99", "1.5.2", std::nullopt},
      {"###,##9.99", "1.2,3", std::nullopt},
      {"###,##9.99", ".", std::nullopt},
      {"###,##9.99", ",", std::nullopt},
      {"###,##9.99", "1e3", std::nullopt},
      {"-###,##9.99", "-12.5", -12.5},
      {"-###,##9.99", "  -1,234.50", -1234.5},
      {"-###,##9.99", "-123456.78", -123456.78},
      {"-###,##9.99", "-", std::nullopt},
      {"-###,##9.99", "- 12", std::nullopt},
      {"-###,##9.99", "12-", std::nullopt},
      {"-###,##9.99", "--1", std::nullopt},
      {"###,##9", "7.", 7},
      {"###,##9", "7.00", 7},
      {"###,##9", "1.5", std::nullopt},
      {"###,##9", "999,999", 999999},
      {"#9", "99", 99},
      {"#9", "100", std::nullopt},
      {"#9.999", "6.2", 6.2},
      {"#9.999", "6.2005", std::nullopt},
  };
  for (const auto& c : cases) {
    Picture p = Picture::number(c.pattern);
    EXPECT_EQ(p.parse(c.typed), c.want) << c.pattern << " \"" << c.typed << '"';
  }
  // A typed minus zero is plain zero (no "-0.00" later).
  auto zero = Picture::number("-###9.99").parse("-0");
  ASSERT_TRUE(zero);
  EXPECT_FALSE(std::signbit(*zero));
}

TEST(NumberPicture, ShowsWhatTheFieldStores) {
  // A figure on the screen is the figure in the record: both round by the
  // same rule, also for doubles a hair below a half.
  Picture money = Picture::number("-###,##9.99");
  for (double v : {2.674999999, 2.675, 550.00 * 1.45 / 100, 1.005, -1.005, 0.125, 1234.565, 1.0 / 3, 2.0 / 3,
                   0.29 * 100 / 100, 99999.995}) {
    Decimal<9, 2> stored;
    stored = v;
    EXPECT_EQ(money.format(v), money.format(stored.value())) << v;
  }
}

TEST(NumberPicture, FormattedTextParsesBackToTheRoundedValue) {
  Picture money = Picture::number("-###,##9.99");
  for (double v : {0.0, 0.01, 1.005, -1.005, 12.5, 1234.56, -99999.99, 999999.99}) {
    auto back = money.parse(money.format(v));
    ASSERT_TRUE(back) << v;
    EXPECT_LE(std::fabs(*back - v), 0.005 + 1e-9) << v;
    EXPECT_EQ(money.format(*back), money.format(v)) << v;
  }
  // A blank-when-zero field shows blanks and reads them back as zero.
  Picture rate = Picture::number("#9.999", true);
  EXPECT_EQ(rate.parse(rate.format(0)), 0.0);
}

TEST(NumberPicture, InvalidPatternsAreVisibleAndRefuseEverything) {
  for (const char* bad : {"", "abc", "##.#.#", ",##9", "##9,", "#,,#", "#-9", "-", "."}) {
    Picture p = Picture::number(bad);
    EXPECT_FALSE(p.valid()) << '"' << bad << '"';
    EXPECT_EQ(p.format(1), std::string(p.width(), '*')) << bad;
    EXPECT_EQ(p.parse("1"), std::nullopt) << bad;
    EXPECT_FALSE(Picture::from_notation(std::string("number(") + bad + ")")) << bad;
  }
}

TEST(PatternPicture, AcceptStoresTheFullTextOrBlanks) {
  struct Case {
    const char* pattern;
    const char* typed;
    Text want;
  };
  const Case cases[] = {
      {"###-##-####", "123-45-6789", "123-45-6789"},
      {"###-##-####", "123456789", "123-45-6789"},
      {"###-##-####", " 123456789 ", "123-45-6789"},
      {"###-##-####", "   -  -    ", "           "},
      {"###-##-####", "", "           "},
      {"###-##-####", "123-45-67  ", std::nullopt},  // partly typed
      {"###-##-####", "1 3-45-6789", std::nullopt},
      {"###-##-####", "12a-45-6789", std::nullopt},
      {"###-##-####", "123/45/6789", std::nullopt},
      {"###-##-####", "12345678", std::nullopt},
      {"###-##-####", "1234567890", std::nullopt},
      {"###-##-####", "123-45-6789x", std::nullopt},
      {"(###) ###-####", "(555) 123-4567", "(555) 123-4567"},
      {"(###) ###-####", "5551234567", "(555) 123-4567"},
      {"(###) ###-####", "(   )    -    ", "              "},
      {"#####-####", "12345-6789", "12345-6789"},
      {"#####-####", "12345-    ", std::nullopt},
      {"##-#######", "12-3456789", "12-3456789"},
  };
  for (const auto& c : cases) {
    Picture p = Picture::pattern(c.pattern);
    EXPECT_EQ(p.accept(c.typed), c.want) << c.pattern << " \"" << c.typed << '"';
  }
}

TEST(PatternPicture, ShowPutsTheInsertedCharactersInPlace) {
  Picture ssn = Picture::pattern("###-##-####");
  EXPECT_EQ(ssn.width(), 11);
  EXPECT_EQ(ssn.show("123-45-6789"), "123-45-6789");
  EXPECT_EQ(ssn.show(""), "   -  -    ");
  EXPECT_EQ(ssn.show("           "), "   -  -    ");
  EXPECT_EQ(ssn.show("123456789"), "123-45-6789");
  // A field wider than the pattern pads with blanks.
  EXPECT_EQ(Picture::pattern("#####-####").show("12345-6789 "), "12345-6789");
  EXPECT_EQ(Picture::pattern("#####-####").show("12345"), "12345-    ");
  EXPECT_EQ(Picture::pattern("(###) ###-####").show(""), "(   )    -    ");
  for (int i : {0, 4, 10}) EXPECT_TRUE(ssn.is_slot(i)) << i;
  for (int i : {3, 6, 11, -1}) EXPECT_FALSE(ssn.is_slot(i)) << i;
}

TEST(DatePicture, AcceptsOnlyCalendarDatesAndStoresTheFileForm) {
  Picture date = Picture::date();
  struct Case {
    const char* typed;
    Text want;
  };
  const Case cases[] = {
      {" 3/07/91", " 3/07/91"},   {"03/07/91", " 3/07/91"},   {"3/7/91", " 3/07/91"},       {" 3/ 7/91", " 3/07/91"},
      {"12/31/99", "12/31/99"},   {" 2/29/92", " 2/29/92"},   {" 2/29/00", " 2/29/00"},     {" 2/29/91", std::nullopt},
      {" 2/29/50", std::nullopt}, {" 4/31/91", std::nullopt}, {"13/01/91", std::nullopt},   {"00/01/91", std::nullopt},
      {" 1/00/91", std::nullopt}, {"ab/cd/ef", std::nullopt}, {" 1/01/1991", std::nullopt}, {"  /  /  ", "        "},
      {"", "        "},           {"00/00/00", "        "},   {" 3/07/  ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date.accept(c.typed), c.want) << '"' << c.typed << '"';
  }
  EXPECT_EQ(date.width(), 8);
  EXPECT_EQ(date.show(" 3/07/91"), " 3/07/91");
  EXPECT_EQ(date.show(*date.accept(date.show(" 3/07/91"))), " 3/07/91");
  EXPECT_EQ(date.show("        "), "  /  /  ");
  // Something that is no date keeps its digits and gets its slashes.
  EXPECT_EQ(date.show("13-01-91"), "13/01/91");
}

TEST(TextPicture, PadsAndRefusesWhatDoesNotFit) {
  Picture t = Picture::text(5);
  EXPECT_EQ(t.width(), 5);
  EXPECT_EQ(t.accept("ab"), Text("ab   "));
  EXPECT_EQ(t.accept("abcde   "), Text("abcde"));
  EXPECT_EQ(t.accept("abcdef"), std::nullopt);
  EXPECT_EQ(t.accept(std::string("a\tb")), std::nullopt);
  EXPECT_EQ(t.accept("\x81\x9a"), Text("\x81\x9a   "));
  EXPECT_EQ(t.show("abcdefgh"), "abcde");
}

TEST(Picture, NotationRoundTrip) {
  for (const char* n : {"text(15)", "number(###,##9.99)", "number(#9.999) blank", "number(-###,##9.99)",
                        "pattern(###-##-####)", "pattern((###) ###-####)", "date"}) {
    auto p = Picture::from_notation(n);
    ASSERT_TRUE(p) << n;
    EXPECT_EQ(p->notation(), n);
  }
  auto phone = Picture::from_notation("pattern((###) ###-####)");
  EXPECT_EQ(phone->kind(), Picture::Kind::Pattern);
  EXPECT_EQ(phone->width(), 14);
  auto rate = Picture::from_notation("number(#9.999) blank");
  EXPECT_TRUE(rate->blank_when_zero());
  EXPECT_EQ(rate->decimals(), 3);
  EXPECT_EQ(rate->integer_digits(), 2);
  for (const char* bad : {"text()", "text(0)", "text(x)", "text(3) blank", "number(###) zero", "pattern(abc)",
                          "pattern(###", "dates", "", "@s15"}) {
    EXPECT_FALSE(Picture::from_notation(bad)) << bad;
  }
}

}  // namespace
}  // namespace pay
