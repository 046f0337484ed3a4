#include "reports/deposit.h"

#include <gtest/gtest.h>

namespace pay {
namespace {

TEST(Deposit, RoutingNumbersByTheirCheckDigit) {
  const struct {
    const char* routing;
    bool good;
  } cases[] = {
      {"021000021", true},  {"011000015", true},  {"121000358", true},  {" 021000021 ", true},
      {"021000022", false}, {"121000359", false}, {"02100002", false},  {"0210000210", false},
      {"02100002A", false}, {"", false},          {"000000001", false},
  };
  for (const auto& c : cases) {
    const Status st = check_routing(c.routing);
    EXPECT_EQ(st.ok(), c.good) << c.routing << ": " << st.text();
    if (!c.good) {
      EXPECT_EQ(st.code(), kBankNumberRefused);
    }
  }
}

TEST(Deposit, AccountNumbersAndTheirMask) {
  EXPECT_TRUE(check_account("12345678901234567").ok());
  EXPECT_TRUE(check_account("1").ok());
  EXPECT_FALSE(check_account("123456789012345678").ok());
  EXPECT_FALSE(check_account("   ").ok());
  EXPECT_FALSE(check_account("12/34").ok());
  EXPECT_EQ(masked_account("12345678901234567"), "****4567");
  EXPECT_EQ(masked_account(" 987 "), "****987");
  EXPECT_EQ(masked_account(""), "");
}

TEST(Deposit, NetPaySplitOverTwoAccounts) {
  DdaRec a{};
  a.RTN1 = "021000021";
  a.ACCT1 = "1111";
  a.TYPE1 = "C";
  EXPECT_TRUE(deposit_legs(a, 0).empty());
  EXPECT_TRUE(deposit_legs(a, -5).empty());
  auto legs = deposit_legs(a, 100000);
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].amount, 100000);
  EXPECT_EQ(legs[0].type, 'C');

  a.RTN2 = "011000015";
  a.ACCT2 = "2222";
  a.TYPE2 = "S";
  a.AMT2 = 250.00;
  legs = deposit_legs(a, 100000);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[0].amount, 75000);
  EXPECT_EQ(legs[1].amount, 25000);
  EXPECT_EQ(legs[1].type, 'S');
  EXPECT_EQ(legs[1].number, "2222");
  legs = deposit_legs(a, 20000);  // less than the fixed amount: all to the second
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].account, 2);
  EXPECT_EQ(legs[0].amount, 20000);

  a.ACCT1 = "";
  EXPECT_TRUE(deposit_legs(a, 100000).empty());
}

TEST(Deposit, PaperWhileAPrenoteIsOwedOrWentInThatDatesFile) {
  DdaRec a{};
  EXPECT_FALSE(paid_by_deposit(a, " 7/01/26"));
  a.ACCT1 = "1111";
  EXPECT_TRUE(paid_by_deposit(a, " 7/01/26"));
  a.PRENOTE1 = "Y";
  EXPECT_FALSE(paid_by_deposit(a, " 7/01/26"));
  a.PRENOTE1 = "N";
  a.PNDT = " 7/01/26";
  EXPECT_FALSE(paid_by_deposit(a, " 7/01/26"));
  EXPECT_TRUE(paid_by_deposit(a, " 7/08/26"));
  a.ACCT2 = "2222";
  a.PRENOTE2 = "Y";
  EXPECT_FALSE(paid_by_deposit(a, " 7/08/26"));
}

}  // namespace
}  // namespace pay
