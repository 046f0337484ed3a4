// The tax liability statement on the screen: the federal liability with the
// employer's match, state and local taxes, the date checks, and a range
// across a year end.
#include <gtest/gtest.h>

#include <ctime>

#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "tax_fixture.h"
#include "../data/test_util.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::at;
using test::TaxFixture;
using test::TempDir;

// The window: 10 rows by 42 columns from row 8, column 20.
constexpr int kRow = 8, kCol = 20;

class TaxLiabTest : public ::testing::Test {
 protected:
  TaxLiabTest() : s(con, dir.path()), fx(s) {
    fx.fast();
    open_data_files(s);
    fx.company();
    s.now = [] {  // 8 January 2027
      std::tm t{};
      t.tm_year = 127;
      t.tm_mon = 0;
      t.tm_mday = 8;
      t.tm_hour = 10;
      t.tm_isdst = -1;
      return std::mktime(&t);
    };
  }
  std::string federal() const { return at(con, kRow + 4, kCol + 29, 11); }
  std::string state() const { return at(con, kRow + 5, kCol + 30, 10); }
  std::string city() const { return at(con, kRow + 6, kCol + 30, 10); }
  // A stored check with the given tax lines.
  void check(const char* cd, const std::string& dt, std::initializer_list<std::pair<const char*, double>> taxes,
             const char* type = "T") {
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = dt;
    s.TRN.add();
    for (auto [name, amount] : taxes) fx.line(cd, dt, type, name, amount);
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
  TaxFixture fx;
};

TEST_F(TaxLiabTest, EmployerMatchesSocialSecurityAndMedicare) {
  check("ABE", "12/15/26",
        {{"SO SEC", 62.00}, {"MEDI", 14.50}, {"FED", 100.00}, {"NYS", 20.00}, {"NYC", 5.25}, {"DIS", 1.10}});
  check("ABE", "12/16/26", {{"UNION", 7.00}}, "D");  // a deduction: in none
  std::string shown[3];
  bool title = false;
  con.then([&] {
    title = at(con, kRow, kCol + 8, 27) == "[ TAX LIABILITY STATEMENT ]" &&
            at(con, kRow + 9, kCol + 8, 27) == "[ Press Enter to continue ]";
  });
  con.type("120126").push(kEnter);  // start date
  con.push(kEnter);                 // end date: today
  con.then([&] {
    shown[0] = federal();
    shown[1] = state();
    shown[2] = city();
  });
  con.push(kEnter);  // the pause field
  s.REQUEST = 2;
  TAXLIAB(s);
  EXPECT_TRUE(title);
  EXPECT_EQ(shown[0], "     253.00");  // 100.00 + 2 x (62.00 + 14.50)
  EXPECT_EQ(shown[1], "     20.00");
  EXPECT_EQ(shown[2], "      5.25");
  EXPECT_EQ(s.REQUEST, 0);
  EXPECT_EQ(s.MEM.STDT.str(), "12/01/26");
  EXPECT_EQ(s.MEM.ENDDT.str(), " 1/08/27");
  EXPECT_EQ(con.saved_count(), 0u);
}

TEST_F(TaxLiabTest, RangeAcrossAYearEnd) {
  fx.year();  // the fixture's checks of 2026 and ABE's of 1/08/27
  std::string shown[3];
  con.type("120126").push(kEnter);
  con.type("013127").push(kEnter);
  con.then([&] {
    shown[0] = federal();
    shown[1] = state();
    shown[2] = city();
  });
  con.push(kEnter);
  TAXLIAB(s);
  // December's checks of ABE, BEA (two) and DAN, and ABE's of January 27;
  // not January 26's.
  EXPECT_EQ(shown[0], "   3,569.40");
  EXPECT_EQ(shown[1], "    632.00");
  EXPECT_EQ(shown[2], "      8.00");
}

TEST_F(TaxLiabTest, EndBeforeStartBeepsAndCalculatesNothing) {
  check("ABE", "12/15/26", {{"FED", 100.00}});
  int cursor_row = 0;
  std::string before;
  con.type("121626").push(kEnter);
  con.type("121526").push(kEnter);  // before the start
  con.then([&] {
    cursor_row = con.cursor().row;
    before = federal();
  });
  con.type("121626").push(kEnter);  // the same day: a range of one day
  con.push(kEnter);
  TAXLIAB(s);
  EXPECT_EQ(cursor_row, kRow + 1);  // still on the dates
  EXPECT_EQ(before, "       0.00");
  EXPECT_GE(con.beeps(), 1);
}

TEST_F(TaxLiabTest, ACompanyRecordHeldElsewhereStopsBeforeTheWindow) {
  // The rates and the state's tax name come from the company record: unread,
  // there is no statement to show, and the error says why.
  FileOptions o = s.PRM.options();
  o.hold_wait = 1;  // a hundredth of a second
  s.set_options(o);
  MemoryConsole other_con;
  Session other(other_con, dir.path());
  open_data_files(other);
  other.PRM.hold();
  other.PRM.get(1);
  ASSERT_EQ(other.PRM.error(), 0);
  std::string shown;
  con.then([&] { shown = con.text(); });
  con.push(kEnter);  // Enter in the program-stop window: back to the menu
  s.REQUEST = 2;
  TAXLIAB(s);
  EXPECT_NE(shown.find("Program Stop"), std::string::npos) << shown;
  EXPECT_NE(shown.find("RECORD NOT AVAILABLE"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("TAX LIABILITY STATEMENT"), std::string::npos) << shown;
  EXPECT_EQ(s.REQUEST, 0);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(con.saved_count(), 0u);
}

TEST_F(TaxLiabTest, EscOnTheStartDateLeaves) {
  con.push(kEsc);
  s.REQUEST = 2;
  TAXLIAB(s);
  EXPECT_EQ(s.REQUEST, 0);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(con.saved_count(), 0u);
}

}  // namespace
}  // namespace pay
