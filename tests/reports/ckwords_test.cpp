// The amount of a check in words.
#include "reports/ckwords.h"

#include <gtest/gtest.h>

namespace pay {
namespace {

TEST(CkwordsTest, AmountsInWords) {
  struct Case {
    double amount;
    const char* words;
  };
  const Case cases[] = {
      {1234.56, "One Thousand Two Hundred Thirty-Four and 56/100"},
      {15.00, "Fifteen and 00/100"},
      {0.75, "75/100"},
      {20000.00, "Twenty Thousand and 00/100"},
      {100.00, "One Hundred and 00/100"},
      {0.00, ""},
      {0.004, ""},  // rounds to nothing
      {0.01, "01/100"},
      {1.00, "One and 00/100"},
      {10.10, "Ten and 10/100"},
      {19.99, "Nineteen and 99/100"},
      {40.00, "Forty and 00/100"},
      {99.00, "Ninety-Nine and 00/100"},
      {101.00, "One Hundred One and 00/100"},
      {1000.00, "One Thousand and 00/100"},
      {1001.00, "One Thousand One and 00/100"},
      {1010.00, "One Thousand Ten and 00/100"},
      {11000.00, "Eleven Thousand and 00/100"},
      {21500.05, "Twenty-One Thousand Five Hundred and 05/100"},
      {99999.99, "Ninety-Nine Thousand Nine Hundred Ninety-Nine and 99/100"},
      // From 100,000.00 on: hundreds of thousands and millions.
      {100000.00, "One Hundred Thousand and 00/100"},
      {100001.00, "One Hundred Thousand One and 00/100"},
      {250019.40, "Two Hundred Fifty Thousand Nineteen and 40/100"},
      {1000000.00, "One Million and 00/100"},
      {1000500.00, "One Million Five Hundred and 00/100"},
      {2001000.00, "Two Million One Thousand and 00/100"},
      {12345678.90, "Twelve Million Three Hundred Forty-Five Thousand Six Hundred Seventy-Eight and 90/100"},
      {99999999.99, "Ninety-Nine Million Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine and 99/100"},
      // Rounded to the cent as the amount is stored, halves away from zero.
      {2.675, "Two and 68/100"},
      {0.995, "One and 00/100"},
      // What no check can carry.
      {-0.01, "VOID"},
      {-1234.56, "VOID"},
      {100000000.00, "VOID"},
  };
  for (const auto& c : cases) EXPECT_EQ(CKWORDS(c.amount), c.words) << c.amount;
}

TEST(CkwordsTest, WordsContinueOnTheNextLineAtABlank) {
  const std::string words = CKWORDS(77777777.77);
  ASSERT_GT(words.size(), 70u);
  const auto lines = wrap_words(words, 70);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Seventy-Seven Million Seven Hundred Seventy-Seven Thousand Seven");
  EXPECT_EQ(lines[1], "Hundred Seventy-Seven and 77/100");
  for (const auto& l : lines) EXPECT_LE(l.size(), 70u);

  EXPECT_EQ(wrap_words("One and 00/100", 70), std::vector<std::string>{"One and 00/100"});
  EXPECT_TRUE(wrap_words("", 70).empty());
  // Exactly the width stays on one line; one more character goes on.
  EXPECT_EQ(wrap_words("abc def", 7), std::vector<std::string>{"abc def"});
  EXPECT_EQ(wrap_words("abc defg", 7), (std::vector<std::string>{"abc", "defg"}));
  EXPECT_EQ(wrap_words("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

}  // namespace
}  // namespace pay
