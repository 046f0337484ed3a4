#include "frame/shapes/line_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pay {
namespace {

// Types each character of `typed` as a key; returns how many were taken.
int type(LineEditor& e, std::string_view typed) {
  int taken = 0;
  for (char c : typed) taken += e.handle(static_cast<unsigned char>(c)) ? 1 : 0;
  return taken;
}

void press(LineEditor& e, std::initializer_list<int> keys) {
  for (int k : keys) e.handle(k);
}

TEST(LineEditorText, FirstKeyReplacesTheOldContent) {
  LineEditor e(Picture::text(10));
  e.set("HELLO");
  EXPECT_TRUE(e.insert_mode());
  EXPECT_EQ(type(e, "Jo"), 2);
  EXPECT_EQ(e.text(), "Jo        ");

  // Any key handled first (here a cursor move) means the user edits instead.
  e.set("HELLO");
  press(e, {kRight, kLeft});
  type(e, "X");
  EXPECT_EQ(e.text(), "XHELLO    ");

  LineEditorOptions no_replace;
  no_replace.replace_on_first_key = false;
  LineEditor keep(Picture::text(10), no_replace);
  keep.set("HELLO");
  type(keep, "X");
  EXPECT_EQ(keep.text(), "XHELLO    ");
}

TEST(LineEditorText, InsertOverwriteBackspaceDel) {
  LineEditor e(Picture::text(6));
  e.set("ABCD");
  press(e, {kEnd});
  EXPECT_EQ(e.cursor(), 4);
  press(e, {kBackspace});
  EXPECT_EQ(e.text(), "ABC   ");
  press(e, {kHome, kDel});
  EXPECT_EQ(e.text(), "BC    ");
  press(e, {kRight, kIns});
  EXPECT_FALSE(e.insert_mode());
  type(e, "xy");
  EXPECT_EQ(e.text(), "Bxy   ");
  press(e, {kIns, kHome});
  type(e, "12");
  EXPECT_EQ(e.text(), "12Bxy ");
  EXPECT_EQ(e.cursor(), 2);
}

TEST(LineEditorText, FullFieldRefusesAndCursorStaysOnLastColumn) {
  LineEditor e(Picture::text(3));
  EXPECT_EQ(type(e, "abcd"), 3);
  EXPECT_EQ(e.text(), "abc");
  EXPECT_EQ(e.cursor(), 3);
  EXPECT_EQ(e.screen_column(), 2);
  press(e, {kBackspace});
  EXPECT_EQ(e.text(), "ab ");
  // Insert into a full field is refused rather than dropping a character.
  type(e, "c");
  press(e, {kHome});
  EXPECT_FALSE(e.handle('z'));
  EXPECT_EQ(e.text(), "abc");
}

TEST(LineEditorText, KeysTheFormHandlesAreNotTaken) {
  LineEditor e(Picture::text(4));
  for (int k : {kEnter, kEsc, kTab, kShiftTab, kUp, kDown, kCtrlEnter, kCtrlEsc, 2049, 255, 31, 0, -1}) {
    EXPECT_FALSE(e.handle(k)) << k;
  }
  EXPECT_FALSE(e.handle(kLeft));       // at the start
  EXPECT_FALSE(e.handle(kBackspace));  // nothing before the cursor
  EXPECT_EQ(e.text(), "    ");
}

TEST(LineEditorText, UppercaseOption) {
  LineEditorOptions upper;
  upper.uppercase = true;
  LineEditor e(Picture::text(4), upper);
  type(e, "jd\x81");
  EXPECT_EQ(e.text(), "JD\x9a ");
  EXPECT_EQ(e.value(), std::optional<std::string>("JD\x9a "));
  LineEditor plain(Picture::text(2));
  type(plain, "yn");
  EXPECT_EQ(plain.text(), "yn");
}

TEST(LineEditorPattern, TypingSkipsTheInsertedCharacters) {
  LineEditor e(Picture::pattern("###-##-####"));
  EXPECT_FALSE(e.insert_mode());
  EXPECT_EQ(e.text(), "   -  -    ");
  EXPECT_TRUE(e.value_ok());  // blank is fine
  EXPECT_EQ(e.value(), std::optional<std::string>("           "));
  EXPECT_EQ(type(e, "12345"), 5);
  EXPECT_EQ(e.text(), "123-45-    ");
  EXPECT_EQ(e.cursor(), 7);
  EXPECT_FALSE(e.value_ok());  // partly typed: the form beeps
  EXPECT_FALSE(e.commit());
  EXPECT_FALSE(e.handle('a'));
  EXPECT_EQ(type(e, "6789"), 4);
  EXPECT_EQ(e.text(), "123-45-6789");
  EXPECT_EQ(e.cursor(), 11);
  EXPECT_FALSE(e.handle('0'));  // after the last digit
  EXPECT_EQ(e.value(), std::optional<std::string>("123-45-6789"));
}

TEST(LineEditorPattern, CursorKeysAndDeletingInPlace) {
  LineEditor e(Picture::pattern("###-##-####"));
  e.set("123-45-6789");
  press(e, {kRight, kRight, kRight});
  EXPECT_EQ(e.cursor(), 4);  // jumped over the '-'
  press(e, {kLeft});
  EXPECT_EQ(e.cursor(), 2);
  press(e, {kRight, kBackspace});
  EXPECT_EQ(e.text(), "12 -45-6789");
  EXPECT_EQ(e.cursor(), 2);
  type(e, "3");
  EXPECT_EQ(e.text(), "123-45-6789");
  EXPECT_EQ(e.cursor(), 4);
  press(e, {kDel});
  EXPECT_EQ(e.text(), "123- 5-6789");
  press(e, {kEnd});
  EXPECT_EQ(e.cursor(), 11);
  press(e, {kBackspace});
  EXPECT_EQ(e.text(), "123- 5-678 ");
  press(e, {kEnd});
  EXPECT_EQ(e.cursor(), 10);
}

TEST(LineEditorPattern, InsertModeMovesTheDigitsAcrossTheInsertedCharacters) {
  LineEditor e(Picture::pattern("###-##-####"));
  e.set("123456789");
  EXPECT_EQ(e.text(), "123-45-6789");
  press(e, {kIns, kHome});
  EXPECT_FALSE(e.handle('0'));  // the last digit would fall off
  press(e, {kDel});
  EXPECT_EQ(e.text(), "234-56-789 ");
  type(e, "1");
  EXPECT_EQ(e.text(), "123-45-6789");
}

TEST(LineEditorPattern, FirstSlotNeedNotBeTheFirstColumn) {
  LineEditor e(Picture::pattern("(###) ###-####"));
  EXPECT_EQ(e.cursor(), 1);
  EXPECT_EQ(type(e, "5551234567"), 10);
  EXPECT_EQ(e.text(), "(555) 123-4567");
  e.set("(555) 123-4567");
  type(e, "9");  // the first key replaces the number
  EXPECT_EQ(e.text(), "(9  )    -    ");
}

TEST(LineEditorDate, TypedDigitsAndTheStoredForm) {
  LineEditor e(Picture::date());
  e.set(" 3/07/91");
  EXPECT_EQ(e.text(), " 3/07/91");
  EXPECT_EQ(type(e, "022992"), 6);
  EXPECT_EQ(e.text(), "02/29/92");
  EXPECT_EQ(e.value(), std::optional<std::string>(" 2/29/92"));
  EXPECT_TRUE(e.commit());
  EXPECT_EQ(e.text(), " 2/29/92");

  type(e, "022991");  // not a leap year
  EXPECT_FALSE(e.value_ok());
  EXPECT_FALSE(e.commit());
  EXPECT_EQ(e.text(), "02/29/91");

  e.set("");
  EXPECT_EQ(e.text(), "  /  /  ");
  EXPECT_EQ(e.value(), std::optional<std::string>("        "));
  type(e, "0431");
  EXPECT_FALSE(e.value_ok());  // no year yet
  type(e, "91");
  EXPECT_FALSE(e.value_ok());  // 31 April
  EXPECT_FALSE(e.handle('x'));
}

TEST(LineEditorDate, SlashMovesToTheNextPart) {
  LineEditor e(Picture::date());
  e.set("12/31/99");
  EXPECT_EQ(type(e, "3/7/91"), 6);
  EXPECT_EQ(e.text(), " 3/ 7/91");
  EXPECT_TRUE(e.commit());
  EXPECT_EQ(e.text(), " 3/07/91");
  EXPECT_EQ(e.value(), std::optional<std::string>(" 3/07/91"));

  // A slash right after a complete part is the one already there.
  e.set(" 1/01/90");
  EXPECT_EQ(type(e, "12/25/2"), 7);
  EXPECT_EQ(e.text(), "12/25/2 ");
  EXPECT_FALSE(e.handle('/'));  // inside the year
  type(e, "4");
  EXPECT_EQ(e.value(), std::optional<std::string>("12/25/24"));
  // A slash as the first key does not empty the field.
  e.set(" 1/01/90");
  type(e, "/15");
  EXPECT_EQ(e.text(), " 1/15/90");
}

TEST(LineEditorNumber, FreeTextCommittedRightAligned) {
  LineEditor e(Picture::number("###,##9.99"));
  EXPECT_FALSE(e.insert_mode());
  e.set(1234.5);
  EXPECT_EQ(e.text(), "  1,234.50");
  EXPECT_EQ(e.number(), std::optional<double>(1234.5));
  type(e, "99.5");
  EXPECT_EQ(e.text(), "99.5      ");
  EXPECT_EQ(e.number(), std::optional<double>(99.5));
  EXPECT_TRUE(e.commit());
  EXPECT_EQ(e.text(), "     99.50");

  // Editing the shown text in place: End, Backspace drops the last digit.
  e.set(1234.5);
  press(e, {kEnd, kBackspace});
  EXPECT_EQ(e.text(), "  1,234.5 ");
  EXPECT_EQ(e.number(), std::optional<double>(1234.5));
  press(e, {kBackspace, kBackspace});
  EXPECT_EQ(e.text(), "  1,234   ");
  EXPECT_EQ(e.number(), std::optional<double>(1234));
}

TEST(LineEditorNumber, RefusesWhatTheNumberCannotHold) {
  LineEditor e(Picture::number("###,##9.99"));
  EXPECT_FALSE(e.handle('a'));
  // A minus is typed, and the entry is refused as a whole (never stored
  // without its sign).
  type(e, "-5");
  EXPECT_FALSE(e.value_ok());
  EXPECT_FALSE(e.commit());
  e.set(0.0);
  type(e, "1234567");
  EXPECT_FALSE(e.value_ok());
  EXPECT_FALSE(e.commit());
  EXPECT_EQ(e.text(), "1234567   ");
  EXPECT_EQ(type(e, "8901"), 3);  // the field is full after ten characters

  LineEditor net(Picture::number("-###,##9.99"));
  type(net, "-12.5");
  EXPECT_EQ(net.number(), std::optional<double>(-12.5));
  EXPECT_TRUE(net.commit());
  EXPECT_EQ(net.text(), "     -12.50");
}

TEST(LineEditorNumber, BlankWhenZero) {
  LineEditor e(Picture::number("#9.999", true));
  e.set(0.0);
  EXPECT_EQ(e.text(), "      ");
  EXPECT_EQ(e.number(), std::optional<double>(0));
  type(e, "6.2");
  EXPECT_TRUE(e.commit());
  EXPECT_EQ(e.text(), " 6.200");
  e.set(" 6.200");  // a stored text reads as the number
  EXPECT_EQ(e.number(), std::optional<double>(6.2));
}

TEST(LineEditor, ModeOptionOverridesThePicturesDefault) {
  EXPECT_TRUE(LineEditor(Picture::text(3)).insert_mode());
  EXPECT_FALSE(LineEditor(Picture::date()).insert_mode());
  EXPECT_FALSE(LineEditor(Picture::text(3), {.insert_mode = false}).insert_mode());
  EXPECT_TRUE(LineEditor(Picture::number("#9"), {.insert_mode = true}).insert_mode());
}

}  // namespace
}  // namespace pay

namespace pay {
namespace {

// After a refused entry: the next character starts the entry again wherever
// the cursor is; a cursor key or Backspace first keeps the text to mend.
TEST(LineEditorReplaceNext, TheNextCharacterReplacesTheRefusedText) {
  struct Case {
    Picture pic;
    const char* refused;
    std::vector<int> then;  // keys after the refusal
    const char* want;       // the text, without trailing blanks
  };
  auto keys = [](std::string_view s) { return std::vector<int>(s.begin(), s.end()); };
  std::vector<int> mend = {kLeft, kLeft, '.'};
  std::vector<int> back = {kBackspace, '4'};
  const Case cases[] = {
      {Picture::number("##9.99"), "1,2", keys("-1"), "-1"},
      {Picture::number("##9.99"), "4,5", mend, "4.5"},
      {Picture::number("##9.99"), "1,2", back, "1,4"},
      {Picture::date(), "13/31/26", keys("12"), "12/  /"},
      {Picture::text(3), "abc", keys("x"), "x"},
  };
  for (const Case& c : cases) {
    LineEditor e(c.pic);
    type(e, c.refused);
    e.replace_next();
    for (int k : c.then) e.handle(k);
    std::string t = e.text();
    t.erase(t.find_last_not_of(' ') + 1);
    EXPECT_EQ(t, c.want) << c.refused;
  }
}

}  // namespace
}  // namespace pay
