// Direct deposit on the screens: the company bank setup, an employee's
// accounts window from the employee cards, what they refuse, the prenote
// an entered account owes, the accounts going with a deleted card, and the
// account numbers in full only where they are changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/procedures.h"
#include "master/ddafrm.h"
#include "platform/memory_console.h"
#include "screen_util.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::at;
using test::TempDir;

// Routing numbers whose check digit is right.
constexpr const char* kRoutingA = "011000015";
constexpr const char* kRoutingB = "021000021";
constexpr const char* kRoutingC = "123456780";

class DepositScreensTest : public ::testing::Test {
 protected:
  DepositScreensTest() : s(con, dir.path()) {
    open_data_files(s);
    s.PRM.clear();
    s.PRM.STATE = "NY";
    s.PRM.add();
    s.PRM.get(1);
    s.MST.clear();
    s.MST.CD = "JD";
    s.MST.NM = "JOHN DEPOSIT";
    s.MST.EMPCONT = "E";
    s.MST.GROSS = 1000;
    s.MST.add();
  }
  // The bank setup record (record 1), asking for prenotes or not.
  void bank(bool prenotes) {
    s.BNK.get(1);
    const bool there = s.BNK.error() == 0;
    if (!there) s.BNK.clear();
    s.BNK.DESTRTN = kRoutingA;
    s.BNK.PRENOTES = prenotes ? "Y" : "N";
    if (there)
      s.BNK.put();
    else
      s.BNK.add();
    ASSERT_EQ(s.BNK.error(), 0);
  }
  void store_accounts(const char* rtn1, const char* acct1, const char* flag1) {
    s.DDA.clear();
    s.DDA.CD = "JD";
    s.DDA.RTN1 = rtn1;
    s.DDA.ACCT1 = acct1;
    s.DDA.TYPE1 = "C";
    s.DDA.PRENOTE1 = flag1;
    s.DDA.PRENOTE2 = "N";
    s.DDA.add();
    ASSERT_EQ(s.DDA.error(), 0);
  }
  // The accounts record of JD; false when there is none.
  bool read_accounts() {
    s.DDA.clear();
    s.DDA.CD = "JD";
    s.DDA.get(s.DDA.KEY);
    return s.DDA.error() == 0;
  }
  // Types each entry and Enter, field after field.
  void type_fields(const std::vector<std::string>& entries) {
    for (const std::string& e : entries) {
      if (!e.empty()) con.type(e);
      con.push(kEnter);
    }
  }
  // The accounts window of the card JD.
  void accounts_window() {
    s.MST.clear();
    s.MST.CD = "JD";
    s.MST.get(s.MST.KEY);
    ASSERT_EQ(s.MST.error(), 0);
    DDAFRM(s);
  }
  bool on_screen(const std::string& text) const { return con.text().find(text) != std::string::npos; }
  TempDir dir;
  MemoryConsole con;
  Session s;
};

struct Refusal {
  const char* what;
  std::vector<std::string> entries;  // the last one is refused
  const char* says;
};

TEST_F(DepositScreensTest, TheBankSetupRefusesWithTheReasonAndEscStoresNothing) {
  const std::vector<std::string> head = {kRoutingA, "FIRST BANK", "1123456789", "1123456789", "MOM AND POP"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::vector<Refusal> cases = {
      {"a destination of eight digits", {"01100001"}, "A routing number has 9 digits"},
      {"a destination with a letter", {"01100001X"}, "A routing number has 9 digits"},
      {"a destination whose check digit is wrong", {"011000016"}, "Routing check digit is wrong"},
      {"no bank name", {kRoutingA, ""}, "Enter The Bank Name"},
      {"no immediate origin", {kRoutingA, "FIRST BANK", ""}, "Enter The Immediate Origin"},
      {"no company id", {kRoutingA, "FIRST BANK", "1123456789", ""}, "Enter The Company Id"},
      {"no company name", {kRoutingA, "FIRST BANK", "1123456789", "1123456789", ""}, "Enter The Company Name"},
      {"an originating bank whose check digit is wrong", with({"123456789"}), "Routing check digit is wrong"},
      {"a balancing debit neither Y nor N", with({kRoutingB, "Q"}), "Enter Y or N"},
      {"a company account routing of 8 digits", with({kRoutingB, "Y", "12345678"}), "A routing number has 9 digits"},
      {"a company account of other characters", with({kRoutingB, "Y", kRoutingC, "12/34"}),
       "Digits, letters, blanks, - only"},
      {"a company account blank", with({kRoutingB, "Y", kRoutingC, ""}), "The account number is blank"},
      {"an account type neither C nor S", with({kRoutingB, "Y", kRoutingC, "4455667788", "X"}), "Enter C or S"},
      {"prenotes neither Y nor N", with({kRoutingB, "Y", kRoutingC, "4455667788", "S", "Q"}), "Enter Y or N"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const int beeps = con.beeps();
    bool said = false;
    type_fields(c.entries);
    con.then([&] { said = on_screen(c.says); }).push(kCtrlEsc);
    BNKSETUPFRM(s);
    EXPECT_TRUE(said);
    EXPECT_GT(con.beeps(), beeps);
    EXPECT_EQ(s.BNK.records(), 0);
  }
}

TEST_F(DepositScreensTest, TheBankSetupWritesItsRecordAndShowsTheCompanyAccountInFull) {
  type_fields({kRoutingA, "first bank", "1123456789", "1123456789", "mom and pop", kRoutingB, "y", kRoutingC,
               "4455667788", "s", "n"});
  BNKSETUPFRM(s);
  EXPECT_EQ(s.REQUEST, 0);
  ASSERT_EQ(s.BNK.records(), 1);
  s.BNK.get(1);
  ASSERT_EQ(s.BNK.error(), 0);
  EXPECT_EQ(s.BNK.DESTRTN.trimmed(), kRoutingA);
  EXPECT_EQ(s.BNK.DESTNAME.trimmed(), "FIRST BANK");
  EXPECT_EQ(s.BNK.COMPNAME.trimmed(), "MOM AND POP");
  EXPECT_EQ(s.BNK.ODFI.trimmed(), kRoutingB);
  EXPECT_EQ(s.BNK.BALANCE.str(), "Y");
  EXPECT_EQ(s.BNK.BALRTN.trimmed(), kRoutingC);
  EXPECT_EQ(s.BNK.BALACCT.trimmed(), "4455667788");
  EXPECT_EQ(s.BNK.BALTYPE.str(), "S");
  EXPECT_EQ(s.BNK.PRENOTES.str(), "N");
  // Opened again: the one form where the company account shows in full.
  // Without a balancing debit the account is not asked: Enter on the
  // balancing debit goes to the prenotes question, whose Enter saves.
  bool full = false;
  con.then([&] { full = on_screen("4455667788"); });
  type_fields({"", "", "", "", "", "", "N", ""});
  BNKSETUPFRM(s);
  EXPECT_TRUE(full);
  EXPECT_EQ(s.BNK.records(), 1);
  s.BNK.get(1);
  EXPECT_EQ(s.BNK.BALANCE.str(), "N");
  EXPECT_EQ(s.BNK.PRENOTES.str(), "N");
}

TEST_F(DepositScreensTest, TheAccountsWindowRefusesWithTheReasonAndEscStoresNothing) {
  const std::vector<std::string> one = {kRoutingA, "12345678", "C"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = one;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::vector<Refusal> cases = {
      {"a routing of eight digits", {"01100001"}, "A routing number has 9 digits"},
      {"a routing whose check digit is wrong", {"123456789"}, "Routing check digit is wrong"},
      {"an account number left blank", {kRoutingA, ""}, "The account number is blank"},
      {"an account number of other characters", {kRoutingA, "12.34"}, "Digits, letters, blanks, - only"},
      {"a type neither C nor S", {kRoutingA, "12345678", "X"}, "Enter C or S"},
      {"a second routing whose check digit is wrong", with({"021000022"}), "Routing check digit is wrong"},
      {"a second account left blank", with({kRoutingB, ""}), "The account number is blank"},
      {"a second type neither C nor S", with({kRoutingB, "998877", "Q"}), "Enter C or S"},
      {"a second account without an amount", with({kRoutingB, "998877", "S", "0"}), "Enter The Amount Of Account 2"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const int beeps = con.beeps();
    bool said = false;
    type_fields(c.entries);
    con.then([&] { said = on_screen(c.says); }).push(kCtrlEsc);
    accounts_window();
    EXPECT_TRUE(said);
    EXPECT_GT(con.beeps(), beeps);
    EXPECT_EQ(s.DDA.records(), 0);
  }
  // A changed record left with Esc keeps what it had.
  store_accounts(kRoutingA, "12345678", "N");
  con.type(kRoutingB).push(kEnter).type("55555").push(kEnter).push(kCtrlEsc);
  accounts_window();
  ASSERT_TRUE(read_accounts());
  EXPECT_EQ(s.DDA.RTN1.trimmed(), kRoutingA);
  EXPECT_EQ(s.DDA.ACCT1.trimmed(), "12345678");
}

TEST_F(DepositScreensTest, TheWindowStoresBothAccountsAndTheLongestNumber) {
  // No routing number in a new window: paid by check, nothing written.
  con.push(kEnter);
  accounts_window();
  EXPECT_EQ(s.DDA.records(), 0);
  type_fields({kRoutingA, "ab-123 456789012", "s", kRoutingB, "12345678901234567", "c", "150"});
  accounts_window();
  EXPECT_EQ(s.REQUEST, 0);
  ASSERT_TRUE(read_accounts());
  EXPECT_EQ(s.DDA.RTN1.trimmed(), kRoutingA);
  EXPECT_EQ(s.DDA.ACCT1.trimmed(), "AB-123 456789012");
  EXPECT_EQ(s.DDA.TYPE1.str(), "S");
  EXPECT_EQ(s.DDA.RTN2.trimmed(), kRoutingB);
  EXPECT_EQ(s.DDA.ACCT2.trimmed(), "12345678901234567");
  EXPECT_EQ(s.DDA.TYPE2.str(), "C");
  EXPECT_DOUBLE_EQ(s.DDA.AMT2.value(), 150.00);
  // A blank second routing number drops the second account.
  type_fields({"", "", "", " "});
  accounts_window();
  ASSERT_TRUE(read_accounts());
  EXPECT_TRUE(s.DDA.ACCT2.blank());
  EXPECT_EQ(s.DDA.AMT2.scaled(), 0);
  EXPECT_EQ(s.DDA.ACCT1.trimmed(), "AB-123 456789012");
  // A blank first routing number: paid by check again, no numbers kept.
  type_fields({" "});
  accounts_window();
  ASSERT_TRUE(read_accounts());
  EXPECT_TRUE(s.DDA.RTN1.blank());
  EXPECT_TRUE(s.DDA.ACCT1.blank());
}

TEST_F(DepositScreensTest, ANewOrChangedAccountOwesAPrenoteOnlyWhenTheSetupAsksForThem) {
  enum Setup { kNoSetup, kPrenotes, kNoPrenotes };
  struct Case {
    const char* what;
    Setup setup;
    const char* before_flag;  // nullptr: no accounts before
    std::vector<std::string> entries;
    const char* flag1;
    const char* flag2;
  };
  const std::vector<Case> cases = {
      // First, while the bank is not set up yet.
      {"a new account, no bank setup", kNoSetup, nullptr, {kRoutingB, "777", "C", ""}, "N", "N"},
      {"a new account, prenotes asked", kPrenotes, nullptr, {kRoutingB, "777", "C", ""}, "Y", "N"},
      {"a new account, prenotes not asked", kNoPrenotes, nullptr, {kRoutingB, "777", "C", ""}, "N", "N"},
      {"unchanged, nothing owed", kPrenotes, "N", {"", "", "", ""}, "N", "N"},
      {"unchanged, a prenote still owed", kPrenotes, "Y", {"", "", "", ""}, "Y", "N"},
      {"the routing number changed", kPrenotes, "N", {kRoutingC, "", "", ""}, "Y", "N"},
      {"the account number changed", kPrenotes, "N", {"", "999", "", ""}, "Y", "N"},
      {"only the type changed", kPrenotes, "N", {"", "", "S", ""}, "N", "N"},
      {"the number changed, prenotes not asked", kNoPrenotes, "Y", {"", "999", "", ""}, "N", "N"},
      {"a second account added", kPrenotes, "N", {"", "", "", kRoutingB, "888", "S", "25"}, "N", "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup == kNoSetup) {
      ASSERT_EQ(s.BNK.records(), 0);
    } else {
      bank(c.setup == kPrenotes);
    }
    if (read_accounts()) s.DDA.del();
    if (c.before_flag) store_accounts(kRoutingA, "12345678", c.before_flag);
    type_fields(c.entries);
    accounts_window();
    EXPECT_EQ(s.REQUEST, 0);
    ASSERT_TRUE(read_accounts());
    EXPECT_EQ(s.DDA.PRENOTE1.str(), c.flag1);
    EXPECT_EQ(s.DDA.PRENOTE2.str(), c.flag2);
  }
}

TEST_F(DepositScreensTest, F6OnTheCardsOpensTheWindowAndADeletedCardTakesItsAccounts) {
  store_accounts(kRoutingA, "12345678", "N");
  bool named = false, opened = false, full = false;
  con.then([&] { named = on_screen("F6 - Direct Deposit"); });
  con.push(kF6).then([&] {
    opened = on_screen("D I R E C T   D E P O S I T");
    full = on_screen("12345678");
  });
  con.push(kCtrlEsc).then([&] {
    // Back on the list, which shows no account number.
    EXPECT_FALSE(on_screen("12345678"));
    EXPECT_EQ(at(con, 5, 23, 2), "JD");
  });
  con.push(kEsc);
  s.REQUEST = kBrowse;
  MSTTBL(s);
  EXPECT_TRUE(named);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(full);

  s.MST.clear();
  s.MST.CD = "JD";
  s.MST.get(s.MST.KEY);
  s.REQUEST = kDelete;
  con.push(kEnter);
  MSTFRM(s);
  EXPECT_EQ(s.MST.records(), 0);
  EXPECT_FALSE(read_accounts());
  EXPECT_EQ(s.DDA.records(), 0);
  // A card without accounts is deleted as before.
  s.MST.clear();
  s.MST.CD = "NA";
  s.MST.GROSS = 1000;
  s.MST.add();
  s.REQUEST = kDelete;
  con.push(kEnter);
  MSTFRM(s);
  EXPECT_EQ(s.MST.records(), 0);
}

TEST_F(DepositScreensTest, AnAccountsRecordThatCannotBeReadIsSaidAndNothingIsWritten) {
  store_accounts(kRoutingA, "12345678", "N");
  // Held at another station, reported at once.
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 0;
  s.set_options(quick);
  MemoryConsole con2;
  Session other(con2, dir.path());
  open_data_files(other);
  other.DDA.clear();
  other.DDA.CD = "JD";
  other.DDA.hold();
  other.DDA.get(other.DDA.KEY);
  ASSERT_EQ(other.DDA.error(), 0);
  const int beeps = con.beeps();
  accounts_window();
  EXPECT_GT(con.beeps(), beeps);
  EXPECT_EQ(s.MESSAGE, "RECORD NOT AVAILABLE");
  EXPECT_EQ(s.DDA.records(), 1);
  other.DDA.release();
}

}  // namespace
}  // namespace pay
