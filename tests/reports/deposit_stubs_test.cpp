// Checks paid by direct deposit on the stubs, the checks and the slips: an
// advice that no bank would cash, the accounts masked with their amounts;
// employees paid by paper print as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "company.h"
#include "golden.h"
#include "platform/memory_console.h"
#include "reports/stubs.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::read_file;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void expect_golden(const std::string& name, const std::string& got) {
  test::expect_golden("tests/reports/golden", name, got);
}

// The full account numbers of the fixture: none may be printed.
constexpr const char* kAliceChecking = "000123456789";
constexpr const char* kBobChecking = "BOB-CHK-55501234";
constexpr const char* kBobSavings = "77700004321";

class DepositStubsTest : public ::testing::Test {
 protected:
  DepositStubsTest() : s(con, dir.path()) {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
    // Alice's net pay to one checking account; Bob's to his checking
    // account less 100.00 to savings; Carl paid by check.
    accounts("AH", "011000015", kAliceChecking, "C", "", "", "", 0);
    accounts("BS", "021000021", kBobChecking, "C", "123456780", kBobSavings, "S", 100.00);
  }
  void accounts(const char* cd, const char* rtn1, const char* acct1, const char* type1, const char* rtn2,
                const char* acct2, const char* type2, double amt2, const char* prenote1 = "N") {
    s.DDA.clear();
    s.DDA.CD = cd;
    s.DDA.RTN1 = rtn1;
    s.DDA.ACCT1 = acct1;
    s.DDA.TYPE1 = type1;
    s.DDA.PRENOTE1 = prenote1;
    s.DDA.RTN2 = rtn2;
    s.DDA.ACCT2 = acct2;
    s.DDA.TYPE2 = type2;
    s.DDA.PRENOTE2 = "N";
    s.DDA.AMT2 = amt2;
    s.DDA.add();
    ASSERT_EQ(s.DDA.error(), 0);
  }
  std::string written(const writer::ReportDef& def, const std::function<Status(writer::Report&)>& body) {
    writer::Report r(def, writer::Place{.dir = dir.path(), .device = [] { return std::string("out.prn"); }});
    EXPECT_TRUE((body(r)).ok());
    EXPECT_TRUE(r.close().ok());
    return read_file(dir.file("out.prn"));
  }
  std::string stubs(bool dot_matrix, int samples = 0) {
    return written(stub_report(), [&](writer::Report& r) {
      return write_stubs(s, r, "12/18/26", {.dot_matrix = dot_matrix, .samples = samples});
    });
  }
  std::string slips() {
    return written(slip_report(), [&](writer::Report& r) { return write_slips(s, r, "12/18/26"); });
  }
  static void expect_masked(const std::string& got) {
    for (const char* full : {kAliceChecking, kBobChecking, kBobSavings, "55501234", "0004321"})
      EXPECT_EQ(got.find(full), std::string::npos) << full;
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(DepositStubsTest, DepositedChecksPrintAsAdvicesOnBothForms) {
  struct Case {
    bool dot_matrix;
    const char* golden;
  };
  for (const Case& c : {Case{false, "stubs_deposit_laser.prn"}, Case{true, "stubs_deposit_dotmatrix.prn"}}) {
    SCOPED_TRACE(c.golden);
    const std::string got = stubs(c.dot_matrix);
    expect_golden(c.golden, got);
    expect_masked(got);
    // Alice's and Bob's checks are advices: no amount in a check's box, no
    // amount in words, no payee; Carl's is a check as before.
    EXPECT_EQ(count(got, "*** VOID ***"), 2u);
    EXPECT_EQ(count(got, "DIRECT DEPOSIT - NON-NEGOTIABLE"), 2u);
    EXPECT_EQ(count(got, "$"), 1u);
    EXPECT_EQ(count(got, "/100"), 1u);
    EXPECT_EQ(count(got, "ALICE HOURLY"), 1u);  // on the stub only
    EXPECT_EQ(count(got, "CARL CONTRACTOR"), 2u);
    EXPECT_EQ(count(got, "DEPOSITED TO ****6789 CHECKING            375.25\r\n"), 1u);
    EXPECT_EQ(count(got, "DEPOSITED TO ****1234 CHECKING"), 1u);
    EXPECT_EQ(count(got, "****4321 SAVINGS             100.00\r\n"), 1u);
  }
}

TEST_F(DepositStubsTest, DepositedSlipsListTheAccountsBelowTheNetPay) {
  const std::string got = slips();
  expect_golden("slips_deposit.prn", got);
  expect_masked(got);
  // Still one sheet a slip.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\f'), 3);
}

TEST_F(DepositStubsTest, APaperCheckWhileAPrenoteIsOwedOrWithoutAccountsPrintsAsBefore) {
  // Both owe a prenote (Bob's second account, Alice's first): paper.
  s.DDA.clear();
  s.DDA.CD = "BS";
  s.DDA.get(s.DDA.KEY);
  s.DDA.PRENOTE2 = "Y";
  s.DDA.put();
  s.DDA.clear();
  s.DDA.CD = "AH";
  s.DDA.get(s.DDA.KEY);
  s.DDA.PRENOTE1 = "Y";
  s.DDA.put();
  expect_golden("stubs_laser.prn", stubs(false));
  expect_golden("slips.prn", slips());
  // The checks of the file that carried the prenotes are paper too.
  s.DDA.PRENOTE1 = "N";
  s.DDA.PNDT = "12/18/26";
  s.DDA.put();
  s.DDA.clear();
  s.DDA.CD = "BS";
  s.DDA.get(s.DDA.KEY);
  s.DDA.del();
  expect_golden("stubs_dotmatrix.prn", stubs(true, 1));
}

TEST_F(DepositStubsTest, ANetPayThatIsNotPositiveIsNotDeposited) {
  test::check(s, "BS", "12/24/26", 0, 100.00, {{"D", "LOAN", 150.00}});
  const std::string got =
      written(stub_report(), [&](writer::Report& r) { return write_stubs(s, r, "12/24/26", {.dot_matrix = true}); });
  EXPECT_EQ(got.find("NON-NEGOTIABLE"), std::string::npos);
  EXPECT_NE(got.find("-$50.00\r\n"), std::string::npos);
}

TEST_F(DepositStubsTest, AccountsThatCannotBeReadPrintNothing) {
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 0;
  s.set_options(quick);
  MemoryConsole con2;
  Session other(con2, dir.path());
  open_data_files(other);
  other.DDA.clear();
  other.DDA.CD = "BS";
  other.DDA.hold();
  other.DDA.get(other.DDA.KEY);
  ASSERT_EQ(other.DDA.error(), 0);
  std::vector<Stub> stubs;
  std::vector<Slip> slips;
  EXPECT_FALSE(build_stubs(s, "12/18/26", &stubs).ok());
  EXPECT_FALSE(build_slips(s, "12/18/26", &slips).ok());
  other.DDA.release();
}

}  // namespace
}  // namespace pay
