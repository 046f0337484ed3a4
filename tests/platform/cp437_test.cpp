/*
 * Exercises the conversions between code page 437 bytes, Unicode code points and UTF-8 text. The
 * byte mapping is walked code by code and as one long string, then checked against fixed pairs so
 * that a consistent but wrong table fails too. The later tests cover input with no counterpart and
 * the single-step decoder beneath whole strings. The tests share no state.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pay {
namespace {

TEST(Cp437, AllCodesRoundTripThroughUnicode) {
  std::set<char32_t> seen;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const char32_t u = to_unicode(code);
    EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares its character";
    std::optional<uint8_t> back = from_unicode(u);
    ASSERT_TRUE(back.has_value()) << "code " << c;
    EXPECT_EQ(*back, code) << "code " << c;
  }
}

TEST(Cp437, AllCodesRoundTripThroughUtf8Text) {
  std::string all;
  // Starts at 1 because code 0 converts to a blank, which would come back as 0x20 and break the
  // equality.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string utf8 = cp437_to_utf8(all);
  std::optional<std::string> back = utf8_to_cp437(utf8);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(Cp437, KnownCharacters) {
  struct {
    uint8_t code;
    char32_t ch;
  } const cases[] = {
      {'A', U'A'},       {0x20, U' '},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x81, U'\u00FC'}, {0x82, U'\u00E9'},
      {0x9C, U'\u00A3'}, {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xDA, U'\u250C'}, {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'}, {0x01, U'\u263A'}, {0x18, U'\u2191'}, {0x1F, U'\u25BC'},
  };
  for (const auto& c : cases) EXPECT_EQ(to_unicode(c.code), c.ch) << "code " << int(c.code);
}

TEST(Cp437, FromUnicodeRefusesWhatHasNoForm) {
  EXPECT_FALSE(from_unicode(U'\u20AC').has_value());  // euro
  EXPECT_FALSE(from_unicode(U'\u00C0').has_value());  // A grave
  EXPECT_FALSE(from_unicode(U'\U0001F600').has_value());
  // One past the last code point, U+10FFFF.
  EXPECT_FALSE(from_unicode(0x110000).has_value());
  // Look-alikes are accepted.
  EXPECT_EQ(from_unicode(U'\u03B2'), uint8_t{0xE1});  // beta as sharp s
  EXPECT_EQ(from_unicode(U'\u03BC'), uint8_t{0xE6});  // mu as micro
  // Controls stand for themselves.
  EXPECT_EQ(from_unicode(U'\n'), uint8_t{0x0A});
}

TEST(Cp437, Utf8Conversions) {
  EXPECT_EQ(cp437_to_utf8("Caf\x82 \xC9\xCD\xBB"), "Caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97");
  EXPECT_EQ(cp437_to_utf8(std::string(1, '\0')), " ");  // code 0 is a blank
  EXPECT_EQ(utf8_to_cp437("M\xc3\xbcller"), std::optional<std::string>("M\x81ller"));
  EXPECT_FALSE(utf8_to_cp437("10 \xe2\x82\xac").has_value());  // euro
  EXPECT_FALSE(utf8_to_cp437("\xc3").has_value());             // cut off
  EXPECT_FALSE(utf8_to_cp437("\xed\xa0\x80").has_value());     // a surrogate
  std::size_t replaced = 0;
  // The three bytes of the euro sign become one '?', the pair C3 A9 becomes 0x82, and the lone FF
  // becomes the second '?', hence a count of 2.
  EXPECT_EQ(utf8_to_cp437_lossy("10 \xe2\x82\xac, \xc3\xa9\xff", '?', &replaced), "10 ?, \x82?");
  EXPECT_EQ(replaced, 2u);
}

TEST(Cp437, DecodeUtf8Steps) {
  using S = Utf8Step::Status;
  // E2 announces three bytes, so two good ones are a sequence still waiting for its end, not an
  // invalid one.
  EXPECT_EQ(decode_utf8("\xe2\x94").status, S::kIncomplete);
  EXPECT_EQ(decode_utf8("\xe2\x94\x80").ch, U'\u2500');
  EXPECT_EQ(decode_utf8("\xe2\x94\x80").length, 3u);
  // These bytes would decode to U+0000, which has a one-byte form.
  EXPECT_EQ(decode_utf8("\xe0\x80\x80").status, S::kInvalid);      // overlong
  EXPECT_EQ(decode_utf8("\xf4\x90\x80\x80").status, S::kInvalid);  // past U+10FFFF
  EXPECT_EQ(decode_utf8("\x80").status, S::kInvalid);
  EXPECT_EQ(decode_utf8("\xf0\x9f\x98\x80").ch, U'\U0001F600');
  std::string out;
  append_utf8(out, U'\U0001F600');
  // A surrogate is written as U+FFFD, the bytes EF BF BD.
  append_utf8(out, 0xD800);  // not a character: replacement
  EXPECT_EQ(out, "\xf0\x9f\x98\x80\xef\xbf\xbd");
}

}  // namespace
}  // namespace pay
