// The direct deposit file of a pay date from the stored checks and the
// employees' accounts: the golden file of the fixture company, who is left
// out and why, prenotes and what writing the file changes, a second file
// of a date, the effective date, the bank setup, the file's mode, and read
// errors that stop it.
#include "reports/ach_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "ach_company.h"
#include "ach_reader.h"
#include "platform/memory_console.h"
#include "platform/text.h"
#include "session/start_files.h"
#include "../data/test_util.h"
#include "../golden.h"

namespace pay {
namespace {

// Local time, as the program's clock gives it.
std::time_t local(int y, int m, int d, int hh = 9, int mm = 30) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hh;
  tm.tm_min = mm;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class AchFileTest : public ::testing::Test {
 protected:
  AchFileTest() : s(con, dir.path()) {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
    test::deposit_company(s);
    s.now = [] { return local(2026, 12, 17); };
  }
  std::string build(const char* date = "12/18/26", const char* effective = "12/18/26") {
    std::string file;
    const Status st = ach_file(s, date, effective, &file, &run);
    EXPECT_TRUE(st.ok()) << st.text();
    return file;
  }
  DdaRec accounts_of(const char* cd) {
    s.DDA.clear();
    s.DDA.CD = cd;
    s.DDA.get(s.DDA.KEY);
    EXPECT_EQ(s.DDA.error(), 0) << cd;
    return s.DDA.rec();
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
  DepositRun run;
};

TEST_F(AchFileTest, GoldenFileOfAPayDate) {
  const std::string file = build();
  test::expect_golden("tests/reports/golden", "ach_12_18_26.ach", file);
  const test::ReadFile f = test::read_nacha(file);
  // AH's net pay; BS's savings share and his 100.00; the prenote of CC;
  // the balancing debit. DN's check has no net pay.
  ASSERT_EQ(f.entries.size(), 5u);
  const struct {
    int code;
    const char* id;
    int64_t amount;
  } want[] = {{22, "AH", 37525}, {32, "BS", 63610}, {22, "BS", 10000}, {23, "CC", 0}, {27, "1123456789", 111135}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(f.entries[i].code, want[i].code) << i;
    EXPECT_EQ(std::string(trim_blanks(f.entries[i].id)), want[i].id) << i;
    EXPECT_EQ(f.entries[i].amount, want[i].amount) << i;
  }
  EXPECT_EQ(run.credits, 3);
  EXPECT_EQ(run.prenotes, 1);
  EXPECT_EQ(run.credit_total, 37525 + 63610 + 10000);
  EXPECT_EQ(run.debit_total, run.credit_total);
  EXPECT_EQ(run.entries, 5);
  EXPECT_EQ(run.not_positive, std::vector<std::string>{"Dora Nu\xA4"
                                                       "ez"});
  EXPECT_EQ(run.prenoted, std::vector<std::string>{"CC"});
}

TEST_F(AchFileTest, PrenotesSentOnceThenDeposits) {
  const std::string first = build();
  ASSERT_TRUE(record_ach_file(s, "12/18/26", "12/18/26", run).ok());
  DdaRec cc = accounts_of("CC");
  EXPECT_EQ(cc.PRENOTE1.str(), "N");
  EXPECT_EQ(cc.PNDT.str(), "12/18/26");
  // Written again for the same date, the file carries the prenote again and
  // CC's check stays paper; only its file ID modifier (column 34) moves on.
  std::string again = build();
  ASSERT_EQ(again.substr(33, 1), "B");
  again[33] = 'A';
  EXPECT_EQ(again, first);
  EXPECT_EQ(run.prenoted, std::vector<std::string>{"CC"});
  // A later pay date pays him.
  test::check(s, "CC", "12/24/26", 30, 1200.00, {});
  build("12/24/26", "12/24/26");
  EXPECT_EQ(run.prenotes, 0);
  EXPECT_EQ(run.credits, 1);
  EXPECT_EQ(run.credit_total, 120000);
  EXPECT_TRUE(run.prenoted.empty());
}

TEST_F(AchFileTest, PrenotesOfBothAccountsAndWithoutPrenotes) {
  s.DDA.clear();
  s.DDA.CD = "BS";
  s.DDA.hold();
  s.DDA.get(s.DDA.KEY);
  s.DDA.PRENOTE2 = "Y";
  s.DDA.put();
  ASSERT_EQ(s.DDA.error(), 0);
  build();
  EXPECT_EQ(run.prenoted, (std::vector<std::string>{"BS", "CC"}));
  EXPECT_EQ(run.prenotes, 2);  // BS's second account, CC's
  EXPECT_EQ(run.credit_total, 37525);
  ASSERT_TRUE(record_ach_file(s, "12/18/26", "12/18/26", run).ok());
  EXPECT_EQ(accounts_of("BS").PRENOTE2.str(), "N");

  // A bank that takes no prenotes: everyone with an account is paid.
  test::bank_setup(s, {.prenotes = "N"});
  build();
  EXPECT_EQ(run.prenotes, 0);
  EXPECT_EQ(run.credits, 4);
  EXPECT_EQ(run.credit_total, 37525 + 73610 + 125000);
}

TEST_F(AchFileTest, NoBalancingDebitWhenTheBankDoesNotWantIt) {
  test::bank_setup(s, {.balance = "N"});
  const test::ReadFile f = test::read_nacha(build());
  EXPECT_EQ(f.service_class, "220");
  EXPECT_EQ(f.debits, 0);
  EXPECT_EQ(run.entries, 4);
}

// The bank tells two files of one day apart by the file ID modifier of the
// file header (column 34): A for the day's first, then B, C ...; a file
// written again gets the next one too.
TEST_F(AchFileTest, EachFileOfADayHasItsOwnFileIdModifier) {
  const auto id_of = [](const std::string& file) { return file.substr(33, 1); };
  EXPECT_EQ(id_of(build()), "A");
  ASSERT_TRUE(record_ach_file(s, "12/18/26", "12/18/26", run).ok());
  EXPECT_EQ(id_of(build()), "B");
  ASSERT_TRUE(record_ach_file(s, "12/18/26", "12/18/26", run).ok());
  EXPECT_EQ(id_of(build()), "C");
  s.now = [] { return local(2026, 12, 18); };  // the next day starts again
  EXPECT_EQ(id_of(build()), "A");
}

TEST_F(AchFileTest, TheFilesWrittenLog) {
  AchRec log;
  bool found = true;
  ASSERT_TRUE(find_ach_log(s, "12/18/26", &log, &found).ok());
  EXPECT_FALSE(found);
  build();
  ASSERT_TRUE(record_ach_file(s, "12/18/26", "12/21/26", run).ok());
  ASSERT_TRUE(find_ach_log(s, "12/18/26", &log, &found).ok());
  ASSERT_TRUE(found);
  EXPECT_EQ(log.EFFDT.str(), "12/21/26");
  EXPECT_EQ(log.WRITTEN.str(), "12/17/26");
  EXPECT_EQ(log.ENTRIES.value(), 5);
  EXPECT_EQ(cents_of(log.TOTAL), 111135);
  // Written again: the one record of the date says so.
  s.now = [] { return local(2026, 12, 18); };
  ASSERT_TRUE(record_ach_file(s, "12/18/26", "12/21/26", run).ok());
  ASSERT_TRUE(find_ach_log(s, "12/18/26", &log, &found).ok());
  EXPECT_EQ(log.WRITTEN.str(), "12/18/26");
  EXPECT_EQ(s.ACH.records(), 1);
  ASSERT_TRUE(find_ach_log(s, "12/04/26", &log, &found).ok());
  EXPECT_FALSE(found);
}

TEST(AchDates, EffectiveDatesOnBusinessDays) {
  const struct {
    const char* date;
    const char* refused;  // empty: taken
  } cases[] = {
      {"12/18/26", ""},           {"12/19/26", "A Saturday"}, {"12/20/26", "A Sunday"},        {"12/21/26", ""},
      {" 1/02/27", "A Saturday"}, {"02/29/28", ""},           {"02/30/26", "Not A Valid Date"}};
  for (const auto& c : cases) {
    const Status st = check_effective_date(c.date);
    EXPECT_EQ(st.ok(), *c.refused == 0) << c.date;
    if (*c.refused) {
      EXPECT_EQ(st.code(), kAchRefused);
      EXPECT_NE(st.text().find(c.refused), std::string::npos) << st.text();
    }
  }
  const struct {
    int d;
    const char* next;
  } days[] = {{16, "12/17/26"}, {17, "12/18/26"}, {18, "12/21/26"},
              {19, "12/21/26"}, {20, "12/21/26"}, {31, " 1/01/27"}};
  for (const auto& c : days) EXPECT_EQ(next_business_day(local(2026, 12, c.d, 23, 59)), c.next) << c.d;
}

TEST_F(AchFileTest, WeekendEffectiveDateWritesNothing) {
  std::string file = "before";
  EXPECT_EQ(ach_file(s, "12/18/26", "12/19/26", &file, &run).code(), kAchRefused);
  EXPECT_EQ(file, "before");
}

TEST_F(AchFileTest, BankSetupMissingOrInvalid) {
  const struct {
    test::Bank bank;
    const char* text;
  } cases[] = {{{.destination = "021000022"}, "the bank's routing number"},
               {{.odfi = ""}, "the originating bank's routing number"},
               {{.company_id = ""}, "the company identification is blank"},
               {{.origin = ""}, "the immediate origin is blank"},
               {{.balance_account = ""}, "the company account"}};
  for (const auto& c : cases) {
    test::bank_setup(s, c.bank);
    std::string file;
    const Status st = ach_file(s, "12/18/26", "12/18/26", &file, &run);
    EXPECT_EQ(st.code(), kBankSetupMissing) << c.text;
    EXPECT_NE(st.text().find(c.text), std::string::npos) << st.text();
    EXPECT_TRUE(file.empty());
  }
  // No record at all.
  s.BNK.get(1);
  s.BNK.del();
  ASSERT_EQ(s.BNK.error(), 0);
  std::string file;
  const Status st = ach_file(s, "12/18/26", "12/18/26", &file, &run);
  EXPECT_EQ(st.code(), kBankSetupMissing);
  EXPECT_NE(st.text().find("not set up"), std::string::npos) << st.text();
}

TEST_F(AchFileTest, NoDepositOnTheDateIsNoFile) {
  std::string file;
  const Status st = ach_file(s, "12/11/26", "12/11/26", &file, &run);
  EXPECT_EQ(st.code(), kAchRefused);
  EXPECT_NE(st.text().find("No check of 12/11/26"), std::string::npos) << st.text();
}

TEST_F(AchFileTest, AHeldCheckStopsTheFileWithTheError) {
  // Another station holds BS's check of the date: the file is not written
  // without it.
  MemoryConsole con2;
  Session other(con2, dir.path());
  open_data_files(other);
  other.TRN.clear();
  other.TRN.CD = "BS";
  other.TRN.DT = "12/18/26";
  other.TRN.hold();
  other.TRN.get(other.TRN.KEY1);
  ASSERT_EQ(other.TRN.error(), 0);
  FileOptions o = s.TRN.options();
  o.hold_wait = 1;
  s.TRN.set_options(o);
  std::string file;
  const Status st = ach_file(s, "12/18/26", "12/18/26", &file, &run);
  EXPECT_EQ(st.code(), kNotAvailable) << st.text();
  EXPECT_NE(st.text().find("EMPTRN.DAT"), std::string::npos) << st.text();
  EXPECT_TRUE(file.empty());
}

// Fails the rename that puts a written file in place.
class NoRenameEnv : public EnvWrapper {
 public:
  NoRenameEnv() : EnvWrapper(posix_env()) {}
  IoStatus rename(const std::string& from, const std::string&) override { return IoStatus::Errno(EIO, from); }
};

TEST_F(AchFileTest, SavedForItsOwnerOnlyAndWholeOrNotAtAll) {
  const std::string path = dir.file("payroll.ach");
  const mode_t old_mask = umask(0);
  // A new file, and one that replaces a file anyone could read.
  ASSERT_TRUE(save_ach_file(*s.env, path, "first").ok());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(save_ach_file(*s.env, path, "second").ok());
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(test::read_file(path), "second");
  umask(old_mask);

  NoRenameEnv env;
  EXPECT_FALSE(save_ach_file(env, path, "third").ok());
  EXPECT_EQ(test::read_file(path), "second");
  EXPECT_FALSE(s.env->exists(dir.file(".payroll.ach.part")));
}

}  // namespace
}  // namespace pay
