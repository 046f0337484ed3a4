// Federal withholding for Forms W-4 from 2020 on: Worksheet 1A over the
// annual tables of 2020, through the tax computation and through the
// worksheet window; which employee taxes it applies to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "pay/w4.h"
#include "platform/memory_console.h"
#include "screen_util.h"
#include "../data/test_util.h"
#include "../fixtures/annual_tables.h"
#include "../fixtures/payroll_company.h"

namespace pay {
namespace {

using test::TempDir;

class W4Test : public ::testing::Test {
 protected:
  W4Test() : s(con, dir.path()) {
    open_data_files(s);
    fixture::company(s);
    s.MEM.DT = "12/22/26";
    // FED by allowances: nothing exempt, 10 % of everything for single filers.
    fixture::tax_name(s, "FED", 0, 0);
    fixture::bracket(s, "FED", 0, 0, 10);
    fixture::annual_tables_2020(s, "FED");
  }
  // TAXCALC on a check of `gross` for the card; the FED line (-1: none).
  double fed_withheld(const char* cd, double gross) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.get(s.MST.KEY);
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = "12/22/26";
    s.TRN.GROSS = gross;
    s.TRN.NETAMT = gross;
    TAXCALC(s);
    double fed = -1;
    s.TAD.clear();
    s.TAD.CD = cd;
    s.TAD.DT = "12/22/26";
    s.TAD.set(s.TAD.TADKEY);
    for (s.TAD.next(); s.TAD.error() == 0 && s.TAD.CD == cd; s.TAD.next())
      if (s.TAD.ADJNM.trimmed() == "FED") fed = s.TAD.ADJAMT.value();
    return fed;
  }
  // The value the worksheet window shows on the row of `label`.
  std::string sheet_value(const W4& w, double wages, const char* period, const std::string& label) {
    std::string value = "(no such row)";
    con.then([&] {
      for (int row = 1; row <= 25; ++row) {
        const std::string text = test::at(con, row, 10, 60);
        if (text.find(label) == std::string::npos) continue;
        value = std::string(rtrim(text.substr(text.find(label) + label.size())));
        value = value.substr(value.find_first_not_of(' '));
      }
    });
    con.push(kEnter);
    W4SHEET(s, "FED", w, wages, period);
    return value;
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
};

struct Case {
  const char* what;
  const char* period;
  double wages;
  W4 w;
  double line_1i, withheld;
};

// Worked by hand from the 2020 annual tables, line 1g 12,900 / 8,600.
const Case kCases[] = {
    // 52,000 - 8,600 = 43,400: 987.50 + 12 % of 29,725 = 4,554.50 / 52
    {"single weekly", "W", 1000, {.new_form = true, .status = 'S'}, 43400, 87.59},
    // 78,000 - 12,900 = 65,100: 1,975 + 12 % of 33,450 = 5,989 / 26 = 230.35 - 4,000 / 26 = 153.85
    {"joint every two weeks, Step 3", "B", 3000, {.new_form = true, .status = 'M', .step3 = 4000}, 65100, 76.50},
    // 60,000 + 1,200 - (3,000 + 8,600) = 49,600: 1,410 + 12 % of 25,450 = 4,464 / 24 = 186 + 25
    {"head of household twice a month, 4a 4b 4c",
     "S",
     2500,
     {.new_form = true, .status = 'H', .other_income = 1200, .deductions = 3000, .extra = 25},
     49600,
     211.00},
    // Step 2: no line 1g; 72,000: 4,617.50 + 22 % of 19,475 = 8,902 / 12
    {"joint monthly, Step 2 box", "M", 6000, {.new_form = true, .status = 'M', .step2 = true}, 72000, 741.83},
    // 10,400: 10 % of 4,200 = 420 / 52
    {"single weekly, Step 2 box", "W", 200, {.new_form = true, .status = 'S', .step2 = true}, 10400, 8.08},
    // 13,000: 10 % of 3,675 = 367.50 / 26
    {"head of household every two weeks, Step 2 box",
     "B",
     500,
     {.new_form = true, .status = 'H', .step2 = true},
     13000,
     14.13},
    // 12,200: 840 / 52 = 16.15 less 2,000 / 52 = 38.46: not below 0; plus 4c
    {"Step 3 larger than the tentative amount",
     "W",
     400,
     {.new_form = true, .status = 'S', .step3 = 2000, .extra = 10},
     12200,
     10.00},
    // 15,600 - (5,000 + 12,900) is below 0
    {"4b larger than the wages", "W", 300, {.new_form = true, .status = 'M', .deductions = 5000}, 0, 0.00},
    // 711,400: 156,235 + 37 % of 189,200 = 226,239 / 12, the row without a top
    {"single monthly, top row", "M", 60000, {.new_form = true, .status = 'S'}, 711400, 18853.25},
};

TEST_F(W4Test, Worksheet1AThroughTheTaxComputationAndTheWindow) {
  fixture::percentage_method(s, "FED");
  int i = 0;
  for (const Case& c : kCases) {
    const std::string cd = "E" + std::to_string(i++);
    fixture::employee(s, cd.c_str(), {.period = c.period});
    fixture::assign_tax(s, cd.c_str(), "FED");
    fixture::w4_record(s, cd.c_str(), "FED", c.w);
    EXPECT_DOUBLE_EQ(fed_withheld(cd.c_str(), c.wages), c.withheld) << c.what;
    char want[32];
    std::snprintf(want, sizeof want, "%.2f", c.withheld);
    std::string shown = sheet_value(c.w, c.wages, c.period, "4b Withholding this pay period");
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    EXPECT_EQ(shown, want) << c.what;
    std::string line_1i = sheet_value(c.w, c.wages, c.period, "1i Adjusted annual wage amount");
    line_1i.erase(std::remove(line_1i.begin(), line_1i.end(), ','), line_1i.end());
    std::snprintf(want, sizeof want, "%.2f", c.line_1i);
    EXPECT_EQ(line_1i, want) << c.what;
  }
}

TEST_F(W4Test, AllowancesWhereverTheNewMethodDoesNotApply) {
  // 10 % of a 1,000.00 check by the brackets; 87.59 by Worksheet 1A.
  const W4 new_form{.new_form = true, .status = 'S'};
  const W4 old_form{.new_form = false, .status = 'S'};
  fixture::employee(s, "NEW");
  fixture::assign_tax(s, "NEW", "FED");
  fixture::w4_record(s, "NEW", "FED", new_form);
  fixture::employee(s, "OLD");
  fixture::assign_tax(s, "OLD", "FED");
  fixture::w4_record(s, "OLD", "FED", old_form);
  fixture::employee(s, "NON");
  fixture::assign_tax(s, "NON", "FED");
  // The tax name keeps the allowances method (no method record): everyone.
  EXPECT_DOUBLE_EQ(fed_withheld("NEW", 1000), 100.00);
  EXPECT_DOUBLE_EQ(fed_withheld("OLD", 1000), 100.00);
  EXPECT_DOUBLE_EQ(fed_withheld("NON", 1000), 100.00);
  // Annual percentage: only the W-4 of 2020 or later.
  fixture::percentage_method(s, "FED");
  EXPECT_DOUBLE_EQ(fed_withheld("NEW", 1000), 87.59);
  EXPECT_DOUBLE_EQ(fed_withheld("OLD", 1000), 100.00);
  EXPECT_DOUBLE_EQ(fed_withheld("NON", 1000), 100.00);
  // A W-4 under another tax name changes nothing for FED.
  fixture::w4_record(s, "NON", "NYS", new_form);
  EXPECT_DOUBLE_EQ(fed_withheld("NON", 1000), 100.00);
}

TEST_F(W4Test, TheMenusWorksheetTakesAnyWagePeriodAndW4) {
  fixture::percentage_method(s, "FED");
  // The second case of the table: joint, every two weeks, Step 3 4,000.
  con.push(kEnter).type("B").push(kEnter).type("3000").push(kEnter).type("M").push(kEnter).push(kEnter);
  con.type("4000").push(kCtrlEnter);
  std::string shown = "(no worksheet)";
  con.then([&] {
    for (int row = 1; row <= 25; ++row)
      if (test::at(con, row, 10, 60).find("4b Withholding") != std::string::npos)
        shown = std::string(rtrim(test::at(con, row, 50, 20)));
  });
  con.push(kEnter).push(kEsc);
  W4SHEETFRM(s);
  EXPECT_EQ(shown.substr(shown.find_first_not_of(' ')), "76.50");
}

TEST_F(W4Test, NoTableRowWithholdsOnlyTheExtraAndTheWindowSaysSo) {
  fixture::percentage_method(s, "ZZZ");
  const W4 w{.new_form = true, .status = 'S', .extra = 5};
  Worksheet1A k;
  const Status st = worksheet_for(s, "ZZZ", w, 1000, "W", &k);
  ASSERT_TRUE(st.ok()) << st.text();
  EXPECT_FALSE(k.row_found);
  EXPECT_DOUBLE_EQ(k.l4b, 5.00);
  con.then([&] {
    bool said = false;
    for (int row = 1; row <= 25; ++row)
      if (test::at(con, row, 10, 60).find("no row") != std::string::npos) said = true;
    EXPECT_TRUE(said);
  });
  con.push(kEnter);
  W4SHEET(s, "ZZZ", w, 1000, "W");
}

// The worksheet of a check's tax line takes the check's gross without its
// non-taxable earnings, whatever their sum: a check whose non-taxable lines
// exceed its gross shows the worksheet of wages below 0.
TEST_F(W4Test, TheWorksheetOfACheckLineTakesItsTaxableWages) {
  fixture::percentage_method(s, "FED");
  fixture::employee(s, "JD");
  fixture::assign_tax(s, "JD", "FED");
  fixture::w4_record(s, "JD", "FED", {.new_form = true, .status = 'S'});
  s.ADJ.clear();
  s.ADJ.NM = "TIPS";
  s.ADJ.DEDUCTADD = "A";
  s.ADJ.TAXABLE = "N";
  s.ADJ.add();
  ASSERT_EQ(s.ADJ.error(), 0);
  struct SheetCase {
    double gross, untaxed;
    const char* wages;  // line 1a
  };
  const SheetCase cases[] = {{1000, 200, "800.00"}, {100, 150, "-50.00"}};
  for (const SheetCase& c : cases) {
    s.TAD.clear();
    s.TAD.CD = "JD";
    s.TAD.DT = "12/22/26";
    s.TAD.DEDUCTADD = "E";
    s.TAD.ADJNM = "TIPS";
    s.TAD.get(s.TAD.TADKEY);
    s.TAD.ADJAMT = c.untaxed;
    if (s.TAD.error() == kRecordNotFound) {
      s.TAD.add();
    } else {
      s.TAD.put();
    }
    ASSERT_EQ(s.TAD.error(), 0);
    s.MST.clear();
    s.MST.CD = "JD";
    s.MST.get(s.MST.KEY);
    s.TRN.clear();
    s.TRN.CD = "JD";
    s.TRN.DT = "12/22/26";
    s.TRN.GROSS = c.gross;
    s.TAD.clear();
    s.TAD.CD = "JD";
    s.TAD.DT = "12/22/26";
    s.TAD.DEDUCTADD = "T";
    s.TAD.ADJNM = "FED";
    s.MESSAGE = "";
    std::string shown = "(no worksheet)";
    con.then([&] {
      for (int row = 1; row <= 25; ++row) {
        const std::string text = test::at(con, row, 10, 60);
        if (text.find("1a Wages") != std::string::npos) shown = std::string(rtrim(text.substr(40)));
      }
    });
    con.push(kEnter);
    W4SHEET_OF_LINE(s);
    EXPECT_EQ(shown.substr(shown.find_first_not_of(' ')), c.wages) << c.gross << " " << s.MESSAGE;
  }
}

// The open file of `prefix` ("MW4").
DataFile& file_of(Session& s, std::string_view prefix) {
  for (DataFile* f : s.all())
    if (f->def().prefix == prefix) return *f;
  ADD_FAILURE() << prefix;
  return *s.all().front();
}

// A file the W-4 functions read cannot be read: each fails with the record
// layer's code and the text the operator is shown.
TEST_F(W4Test, AReadThatFailsIsTheFunctionsErrorWithItsText) {
  fixture::percentage_method(s, "FED");
  fixture::employee(s, "JD");
  fixture::assign_tax(s, "JD", "FED");
  fixture::w4_record(s, "JD", "FED", {.new_form = true, .status = 'S'});
  s.TRN.clear();
  s.TRN.CD = "JD";
  s.TRN.DT = "12/22/26";
  s.TRN.GROSS = 1000.0;
  const W4 w{.new_form = true, .status = 'S'};
  struct FailCase {
    const char* what;
    const char* closed;  // the file's prefix
    std::function<Status()> call;
    const char* text;
  };
  const FailCase cases[] = {
      {"method", "TXM",
       [&] {
         TaxMethod m;
         return tax_method(s, "FED", &m);
       },
       "TXM: FILE NOT OPEN"},
      {"W-4", "MW4",
       [&] {
         W4 got;
         return employee_w4(s, "JD", "FED", &got);
       },
       "MW4: FILE NOT OPEN"},
      {"table", "TPC",
       [&] {
         std::vector<PctRow> rows;
         return percentage_table(s, "FED", 'S', false, &rows);
       },
       "TPC: FILE NOT OPEN"},
      {"worksheet, method", "TXM",
       [&] {
         Worksheet1A k;
         return worksheet_for(s, "FED", w, 1000, "W", &k);
       },
       "TXM: FILE NOT OPEN"},
      {"worksheet, table", "TPC",
       [&] {
         Worksheet1A k;
         return worksheet_for(s, "FED", w, 1000, "W", &k);
       },
       "TPC: FILE NOT OPEN"},
      {"delete", "MW4", [&] { return delete_w4(s, "JD", ""); }, "MW4: FILE NOT OPEN"},
      {"start, method", "TXM", [&] { return start_w4(s, "JD", "FED"); }, "TXM: FILE NOT OPEN"},
      {"start, W-4", "MW4", [&] { return start_w4(s, "JD", "FED"); }, "FILE NOT OPEN"},
      {"taxable wages", "TAD",
       [&] {
         double wages = 0;
         return taxable_wages_of_check(s, &wages);
       },
       "TAD: FILE NOT OPEN"},
  };
  for (const FailCase& c : cases) {
    DataFile& f = file_of(s, c.closed);
    f.close();
    const Status st = c.call();
    f.open();
    ASSERT_EQ(f.error(), 0) << c.what;
    EXPECT_EQ(st.code(), kNotOpen) << c.what;
    EXPECT_EQ(st.text(), c.text) << c.what;
  }
  // Nothing was deleted or written on the way.
  EXPECT_EQ(s.MW4.records(), 1);
}

// The W-4 record of an employee tax: NEWFORM + FSTATUS + STEP2, or "none".
std::string w4_of(Session& s, const char* cd, const char* tax) {
  s.MW4.clear();
  s.MW4.CD = cd;
  s.MW4.TAXTYPE = tax;
  s.MW4.get(s.MW4.KEY);
  if (s.MW4.error() == kRecordNotFound) return "none";
  if (s.MW4.error()) return s.MW4.error_text();
  return s.MW4.NEWFORM.str() + s.MW4.FSTATUS.str() + s.MW4.STEP2.str();
}

TEST_F(W4Test, EmployeeTaxesStartAndDropTheirW4ByTheTaxNamesMethod) {
  fixture::percentage_method(s, "FED");
  fixture::tax_name(s, "NYS", 0, 0);
  fixture::employee(s, "JD");
  s.MST.FILESTAT = "M";
  s.MST.put();
  ASSERT_EQ(s.MST.error(), 0);
  // Added through the taxes form: FED (annual percentage) gets a 2020 W-4
  // with the card's status, NYS (allowances) none.
  for (const char* tax : {"FED", "NYS"}) {
    s.MTX.clear();
    s.REQUEST = kAdd;
    con.type(tax).push(kEnter);
    MSTTAXFRM(s);
    ASSERT_EQ(s.REQUEST, 0) << tax;
  }
  EXPECT_EQ(w4_of(s, "JD", "FED"), "YMN");
  EXPECT_EQ(w4_of(s, "JD", "NYS"), "none");
  // Renamed to a tax name of the annual percentage method, and back.
  fixture::tax_name(s, "CIT", 0, 0);
  fixture::percentage_method(s, "CIT");
  for (const auto& [from, to] : {std::pair{"NYS", "CIT"}, std::pair{"CIT", "NYS"}}) {
    s.MTX.clear();
    s.MTX.CD = "JD";
    s.MTX.TAXTYPE = from;
    s.MTX.get(s.MTX.MTXKEY);
    s.REQUEST = kChange;
    con.type(to).push(kEnter);
    MSTTAXFRM(s);
    ASSERT_EQ(s.REQUEST, 0) << to;
    EXPECT_EQ(w4_of(s, "JD", "CIT"), std::string(to) == "CIT" ? "YMN" : "none") << to;
  }
  fixture::employee(s, "AB");
  fixture::assign_tax(s, "AB", "FED");
  fixture::w4_record(s, "AB", "FED", {.new_form = true, .status = 'H'});
  // Deleting the tax deletes its W-4 only.
  s.MST.clear();
  s.MST.CD = "JD";
  s.MST.get(s.MST.KEY);
  s.MTX.clear();
  s.MTX.CD = "JD";
  s.MTX.TAXTYPE = "FED";
  s.MTX.get(s.MTX.MTXKEY);
  s.REQUEST = kDelete;
  con.push(kEnter);
  MSTTAXFRM(s);
  EXPECT_EQ(w4_of(s, "JD", "FED"), "none");
  EXPECT_EQ(w4_of(s, "AB", "FED"), "YHN");
  // Deleting the card deletes its W-4s.
  fixture::w4_record(s, "JD", "NYS", {.new_form = true});
  s.MST.clear();
  s.MST.CD = "JD";
  s.MST.get(s.MST.KEY);
  s.REQUEST = kDelete;
  con.push(kEnter);
  MSTFRM(s);
  EXPECT_EQ(w4_of(s, "JD", "NYS"), "none");
  EXPECT_EQ(w4_of(s, "AB", "FED"), "YHN");
}

TEST_F(W4Test, TheW4WindowWritesWhatTheComputationTakes) {
  fixture::percentage_method(s, "FED");
  fixture::employee(s, "JD", {.period = "S"});
  fixture::assign_tax(s, "JD", "FED");
  EXPECT_DOUBLE_EQ(fed_withheld("JD", 2500), 250.00);  // no W-4 record: allowances
  s.MTX.clear();
  s.MTX.CD = "JD";
  s.MTX.TAXTYPE = "FED";
  s.MTX.get(s.MTX.MTXKEY);
  // The head of household case of the worksheet table, typed in.
  con.type("Y").push(kEnter).then([&] { EXPECT_EQ(test::at(con, 11, 53, 13), "2020 or later"); });
  con.type("H").push(kEnter).type("N").push(kEnter).push(kEnter);
  con.type("1200").push(kEnter).type("3000").push(kEnter).type("25").push(kEnter);
  W4TAXFRM(s);
  EXPECT_EQ(s.REQUEST, 0);
  EXPECT_EQ(w4_of(s, "JD", "FED"), "YHN");
  EXPECT_DOUBLE_EQ(fed_withheld("JD", 2500), 211.00);
  // Back to a W-4 of 2019 or earlier: saved at once, allowances again.
  s.MTX.get(s.MTX.MTXKEY);
  con.type("N").push(kEnter);
  W4TAXFRM(s);
  EXPECT_EQ(w4_of(s, "JD", "FED"), "NHN");
  EXPECT_DOUBLE_EQ(fed_withheld("JD", 2500), 250.00);
}

TEST_F(W4Test, ACheckCalculatedWhileTheTablesAreReplacedSeesTheNewTablesWhole) {
  fixture::percentage_method(s, "FED");
  fixture::employee(s, "JD");
  fixture::assign_tax(s, "JD", "FED");
  fixture::w4_record(s, "JD", "FED", {.new_form = true, .status = 'S'});
  // Another station replaces FED's single table under the hold of FED, as
  // an import does: one row at 20 % instead of eight; for longer than one
  // wait for a held record (0.6 s), so the calculation asks again.
  MemoryConsole other_con;
  Session other(other_con, dir.path());
  open_data_files(other);
  other.TXP.clear();
  other.TXP.TAXTYPE = "FED";
  other.TXP.hold();
  other.TXP.get(other.TXP.TXPKEY);
  ASSERT_EQ(other.TXP.error(), 0);
  double fed = -1;
  std::thread calculating([&] { fed = fed_withheld("JD", 1000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  for (;;) {
    other.TPC.clear();
    other.TPC.TAXTYPE = "FED";
    other.TPC.FSTATUS = "S";
    other.TPC.STEP2 = "N";
    other.TPC.set(other.TPC.KEY);
    other.TPC.next();
    if (other.TPC.error() || other.TPC.FSTATUS != "S" || other.TPC.STEP2 != "N") break;
    other.TPC.del();
    ASSERT_EQ(other.TPC.error(), 0);
  }
  other.TPC.clear();
  other.TPC.TAXTYPE = "FED";
  other.TPC.FSTATUS = "S";
  other.TPC.STEP2 = "N";
  other.TPC.PERCENT = 20;
  other.TPC.add();
  other.TXP.put();
  ASSERT_EQ(other.TXP.error(), 0);
  calculating.join();
  // 43,400 x 20 % = 8,680 / 52; the old table gave 87.59, a mix anything else.
  EXPECT_DOUBLE_EQ(fed, 166.92) << s.MESSAGE;
}

}  // namespace
}  // namespace pay
