// The legal name window of an employee card (F5 in the employee cards): the
// name and address the W-2 e-file carries, split from the card until stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/record_format.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "procs/screen_util.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::at;
using test::TempDir;

// The legal name window is at row 7, column 10 of the screen: its message
// field at row 2, column 16, 30 wide, its fields at column 26.
constexpr int kLgnRow = 7, kLgnCol = 10;
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : std::string(rtrim(s.substr(b)));
}
std::string lgn_message(const MemoryConsole& c) { return trimmed(at(c, kLgnRow + 1, kLgnCol + 15, 30)); }
// Field `row` of the window (4 first name ... 12 ZIP code), `n` characters.
std::string lgn_field(const MemoryConsole& c, int row, int n) { return at(c, kLgnRow + row - 1, kLgnCol + 25, n); }

// The window's fields in their order.
std::string field_of(const LgnRec& r, int field) {
  switch (field) {
    case 0: return r.FIRST.trimmed();
    case 1: return r.MIDDLE.trimmed();
    case 2: return r.LAST.trimmed();
    case 3: return r.SUFFIX.trimmed();
    case 4: return r.LOCATION.trimmed();
    case 5: return r.DELIVERY.trimmed();
    case 6: return r.CITY.trimmed();
    case 7: return r.STATE.trimmed();
    case 8: return r.ZIP.trimmed();
    default: return r.ZIP4.trimmed();
  }
}

class LegalNameTest : public ::testing::Test {
 protected:
  LegalNameTest() : s(con, dir.path()) {
    open_data_files(s);
    fixture::company(s);
    fixture::employee(s, "MO",
                      {.name = "Mary Ann O'Neil Jr.",
                       .ssno = "123-45-6789",
                       .add1 = "12 Oak St",
                       .city = "Troy",
                       .state = "NY",
                       .zip = "12180-1234"});
    fixture::employee(s, "KK", {.name = "Kim Kay", .add1 = "1 Elm St", .city = "Troy", .state = "NY", .zip = "12180"});
  }
  // The card of `cd` in the card buffer, as the card table leaves it.
  void card(const char* cd) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.get(s.MST.KEY);
    ASSERT_EQ(s.MST.error(), 0);
  }
  // The stored legal name of `cd`; false when there is none.
  bool stored(const char* cd, LgnRec* out) {
    s.LGN.clear();
    s.LGN.CD = cd;
    s.LGN.get(s.LGN.KEY);
    if (s.LGN.error() == kRecordNotFound) return false;
    EXPECT_EQ(s.LGN.error(), 0) << s.LGN.error_text();
    *out = s.LGN.rec();
    return true;
  }
  void store(const LgnRec& r) {
    s.LGN.rec() = r;
    s.LGN.add();
    ASSERT_EQ(s.LGN.error(), 0) << s.LGN.error_text();
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
};

// F5 on the second card opens its window filled from the card; Esc stores
// nothing; corrected and saved, the window shows the stored name the next
// time.
TEST_F(LegalNameTest, TheWindowStartsFromTheCardAndKeepsWhatIsSaved) {
  s.REQUEST = kBrowse;
  con.push(kHome).push(kF5).then([&] {
    EXPECT_NE(con.text().find("L E G A L   N A M E"), std::string::npos);
    EXPECT_NE(con.text().find("Employee KK    Kim Kay"), std::string::npos);
    EXPECT_EQ(lgn_field(con, 4, 15), "Kim            ");
    EXPECT_EQ(lgn_field(con, 6, 20), "Kay                 ");
  });
  con.push(kEsc);
  con.push(kEnd).push(kF5).then([&] {
    EXPECT_EQ(lgn_message(con), "Legal Name will be Added");
    EXPECT_EQ(lgn_field(con, 4, 15), "Mary           ");
    EXPECT_EQ(lgn_field(con, 5, 15), "Ann            ");
    EXPECT_EQ(lgn_field(con, 6, 20), "O'Neil              ");
    EXPECT_EQ(lgn_field(con, 7, 4), "Jr  ");
    EXPECT_EQ(lgn_field(con, 9, 22), "12 Oak St             ");
    EXPECT_EQ(lgn_field(con, 10, 22), "Troy                  ");
    EXPECT_EQ(lgn_field(con, 11, 2), "NY");
    EXPECT_EQ(lgn_field(con, 12, 5), "12180");
    EXPECT_EQ(at(con, kLgnRow + 11, kLgnCol + 33, 4), "1234");
  });
  con.push(kEnter).push(kEnter).type("O'Neil-Smith").push(kEnter).push(kEnter).type("Apt. 4B").push(kCtrlEnter);
  con.push(kEnd).push(kF5).then([&] {
    EXPECT_EQ(lgn_message(con), "Legal Name will be Changed");
    EXPECT_EQ(lgn_field(con, 6, 20), "O'Neil-Smith        ");
    EXPECT_EQ(lgn_field(con, 8, 22), "Apt. 4B               ");
  });
  con.push(kEsc).push(kEsc);
  MSTTBL(s);
  LgnRec r{};
  ASSERT_TRUE(stored("MO", &r));
  EXPECT_EQ(r.FIRST.trimmed(), "Mary");
  EXPECT_EQ(r.LAST.trimmed(), "O'Neil-Smith");
  EXPECT_EQ(r.LOCATION.trimmed(), "Apt. 4B");
  EXPECT_EQ(r.ZIP4.trimmed(), "1234");
  EXPECT_FALSE(stored("KK", &r)) << "left with Esc";
  EXPECT_EQ(s.LGN.records(), 1);
}

// Each field refuses what the e-file cannot hold, says why, and nothing is
// stored; what it can hold is stored (the rest of the window as the card
// gives it: Kim Kay, 1 Elm St, Troy, NY 12180).
TEST_F(LegalNameTest, EachFieldRefusesWhatTheEfileCannotHold) {
  struct Case {
    int field;  // 0 first name ... 9 ZIP code extension
    const char* typed;
    const char* why;             // nullptr: taken
    const char* kept = nullptr;  // taken: what is stored, when not as typed
  };
  const Case cases[] = {
      {0, " ", "Enter The First Name"},
      {0, ".", "Enter The First Name"},
      {0, "J0hn", "\"0\" Not Allowed In A Name"},
      {0, "Jos\x82", nullptr},                          // e acute, written as E
      {0, "\xE2ta", "\"\xE2\" Not Allowed In A Name"},  // Greek capital gamma
      {1, " ", nullptr},
      {1, "A@", "\"@\" Not Allowed In A Name"},
      {1, "St. John, Lee", nullptr},
      {2, " ", "Enter The Last Name"},
      {2, "Smith_Jones", "\"_\" Not Allowed In A Name"},
      {2, "M\x81ller", nullptr},  // u umlaut
      {2, "D'Arcy-Vaughn", nullptr},
      {3, "3RD", "\"3\" Not Allowed In A Name"},
      {3, "iii", nullptr, "III"},
      {4, "Suite (B)", "\"(\" Not Allowed In An Address"},
      {4, "4/B #2, O'Hare & Co.", nullptr},
      {5, "1 Elm St; Rear", "\";\" Not Allowed In An Address"},
      {6, "Troy!", "\"!\" Not Allowed In An Address"},
      {7, " ", "State Must Be Two Letters"},
      {7, "N", "State Must Be Two Letters"},
      {7, "N1", "State Must Be Two Letters"},
      {7, "ny", nullptr, "NY"},
      {8, " ", "ZIP Must Be Five Digits"},
      {8, "1218", "ZIP Must Be Five Digits"},
      {8, "1218A", "ZIP Must Be Five Digits"},
      {9, "123", "Extension Is 4 Digits Or Blank"},
      {9, "12a4", "Extension Is 4 Digits Or Blank"},
      {9, "6789", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " [" + c.typed + "]");
    card("KK");
    for (int i = 0; i < c.field; ++i) con.push(kEnter);
    con.type(c.typed).push(kCtrlEnter);
    std::string shown;
    if (c.why) con.then([&] { shown = lgn_message(con); }).push(kCtrlEsc);
    const int beeps = con.beeps();
    LGNFRM(s);
    LgnRec r{};
    if (c.why) {
      EXPECT_EQ(shown, c.why);
      EXPECT_EQ(con.beeps() - beeps, 1);
      EXPECT_FALSE(stored("KK", &r));
    } else {
      EXPECT_EQ(con.beeps(), beeps);
      ASSERT_TRUE(stored("KK", &r));
      EXPECT_EQ(field_of(r, c.field), trimmed(c.kept ? c.kept : c.typed));
      s.LGN.del();
      ASSERT_EQ(s.LGN.error(), 0);
    }
  }
}

// F1 on each field shows its own help, from the help file the program ships.
TEST_F(LegalNameTest, EachFieldHasItsHelp) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  s.help = HelpFile::load(std::string(src) + "/data/PAY.HLP");
  ASSERT_TRUE(s.help.found()) << s.help.error();
  const char* titles[] = {"FIRST NAME",       "MIDDLE NAME", "LAST NAME", "SUFFIX",   "LOCATION ADDRESS",
                          "DELIVERY ADDRESS", "CITY",        "STATE",     "ZIP CODE", "ZIP CODE EXTENSION"};
  for (int field = 0; field < 10; ++field) {
    SCOPED_TRACE(titles[field]);
    card("KK");
    for (int i = 0; i < field; ++i) con.push(kEnter);
    std::string shown;
    con.push(kF1).then([&] { shown = con.text(); }).push(kEsc).push(kCtrlEsc);
    LGNFRM(s);
    EXPECT_NE(shown.find(std::string(titles[field]) + " "), std::string::npos) << shown;
    // A topic missing from the file would say so instead.
    EXPECT_EQ(shown.find("No help for topic"), std::string::npos) << shown;
  }
  ASSERT_NE(s.help.find("LGNFRM"), nullptr);
}

// A stored record that fails a check (written before, or by another
// program) is refused in a Ctrl-Enter run too, and not written again.
TEST_F(LegalNameTest, ACtrlEnterRunChecksTheFieldsItPasses) {
  LgnRec r{};
  r.CD = "KK";
  r.FIRST = "Kim";
  r.LAST = "Kay";
  r.STATE = "NY";
  r.ZIP = "1218";
  store(r);
  card("KK");
  std::string shown;
  con.type("Kimberly").push(kCtrlEnter).then([&] { shown = lgn_message(con); }).push(kCtrlEsc);
  LGNFRM(s);
  EXPECT_EQ(shown, "ZIP Must Be Five Digits");
  ASSERT_TRUE(stored("KK", &r));
  EXPECT_EQ(r.FIRST.trimmed(), "Kim");
}

// A legal name that cannot be read is said in the program-stop window and
// the window does not open: it is not taken for a name never stored.
TEST_F(LegalNameTest, AStoredNameThatCannotBeReadIsNotTakenForNone) {
  LgnRec r = {};
  r.CD = "KK";
  r.FIRST = "Kim";
  r.LAST = "Kay";
  store(r);
  s.LGN.close();
  {
    std::fstream f(dir.file("EMPNAME.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + 8);  // inside record 1
    f.put('#');
  }
  s.LGN.open();
  ASSERT_EQ(s.LGN.error(), 0);
  card("KK");
  std::string shown;
  con.then([&] { shown = con.text(); }).push(kEnter);
  LGNFRM(s);
  EXPECT_NE(shown.find("Program Stop  EMPNAME.DAT"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("L E G A L"), std::string::npos) << shown;
  EXPECT_EQ(con.script_left(), 0u);
}

// Deleting a card deletes its legal name; the other cards keep theirs.
TEST_F(LegalNameTest, ADeletedCardTakesItsLegalNameAlong) {
  for (const char* cd : {"MO", "KK"}) {
    LgnRec r{};
    r.CD = cd;
    r.FIRST = "First";
    r.LAST = cd;
    store(r);
  }
  card("MO");
  s.REQUEST = kDelete;
  con.push(kEnter);
  MSTFRM(s);
  EXPECT_EQ(s.REQUEST, 0);
  LgnRec r{};
  EXPECT_FALSE(stored("MO", &r));
  ASSERT_TRUE(stored("KK", &r));
  EXPECT_EQ(r.LAST.trimmed(), "KK");
}

}  // namespace
}  // namespace pay
