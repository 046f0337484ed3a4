#include "reports/ckwords.h"

#include <cmath>
#include <cstdint>

#include "data/field.h"

namespace pay {

namespace {

const char* const kOnes[] = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
const char* const kTeens[] = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                              "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

void append(std::string& text, std::string_view word) {
  if (!text.empty()) text += ' ';
  text += word;
}

// 1..99 in words.
std::string two_digits(int n) {
  const int tens = n / 10, units = n % 10;
  if (tens == 1) return kTeens[units];
  if (tens > 1) return units ? std::string(kTens[tens]) + "-" + kOnes[units] : std::string(kTens[tens]);
  return kOnes[units];
}

// 1..999 in words.
std::string three_digits(int n) {
  std::string text;
  if (n >= 100) text = std::string(kOnes[n / 100]) + " Hundred";
  if (n % 100) append(text, two_digits(n % 100));
  return text;
}

}  // namespace

std::string CKWORDS(double amount) {
  const double rounded = round_to(amount, 2);
  if (rounded == 0) return "";
  if (rounded < 0 || rounded >= 100000000.0) return "VOID";
  const int64_t cents_total = std::llround(rounded * 100);
  const int64_t dollars = cents_total / 100;
  const int cents = int(cents_total % 100);

  std::string text;
  const int millions = int(dollars / 1000000), thousands = int(dollars / 1000 % 1000), units = int(dollars % 1000);
  if (millions) append(text, three_digits(millions) + " Million");
  if (thousands) append(text, three_digits(thousands) + " Thousand");
  if (units) append(text, three_digits(units));
  if (!text.empty()) text += " and";
  const char c[] = {char('0' + cents / 10), char('0' + cents % 10), 0};
  append(text, std::string(c) + "/100");
  return text;
}

std::vector<std::string> wrap_words(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    std::string_view word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    while (word.size() > width) {  // a word wider than a whole line
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::move(line)), line.clear();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace pay
