// Entries a picture refuses, typed into a form as a user types them: the
// beep, the reason on the message field until the next key, the typed text
// kept for correcting, and nothing stored, for every picture kind.
#include <gtest/gtest.h>

#include "shape_fixture.h"

namespace pay::test {
namespace {

class EntryRefusalTest : public ShapeTest {
 protected:
  Binding binding(const Picture& pic) {
    return pic.kind() == Picture::Kind::Number ? bind(number) : pay::bind(text, size_t(pic.width()));
  }
  // An add form with a field of `pic` at the name's place, bound to `number`
  // or `text`, and a one-letter field after it.
  void form_with(const Picture& pic) {
    FormLayout lay{.row = 7,
                   .col = 18,
                   .height = 9,
                   .width = 44,
                   .frame = Frame::Single,
                   .title = kFormTitle,
                   .help = "TESTFRM",
                   .msg_row = 2,
                   .msg_col = 6,
                   .msg_width = 33,
                   .added = kAdded,
                   .changed = kChanged,
                   .deleted = kDeleted};
    Form f(a, a.ADJ, lay);
    f.field({4, 30, pic, "", binding(pic), 0, nullptr});
    f.field({5, 30, Picture::text(1), "", bind(a.ADJ.TAXABLE), 0, nullptr});
    a.REQUEST = kAdd;
    a.ADJ.clear();
    f.run();
  }
  Decimal<9, 3> number;
  std::string text;
};

TEST_F(EntryRefusalTest, RefusedEntriesSayWhyAndStoreNothing) {
  struct Case {
    const char* picture;
    const char* typed;
    const char* why;
  };
  const Case cases[] = {
      // A comma only at a thousands position of a picture that has them.
      {"number(#9.999)", "1,2", "Use A Point For Decimals"},
      {"number(###,##9.99)", "5,34", "Use A Point For Decimals"},
      {"number(###,##9.99)", "53,40", "Use A Point For Decimals"},
      {"number(###,##9.99)", "1.2,5", "Use A Point For Decimals"},
      {"number(######9)", "1,000", "Use A Point For Decimals"},
      // A minus where no negative value is allowed: the whole entry.
      {"number(#9.999)", "-3.4", "No Negative Amounts Here"},
      {"number(###,##9.99)", "-5", "No Negative Amounts Here"},
      {"number(###,##9.99)", "5-", "No Negative Amounts Here"},
      {"number(-###,##9.99)", "5-", "Not A Number"},
      // Too long and too many decimals.
      {"number(#9.999)", "100", "Too Large For This Field"},
      {"number(###,##9.99)", "1,234,567", "Too Large For This Field"},
      {"number(-###,##9.99)", "-1234567", "Too Large For This Field"},
      {"number(#9.999)", "6.2005", "Too Many Decimals"},
      {"number(###,##9.99)", "10.125", "Too Many Decimals"},
      {"number(######9)", "7.5", "Too Many Decimals"},
      // Dates that are not on the calendar, or only partly typed.
      {"date", "02/30/25", "Not A Valid Date"},
      {"date", "13/01/25", "Not A Valid Date"},
      {"date", "02/29/23", "Not A Valid Date"},
      {"date", "00/10/25", "Not A Valid Date"},
      {"date", "12/25", "Not A Valid Date"},
      // A pattern with only some of its digits.
      {"pattern(###-##-####)", "12345", "Fill In Every Digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " \"" + c.typed + "\"");
    auto pic = Picture::from_notation(c.picture);
    ASSERT_TRUE(pic);
    number = 6.2;
    text = pic->kind() == Picture::Kind::Date ? " 1/02/25" : "";
    const std::string shown_before = field_text({4, 30, *pic, "", binding(*pic)});
    const int beeps = a.mc.beeps();
    a.mc.type(c.typed).push(kEnter).then([&] {
      EXPECT_EQ(a.mc.beeps(), beeps + 1);
      EXPECT_EQ(a.message(), centred(c.why, 33));
      EXPECT_EQ(a.mc.cursor().row, screen::kNameRow);  // input stays in the field
      EXPECT_NE(a.field(screen::kNameRow, pic->width()), shown_before) << "the typed text is kept";
    });
    // The next key clears the reason; Ctrl-Enter refuses the same entry again
    // and writes nothing.
    a.mc.push(kEnd).then([&] { EXPECT_EQ(a.message(), centred(kAdded, 33)); });
    a.mc.push(kCtrlEnter).then([&] { EXPECT_EQ(a.message(), centred(c.why, 33)); });
    a.mc.push(kCtrlEsc);
    ASSERT_TRUE(a.run([&] { form_with(*pic); }));
    EXPECT_EQ(a.REQUEST, kAdd);
    EXPECT_DOUBLE_EQ(number.value(), 6.2);
    EXPECT_EQ(text, pic->kind() == Picture::Kind::Date ? " 1/02/25" : "");
  }
  EXPECT_EQ(a.ADJ.records(), 0);
}

TEST_F(EntryRefusalTest, EntriesTakenAsTyped) {
  struct Case {
    const char* picture;
    const char* typed;
    double want;
  };
  const Case cases[] = {
      {"number(###,##9.99)", "53,400", 53400}, {"number(###,##9.99)", "53400.5", 53400.5},
      {"number(#9.999)", "1.2", 1.2},          {"number(-###,##9.99)", "-1,234.5", -1234.5},
      {"number(#9.999)", "6.2000", 6.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " \"" + c.typed + "\"");
    auto pic = Picture::from_notation(c.picture);
    ASSERT_TRUE(pic);
    number = 0;
    const int beeps = a.mc.beeps();
    a.mc.type(c.typed).push(kTab).then([&] {
      EXPECT_EQ(a.mc.beeps(), beeps);
      EXPECT_EQ(a.message(), centred(kAdded, 33));
    });
    a.mc.push(kCtrlEsc);
    ASSERT_TRUE(a.run([&] { form_with(*pic); }));
    EXPECT_DOUBLE_EQ(number.value(), c.want);
  }
}

}  // namespace
}  // namespace pay::test
