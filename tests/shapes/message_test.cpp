// The message field's placing, the wording that fits a field, the forms'
// bottom line, notices, and F1 through a field's, the window's and the keys'
// help.
#include <gtest/gtest.h>

#include "shape_fixture.h"

namespace pay::test {
namespace {

TEST(MessageField, CentredInThirtyThreeAndNeverCutWhenItFits) {
  struct Case {
    const char* text;
    size_t width;
    const char* want;
  };
  const Case cases[] = {
      // Placed as in MESSAGE's 33 characters.
      {"Tax Bracket will be Added", 30, "    Tax Bracket will be Added "},
      {"Not A Valid Date", 33, "        Not A Valid Date         "},
      // Centring in 33 would push the end out of 30 columns: moved left.
      {"Employee Card will be Changed", 30, " Employee Card will be Changed"},
      {"Employee Card will be Deleted", 30, " Employee Card will be Deleted"},
      {"Stored - Card Updated At Start", 30, "Stored - Card Updated At Start"},
      // Longer than the field: cut, as the field can do no better.
      {"Earning/Deduction will be Deleted", 30, "Earning/Deduction will be Delet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_field(c.text, c.width), std::string(c.want).substr(0, c.width)) << c.text;
    EXPECT_EQ(message_fits(c.text, c.width), std::string(c.text).size() <= c.width);
  }
}

TEST(MessageField, RequestTextsTakeTheShorterWordingOnlyWhenTheyMust) {
  FormLayout wide{.row = 1, .col = 1, .height = 3, .width = 40, .msg_width = 33};
  wide.will_be("Earning/Deduction");
  EXPECT_EQ(wide.added, "Earning/Deduction will be Added");
  EXPECT_EQ(wide.changed, "Earning/Deduction will be Changed");
  EXPECT_EQ(wide.deleted, "Earning/Deduction will be Deleted");
  FormLayout narrow{.row = 1, .col = 1, .height = 3, .width = 40, .msg_width = 30};
  narrow.will_be("Earning/Deduction");
  EXPECT_EQ(narrow.added, "Earning/Deduction to be Added");
  EXPECT_EQ(narrow.changed, "Earning/Deduction will Change");
  EXPECT_EQ(narrow.deleted, "Earning/Deduction to be Deleted");
  narrow.will_be("Employee Card");
  EXPECT_EQ(narrow.changed, "Employee Card will be Changed");
}

TEST(KeysLine, NamesTheSavingKeyInEveryWidthOfForm) {
  for (size_t w : {34u, 36u, 41u, 56u, 77u}) {
    const std::string line = keys_line(w);
    EXPECT_LE(line.size(), w);
    EXPECT_NE(line.find("Ctrl-J=Save"), std::string::npos) << w;
    EXPECT_NE(line.find("Esc"), std::string::npos) << w;
    EXPECT_NE(line.find("F1"), std::string::npos) << w;
    EXPECT_LE(delete_keys_line(w).size(), w);
  }
  EXPECT_NE(keys_line(77).find("Enter On Last Field"), std::string::npos);
}

class FormKeysTest : public ShapeTest {};

TEST_F(FormKeysTest, TheBottomBorderNamesTheKeys) {
  // The form's window: rows 7 to 15, columns 18 to 61.
  a.mc.then([&] { EXPECT_NE(cells(a.mc, 15, 19, 42).find("Ctrl-J=Save  Esc=Back  F1=Help"), std::string::npos); });
  a.mc.push(kCtrlEsc);
  a.REQUEST = kAdd;
  a.ADJ.clear();
  ASSERT_TRUE(a.run([&] { a.form(); }));
}

// F1 on a field: the field's topic; F1 again: the form's, then the keys.
TEST_F(FormKeysTest, F1GoesFromTheFieldToTheFormToTheKeys) {
  a.help = HelpFile::parse("@TOPIC NM\nName help.\n@TOPIC TESTFRM\nForm help.\n@TOPIC KEYS\nKeys help.\n");
  auto first = [&] { return cells(a.mc, kHelpRow + 1, kHelpCol + 2, 10); };
  a.mc.push(kF1).then([&] { EXPECT_EQ(first(), "Name help."); });
  a.mc.push(kF1).then([&] { EXPECT_EQ(first(), "Form help."); });
  a.mc.push(kF1).then([&] { EXPECT_EQ(first(), "Keys help."); });
  a.mc.push(kEsc).push(kCtrlEsc);
  a.REQUEST = kAdd;
  a.ADJ.clear();
  ASSERT_TRUE(a.run([&] { a.form(); }));
}

// A notice stays on the bottom rows until the next key a screen reads, and
// takes no key of its own: the key goes where it went before.
TEST_F(FormKeysTest, ANoticeWaitsForNoKey) {
  a.notice("No Pay Checks Yet");
  EXPECT_NE(a.mc.row_text(24).find("No Pay Checks Yet"), std::string::npos);
  EXPECT_EQ(a.notice_text(), "No Pay Checks Yet");
  a.mc.type("x").then([&] {
    EXPECT_EQ(a.mc.row_text(24).find("No Pay Checks Yet"), std::string::npos);
    EXPECT_EQ(cells(a.mc, screen::kNameRow, screen::kFieldCol, 1), "x");  // the first key reached the field
  });
  a.mc.push(kCtrlEsc);
  a.REQUEST = kAdd;
  a.ADJ.clear();
  ASSERT_TRUE(a.run([&] { a.form(); }));
}

}  // namespace
}  // namespace pay::test
