// The numbers the W-2 e-file checks, where they are typed: the Social
// Security number of an employee card and the company's employer ID number.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "procs/screen_util.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::at;
using test::TempDir;

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : std::string(rtrim(s.substr(b)));
}

class EfileNumbersTest : public ::testing::Test {
 protected:
  EfileNumbersTest() : s(con, dir.path()) {
    open_data_files(s);
    fixture::company(s);
    fixture::employee(s, "KK", {.name = "Kim Kay", .add1 = "1 Elm St", .city = "Troy", .state = "NY", .zip = "12180"});
  }
  // The card of `cd` in the card buffer.
  void card(const char* cd) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.get(s.MST.KEY);
    ASSERT_EQ(s.MST.error(), 0);
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
};

// The card's message field: window at 3, 8; field at 2, 19.
std::string card_message(const MemoryConsole& c) { return trimmed(at(c, 4, 26, 30)); }

// The card's SSN is blank or a number the SSA issues; the reason of a
// refusal is on the message line, and the card is not saved.
TEST_F(EfileNumbersTest, TheCardRefusesAnSsnNeverIssued) {
  struct Case {
    const char* typed;
    const char* why;  // nullptr: taken
  };
  const Case cases[] = {
      {"000123456", "No SSN Begins With 000"},
      {"666123456", "No SSN Begins With 666"},
      {"912345678", "No SSN Begins With 9"},
      {"123006789", "No SSN Has 00 In The Middle"},
      {"123450000", "No SSN Ends With 0000"},
      {"001010001", nullptr},
      {"665999999", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    card("KK");
    const std::string before = s.MST.SSNO.trimmed();
    s.REQUEST = kChange;
    // A change starts at the name: name, address, city, state, ZIP, phone.
    for (int i = 0; i < 6; ++i) con.push(kEnter);
    con.type(c.typed).push(kEnter);
    std::string shown;
    con.then([&] { shown = card_message(con); });
    con.push(kCtrlEnter);
    if (c.why) con.push(kCtrlEsc);
    MSTFRM(s);
    card("KK");
    if (c.why) {
      EXPECT_EQ(shown, c.why);
      EXPECT_EQ(s.MST.SSNO.trimmed(), before);
    } else {
      EXPECT_EQ(shown, "Employee Card will be Changed");
      EXPECT_EQ(s.MST.SSNO.trimmed(), std::string(c.typed).insert(3, "-").insert(6, "-"));
    }
  }
  // A number kept on the card from before is checked in a Ctrl-Enter run.
  s.MST.SSNO = "000-12-3456";
  s.MST.put();
  ASSERT_EQ(s.MST.error(), 0);
  s.REQUEST = kChange;
  std::string shown;
  con.type("Kim Kaye").push(kCtrlEnter).then([&] { shown = card_message(con); }).push(kCtrlEsc);
  MSTFRM(s);
  EXPECT_EQ(shown, "No SSN Begins With 000");
  card("KK");
  EXPECT_EQ(s.MST.NM.trimmed(), "Kim Kay");
}

// The company's employer ID number is blank or nine digits: a number kept
// from before with fewer is refused when the setup is saved.
TEST_F(EfileNumbersTest, TheCompanySetupRefusesAnEinNotNineDigits) {
  struct Case {
    const char* kept;
    const char* why;  // nullptr: saved
  };
  const Case cases[] = {
      {"12-34567  ", "Employer ID Needs Nine Digits"},
      {"12-3456A89", "Employer ID Needs Nine Digits"},
      {"12-3456789", nullptr},
      {"123456789", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    fixture::write_company(s, {.name = "Acme", .ein = c.kept});
    std::string shown;
    con.type("Acme Two").push(kCtrlEnter);
    if (c.why) con.then([&] { shown = trimmed(at(con, 8, 24, 33)); }).push(kCtrlEsc);
    COSETUPFRM(s);
    s.PRM.get(1);
    if (c.why) {
      EXPECT_EQ(shown, c.why);
      EXPECT_EQ(s.PRM.CONM.trimmed(), "Acme");
    } else {
      EXPECT_EQ(s.PRM.CONM.trimmed(), "Acme Two");
    }
  }
}

}  // namespace
}  // namespace pay
