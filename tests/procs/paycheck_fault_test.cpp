// A record that cannot be read in the middle of a pay check's calculation: a
// standing deduction or a tax bracket held at another station, or damaged on
// disk. The calculation is abandoned (no line of it is left, the claim is
// free, nothing is stored) and the record layer's error is shown; a check
// short of that deduction or bracket is never made.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "data/record_format.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "platform/memory_console.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TempDir;

constexpr const char* kDate = "12/22/26";

enum class Fault { kHeldElsewhere, kDamaged };

struct Case {
  const char* what;
  Fault fault;
  const char* file;    // the data file of the record
  size_t record_size;  // its record length, to find its slot
  int32_t recno;       // the record that cannot be read
  const char* shown;   // what the error says, first
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// JD, salaried (1,000.00 a week), with two after-tax standing deductions
// (DUES, record 1, then LOAN, record 2) and the tax NYS of three brackets
// (records 1 to 3) of which the weekly wage reaches the third.
class CheckFaultTest : public ::testing::TestWithParam<Case> {
 protected:
  CheckFaultTest() : s(con, dir.path()), other_con(), other(other_con, dir.path()) {
    open_data_files(s);
    open_data_files(other);
    fixture::company(s);
    fixture::category(s, "DUES", "D", "Y");
    fixture::category(s, "LOAN", "D", "Y");
    fixture::employee(s, "JD");
    fixture::standing(s, "JD", "DUES", "D", 5.0);
    fixture::standing(s, "JD", "LOAN", "D", 7.0);
    fixture::tax_name(s, "NYS", 0, 0);
    fixture::bracket(s, "NYS", 0, 5200, 1);
    fixture::bracket(s, "NYS", 5200, 10400, 2);
    fixture::bracket(s, "NYS", 10400, 0, 3);
    fixture::assign_tax(s, "JD", "NYS");
    s.MEM.DT = kDate;
    FileOptions quick = s.PRM.options();
    quick.hold_wait = 5;  // a held record is reported at once
    s.set_options(quick);
  }

  DataFile& file_named(Session& st, const std::string& name) {
    for (DataFile* f : st.all())
      if (f->def().file_name == name) return *f;
    ADD_FAILURE() << name;
    return *st.all().front();
  }

  void make_fault(const Case& c) {
    if (c.fault == Fault::kHeldElsewhere) {
      DataFile& f = file_named(other, c.file);
      f.hold();
      f.get(c.recno);
      ASSERT_EQ(f.error(), 0);
      return;
    }
    DataFile& f = file_named(s, c.file);
    f.close();
    {
      std::fstream disk(dir.file(c.file), std::ios::in | std::ios::out | std::ios::binary);
      disk.seekp(std::streamoff(4096 + format::slot_size_for(c.record_size) * size_t(c.recno - 1) + 8));
      disk.put('#');
    }
    f.open();
    ASSERT_EQ(f.error(), 0);
  }

  int lines_of_jd() {
    int n = 0;
    s.TAD.clear();
    s.TAD.CD = "JD";
    s.TAD.DT = kDate;
    s.TAD.set(s.TAD.TADKEY);
    for (s.TAD.next(); s.TAD.error() == 0 && s.TAD.CD == "JD" && s.TAD.DT == kDate; s.TAD.next()) ++n;
    return n;
  }

  // Nothing of the check is left: no check, no line, the claim free.
  void expect_nothing_left() {
    EXPECT_EQ(s.TRN.records(), 0);
    EXPECT_EQ(lines_of_jd(), 0);
    EXPECT_FALSE(s.claims.holds_employee("JD"));
    EXPECT_FALSE(other.claims.employee_held_elsewhere("JD"));
  }

  TempDir dir;
  MemoryConsole con;
  Session s;
  MemoryConsole other_con;
  Session other;
};

TEST_P(CheckFaultTest, CalculationIsAbandonedWithTheError) {
  const Case& c = GetParam();
  make_fault(c);
  PayCheck check(s);
  check.set_employee(1);
  s.TRN.clear();
  s.TRN.CD = "JD";
  s.TRN.DT = kDate;
  const Status st = check.calculate();
  EXPECT_EQ(st.code(), c.fault == Fault::kHeldElsewhere ? kNotAvailable : kDamagedRecord);
  EXPECT_EQ(st.text().rfind(c.shown, 0), 0u) << st.text();
  EXPECT_FALSE(check.claimed());
  EXPECT_TRUE(check.lines().empty());
  EXPECT_EQ(s.TRN.CD.str(), "JD ");  // what was typed stays
  EXPECT_EQ(s.TRN.DT.str(), kDate);
  expect_nothing_left();
}

TEST_P(CheckFaultTest, SalaryEntryFormShowsTheErrorAndStoresNothing) {
  const Case& c = GetParam();
  make_fault(c);
  con.type("JD").push({kEnter, kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find(std::string("Program Stop  ") + c.shown), std::string::npos) << con.text();
    expect_nothing_left();
  });
  // Enter goes on, on the form.
  con.push(kEnter).then([&] { EXPECT_NE(con.text().find("S A L A R Y  E N T R Y  F O R M"), std::string::npos); });
  con.push(kCtrlEsc);
  CALPAYFRM(s);
  expect_nothing_left();
}

// A taxable earning added through F2 computes the taxes again; a bracket
// held at another station by then abandons the check the same way.
TEST_F(CheckFaultTest, TaxesComputedAgainAfterALineAbandonTheCheckWithTheError) {
  fixture::category(s, "BONUS", "E", "Y");
  con.type("JD").push({kEnter, kEnter, kEnter}).then([&] {
    ASSERT_GT(lines_of_jd(), 0);
    make_fault(Case{"", Fault::kHeldElsewhere, "TAXFILE.DAT", sizeof(TaxRec), 3, ""});
  });
  con.push(kF2).push(kIns).type("BONUS").push(kEnter).type("100").push(kEnter).then([&] {
    EXPECT_NE(con.text().find("Program Stop  TAX: RECORD NOT AVAILABLE"), std::string::npos) << con.text();
    expect_nothing_left();
  });
  con.push(kEnter).push(kEsc).then([&] { expect_nothing_left(); });
  con.push(kCtrlEsc);
  CALPAYFRM(s);
  expect_nothing_left();
}

// The year to date moved before Y: the check is calculated again, and a
// bracket held elsewhere by then abandons it; nothing is stored.
TEST_F(CheckFaultTest, RecalculationAtTheStoreAbandonsTheCheckWithTheError) {
  con.type("JD").push({kEnter, kEnter, kEnter}).then([&] {
    ASSERT_GT(lines_of_jd(), 0);
    other.MST.hold();
    other.MST.get(1);
    other.MST.GROSS_TODT = 500.0;
    other.MST.put();
    ASSERT_EQ(other.MST.error(), 0);
    make_fault(Case{"", Fault::kHeldElsewhere, "TAXFILE.DAT", sizeof(TaxRec), 3, ""});
  });
  con.type("Y").push(kEnter).then([&] {
    EXPECT_NE(con.text().find("Program Stop  TAX: RECORD NOT AVAILABLE"), std::string::npos) << con.text();
    expect_nothing_left();
  });
  con.push(kEnter).then([&] { expect_nothing_left(); });
  con.push(kCtrlEsc);
  CALPAYFRM(s);
  expect_nothing_left();
}

INSTANTIATE_TEST_SUITE_P(ReadFails, CheckFaultTest,
                         ::testing::Values(Case{"SecondStandingDeductionHeld", Fault::kHeldElsewhere, "MSTADJ.DAT",
                                                sizeof(MadRec), 2, "MSTADJ: RECORD NOT AVAILABLE"},
                                           Case{"SecondStandingDeductionDamaged", Fault::kDamaged, "MSTADJ.DAT",
                                                sizeof(MadRec), 2, "MSTADJ: RECORD DAMAGED"},
                                           Case{"ThirdBracketHeld", Fault::kHeldElsewhere, "TAXFILE.DAT",
                                                sizeof(TaxRec), 3, "TAX: RECORD NOT AVAILABLE"},
                                           Case{"ThirdBracketDamaged", Fault::kDamaged, "TAXFILE.DAT", sizeof(TaxRec),
                                                3, "TAX: RECORD DAMAGED"}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace pay
