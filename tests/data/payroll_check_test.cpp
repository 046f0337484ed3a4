// The payroll rules of the data tool: each inconsistency planted in a sound
// little payroll is found and named; what a live station is working on is
// not judged.
#include <gtest/gtest.h>

#include <functional>

#include "data/claims.h"
#include "data/files.h"
#include "data/payroll_check.h"
#include "test_util.h"

namespace pay {
namespace {

using test::TempDir;

struct Payroll {
  explicit Payroll(const std::string& dir) {
    FileOptions o;
    o.dir = dir;
    o.sync = false;
    for (DataFile* f : std::initializer_list<DataFile*>{&trn, &tad, &mst}) {
      f->set_options(o);
      f->create();
      f->open();
    }
  }
  void card(const char* cd, double year) {
    mst.clear();
    mst.CD = cd;
    mst.GROSS_TODT = year;
    mst.add();
  }
  void check(const char* cd, const char* dt, double gross, double added, double deducted) {
    trn.clear();
    trn.CD = cd;
    trn.DT = dt;
    trn.GROSS = gross;
    trn.TOTADD = added;
    trn.TOTDED = deducted;
    trn.NETAMT = gross - deducted;
    trn.add();
  }
  void line(const char* cd, const char* dt, const char* type, const char* name, double amount) {
    tad.clear();
    tad.CD = cd;
    tad.DT = dt;
    tad.DEDUCTADD = type;
    tad.ADJNM = name;
    tad.ADJAMT = amount;
    tad.add();
  }
  // Two employees, three checks, all adding up.
  void sound() {
    card("JD", 2100.00);
    card("AB", 1000.00);
    check("JD", "12/15/26", 1050.00, 50.00, 80.33);
    line("JD", "12/15/26", "E", "BONUS", 50.00);
    line("JD", "12/15/26", "T", "SO SEC", 65.10);
    line("JD", "12/15/26", "T", "MEDI", 15.23);
    check("jd", "12/22/26", 1050.00, 50.00, 80.33);
    line("JD", "12/22/26", "E", "BONUS", 50.00);
    line("Jd", "12/22/26", "T", "SO SEC", 65.10);
    line("JD", "12/22/26", "T", "MEDI", 15.23);
    check("AB", "12/22/26", 1000.00, 0, 62.00);
    line("AB", "12/22/26", "T", "SO SEC", 62.00);
  }
  void close() {
    trn.close();
    tad.close();
    mst.close();
  }
  TrnFile trn;
  TadFile tad;
  MstFile mst;
};

TEST(PayrollCheck, EachPlantedInconsistencyIsNamed) {
  struct Case {
    const char* what;
    std::function<void(Payroll&)> plant;
    const char* finding;  // empty: sound
  };
  const Case cases[] = {
      {"nothing", [](Payroll&) {}, ""},
      {"lines a dead station left",
       [](Payroll& p) {
         p.line("AB", "12/29/26", "T", "SO SEC", 62.00);
         p.line("AB", "12/29/26", "T", "MEDI", 14.50);
       },
       "TRNADJ.DAT: 2 pay line(s) of AB 12/29/26 belong to no stored check (records 8, 9)"},
      {"an earning line too many", [](Payroll& p) { p.line("JD", "12/22/26", "E", "BONUS", 25.00); },
       "EMPTRN.DAT: check of jd 12/22/26 (record 2): other earnings 50.00, its earning lines add up to 75.00"},
      {"a tax line missing",
       [](Payroll& p) {
         p.tad.get(7);
         p.tad.del();
       },
       "EMPTRN.DAT: check of AB 12/22/26 (record 3): total deductions 62.00, its deduction and tax lines add up "
       "to 0.00"},
      {"a card left short",
       [](Payroll& p) {
         p.mst.get(1);
         p.mst.GROSS_TODT = 1050.00;
         p.mst.put();
       },
       "MSTEMP.DAT: JD year-to-date gross 1050.00, stored checks add up to 2100.00"},
      {"checks without a card", [](Payroll& p) { p.check("KC", "12/22/26", 300.00, 0, 0); },
       "EMPTRN.DAT: checks of KC (gross 300.00) have no employee card"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Payroll p(dir.path());
    p.sound();
    c.plant(p);
    p.close();
    PayrollFindings f = check_payroll(dir.path());
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.checks + f.lines + f.cards > 0, true);
    if (*c.finding == 0) {
      EXPECT_TRUE(f.problems.empty()) << f.problems[0];
    } else {
      ASSERT_EQ(f.problems.size(), 1u) << (f.problems.empty() ? "" : f.problems[0]);
      EXPECT_EQ(f.problems[0], c.finding);
    }
  }
}

TEST(PayrollCheck, WorkInProgressOfALiveStationIsNotJudged) {
  TempDir dir;
  Payroll p(dir.path());
  p.sound();
  // A station is calculating AB's next check, and another is storing one of
  // JD's: the check is added, the card not yet updated.
  p.line("AB", "12/29/26", "T", "SO SEC", 62.00);
  p.check("JD", "12/29/26", 1000.00, 0, 0);
  p.close();
  Claims station1(nullptr, dir.path()), station2(nullptr, dir.path());
  ASSERT_EQ(station1.take("AB", "12/29/26").code(), kOk);
  ASSERT_EQ(station2.take("JD", "12/29/26").code(), kOk);
  EXPECT_TRUE(check_payroll(dir.path()).problems.empty());
  // Both stations die.
  station1.release("AB", "12/29/26");
  station2.release("JD", "12/29/26");
  EXPECT_EQ(check_payroll(dir.path()).problems.size(), 2u);
}

TEST(PayrollCheck, UnreadableFileIsAnErrorNotASoundPayroll) {
  TempDir dir;
  PayrollFindings f = check_payroll(dir.path());
  EXPECT_NE(f.error.find("FILE NOT FOUND"), std::string::npos) << f.error;
}

}  // namespace
}  // namespace pay
