// Pay checks: base wages, the tax computation, the pay-line rules, storing,
// and the salary entry form. Figures to the cent.
#include <gtest/gtest.h>

#include <map>

#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "platform/memory_console.h"
#include "../data/test_util.h"
#include "../fixtures/payroll_company.h"

namespace pay {
namespace {

using test::TempDir;

class PayTest : public ::testing::Test {
 protected:
  PayTest() : s(con, dir.path()) {
    open_data_files(s);
    fixture::company(s);
    s.MEM.DT = "12/22/26";
  }
  int32_t card(const char* cd, const char* type = "E", const char* pay = "A", double rate = 52000,
               const char* period = "W", double ytd = 0) {
    return fixture::employee(s, cd, {.type = type, .pay = pay, .rate = rate, .period = period, .ytd = ytd});
  }
  void category(const char* nm, const char* type, const char* taxable) { fixture::category(s, nm, type, taxable); }
  void standing(const char* cd, const char* nm, const char* type, double amount) {
    fixture::standing(s, cd, nm, type, amount);
  }
  void assign_tax(const char* cd, const char* tax) { fixture::assign_tax(s, cd, tax); }
  void tax_name(const char* n, double exempt, double std_single) { fixture::tax_name(s, n, exempt, std_single); }
  void bracket(const char* n, int low, int up, double rate) { fixture::bracket(s, n, low, up, rate); }
  // The check `c` of the card (record 1) on 12/22/26, calculated.
  void calculate(PayCheck& c, const char* cd, double hours = 0) {
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = "12/22/26";
    s.TRN.HRSWRKD = hours;
    c.set_employee(1);
    const Status st = c.calculate();
    ASSERT_TRUE(st.ok()) << st.text();
  }
  // The pay lines of a check: name -> amount (type prefixed: "T:SO SEC").
  std::map<std::string, double> lines(const char* cd, const char* dt = "12/22/26") {
    std::map<std::string, double> out;
    s.TAD.clear();
    s.TAD.CD = cd;
    s.TAD.DT = dt;
    s.TAD.set(s.TAD.TADKEY);
    for (s.TAD.next(); s.TAD.error() == 0 && s.TAD.CD == cd && s.TAD.DT == dt; s.TAD.next())
      out[s.TAD.DEDUCTADD.str() + ":" + s.TAD.ADJNM.trimmed()] += s.TAD.ADJAMT.value();
    return out;
  }
  // A check in the TRN buffer for the card, before taxes.
  void check_for(const char* cd, double gross, double ytd) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.get(s.MST.KEY);
    s.MST.GROSS_TODT = ytd;
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = "12/22/26";
    s.TRN.GROSS = gross;
    s.TRN.NETAMT = gross;
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(PayTest, BaseWagesByPayTypeAndPeriod) {
  struct Case {
    const char* pay;
    double rate;
    const char* period;
    double hours, want;
  };
  const Case cases[] = {
      {"A", 52000, "W", 0, 1000.00}, {"A", 52000, "S", 0, 2166.67}, {"A", 52000, "B", 0, 2000.00},
      {"A", 52000, "M", 0, 4333.33}, {"H", 12.50, "W", 40, 500.00}, {"A", 52000, "W", 40, 1000.00},
      {"H", 10.333, "W", 3, 30.99},  // 10.33 (stored to the cent) x 3
  };
  for (const auto& c : cases) {
    MstRec m{};
    m.MTHHRLY = c.pay;
    m.GROSS = c.rate;
    m.SALPERIOD = c.period;
    EXPECT_DOUBLE_EQ(base_wages(m, c.hours), c.want) << c.pay << c.period;
  }
}

TEST_F(PayTest, SocialSecurityAndMedicareWithTheirWageBases) {
  card("JD");
  struct Case {
    double gross, ytd;
    double so_sec, fica_exempt;
    bool so_sec_line;
  };
  const Case cases[] = {{1000, 0, 62.00, 0.00, true},
                        {1000, 53000, 24.80, 600.00, true},
                        {1000, 53400, 0, 1000.00, false},
                        {1000, 52400, 62.00, 0.00, true}};  // GROSS + YTD exactly at the limit
  int i = 0;
  for (const auto& c : cases) {
    std::string cd = "X" + std::to_string(i++);
    card(cd.c_str());
    check_for(cd.c_str(), c.gross, c.ytd);
    TAXCALC(s);
    auto l = lines(cd.c_str());
    EXPECT_EQ(l.count("T:SO SEC") == 1, c.so_sec_line) << c.ytd;
    EXPECT_DOUBLE_EQ(l["T:SO SEC"], c.so_sec) << c.ytd;
    EXPECT_DOUBLE_EQ(s.TRN.FICAEXEMPT.value(), c.fica_exempt) << c.ytd;
    EXPECT_DOUBLE_EQ(l["T:MEDI"], 14.50);
    EXPECT_DOUBLE_EQ(s.TRN.TOTDED.value(), c.so_sec + 14.50);
    EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 1000 - c.so_sec - 14.50);
  }
}

TEST_F(PayTest, UnemploymentExemptParts) {
  card("JD");
  struct Case {
    double gross, ytd, suta, futa;
  };
  const Case cases[] = {
      {1000, 7500, 0.00, 1000.00},    // GROSS + YTD exactly at the SUTA limit; FUTA reached
      {1000, 8000, 500.00, 1000.00},  // half above SUTA
      {1000, 6500, 0.00, 500.00},    {1000, 0, 0.00, 0.00},
      {1000, 6000, 0.00, 0.00},  // GROSS + YTD exactly at the FUTA limit
  };
  for (const auto& c : cases) {
    check_for("JD", c.gross, c.ytd);
    TAXCALC(s);
    EXPECT_DOUBLE_EQ(s.TRN.SUTAEXEMPT.value(), c.suta) << c.ytd;
    EXPECT_DOUBLE_EQ(s.TRN.FUTAEXEMPT.value(), c.futa) << c.ytd;
  }
}

TEST_F(PayTest, BracketsConvertedToThePayPeriod) {
  s.PRM.FICARATE = 0.0;
  s.PRM.MEDICRATE = 0.0;
  tax_name("FED", 0, 0);
  bracket("FED", 0, 20000, 10.0);
  bracket("FED", 20000, 0, 20.0);
  tax_name("NIL", 0, 0);
  bracket("NIL", 0, 0, 0.0);   // taxed at 0 %: a 0.00 line
  tax_name("BIG", 0, 100000);  // standard deduction above the wage: no line
  bracket("BIG", 0, 0, 5.0);
  tax_name("NOB", 0, 0);  // no bracket at all: a 0.00 line
  assign_tax("JD", "FED");
  assign_tax("JD", "NIL");
  assign_tax("JD", "BIG");
  assign_tax("JD", "NOB");
  assign_tax("JD", "ZZZ");  // not a tax name: skipped
  card("JD");
  check_for("JD", 500.00, 0);
  TAXCALC(s);
  auto l = lines("JD");
  EXPECT_DOUBLE_EQ(l["T:FED"], 61.60);  // 384 x 10 % + 116 x 20 %
  EXPECT_EQ(l.count("T:NIL"), 1u);
  EXPECT_DOUBLE_EQ(l["T:NIL"], 0.0);
  EXPECT_EQ(l.count("T:NOB"), 1u);
  EXPECT_EQ(l.count("T:BIG"), 0u);
  EXPECT_EQ(l.count("T:ZZZ"), 0u);
  EXPECT_EQ(l.count("T:SO SEC"), 0u);  // a zero rate writes no line
}

TEST_F(PayTest, ExemptionsAndStandardDeductionPerPeriod) {
  s.PRM.FICARATE = 0.0;
  s.PRM.MEDICRATE = 0.0;
  tax_name("FED", 3650, 5700);  // weekly: 70.19 per exemption, 109.62 standard
  bracket("FED", 0, 0, 10.0);
  assign_tax("JD", "FED");
  card("JD");
  s.MST.get(1);
  s.MST.TAXEXEMPTS = 2;
  s.MST.put();
  check_for("JD", 1000.00, 0);
  TAXCALC(s);
  // 1000 - 109.62 - 140.38 = 750.00, at 10 %
  EXPECT_DOUBLE_EQ(lines("JD")["T:FED"], 75.00);
}

TEST_F(PayTest, CheckWithStandingAdjustmentsInTheirOrder) {
  category("401K", "D", "N");   // pre-tax
  category("UNION", "D", "Y");  // after tax
  category("BONUS", "E", "Y");  // taxable
  category("MEALS", "E", "N");  // not taxable
  card("JD");
  standing("JD", "401K", "D", 50.00);
  standing("JD", "UNION", "D", 10.00);
  standing("JD", "BONUS", "E", 100.00);
  standing("JD", "MEALS", "E", 20.00);
  standing("JD", "GONE", "E", 5.00);  // category missing: taxable, applied once
  PayCheck c(s);
  calculate(c, "JD");
  // Taxes on 1000 + 100 + 5 - 50 = 1055.00.
  auto l = lines("JD");
  EXPECT_DOUBLE_EQ(l["T:SO SEC"], 65.41);
  EXPECT_DOUBLE_EQ(l["T:MEDI"], 15.30);
  EXPECT_DOUBLE_EQ(l["E:GONE"], 5.00);
  EXPECT_DOUBLE_EQ(c.base(), 1000.00);
  EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), 1075.00);  // taxable wages plus the non-taxable earning
  EXPECT_DOUBLE_EQ(s.TRN.TOTADD.value(), 125.00);
  EXPECT_DOUBLE_EQ(s.TRN.TOTDED.value(), 60.00 + 65.41 + 15.30);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 1000.00 + 125.00 - (60.00 + 65.41 + 15.30));
  // Calculating again replaces the lines; nothing doubles.
  ASSERT_TRUE(c.calculate().ok());
  EXPECT_EQ(lines("JD"), l);
  EXPECT_DOUBLE_EQ(s.TRN.TOTDED.value(), 60.00 + 65.41 + 15.30);
  EXPECT_EQ(s.TAD.records(), int64_t(l.size()));
}

TEST_F(PayTest, ContractorGetsAdjustmentsButNoTaxes) {
  category("401K", "D", "N");
  card("KC", "C", "H", 20.0);
  standing("KC", "401K", "D", 50.00);
  assign_tax("KC", "FED");
  PayCheck c(s);
  calculate(c, "KC", 10.0);
  auto l = lines("KC");
  EXPECT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 150.00);
  EXPECT_DOUBLE_EQ(s.TRN.FICAEXEMPT.value(), 0.0);
}

TEST_F(PayTest, PayLineRulesRecomputeTaxesOnlyWhenTaxableWagesChange) {
  category("BONUS", "E", "Y");
  category("MEALS", "E", "N");
  category("401K", "D", "N");
  card("JD");
  PayCheck c(s);
  calculate(c, "JD");
  ASSERT_DOUBLE_EQ(lines("JD")["T:SO SEC"], 62.00);
  // A taxable earning: gross and total additions up, taxes replaced.
  c.add_line("E", "BONUS", 100.00);
  ASSERT_TRUE(c.line_changed(kAdd, "E", 100.00, 0, true).ok());
  EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), 1100.00);
  EXPECT_DOUBLE_EQ(lines("JD")["T:SO SEC"], 68.20);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 1100.00 - 68.20 - 15.95);
  // A non-taxable earning leaves the taxes alone.
  c.add_line("E", "MEALS", 20.00);
  ASSERT_TRUE(c.line_changed(kAdd, "E", 20.00, 0, false).ok());
  EXPECT_DOUBLE_EQ(lines("JD")["T:SO SEC"], 68.20);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 1120.00 - 68.20 - 15.95);
  // A pre-tax deduction changed from 50.00 to 80.00 lowers the gross by 30.00.
  c.add_line("D", "401K", 50.00);
  ASSERT_TRUE(c.line_changed(kAdd, "D", 50.00, 0, false).ok());
  ASSERT_TRUE(c.line_changed(kChange, "D", 80.00, 50.00, false).ok());
  EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), 1120.00 - 80.00);
  EXPECT_DOUBLE_EQ(lines("JD")["T:SO SEC"], 63.24);  // 1020.00 taxable
  // A tax line written by hand comes off the net pay, not the wages, and
  // goes when the taxes are computed again.
  const double gross = s.TRN.GROSS, net = s.TRN.NETAMT;
  c.add_line("T", "NYS", 5.00);
  ASSERT_TRUE(c.line_changed(kAdd, "T", 5.00, 0, false).ok());
  EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), gross);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), net - 5.00);
  ASSERT_TRUE(c.recompute_taxes().ok());
  EXPECT_EQ(lines("JD").count("T:NYS"), 0u);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), net);
}

TEST_F(PayTest, StoringAddsTheGrossToTheYearOnce) {
  card("JD", "E", "A", 52000, "W", 100.00);
  PayCheck c(s);
  calculate(c, "JD");
  const Status stored = c.store();
  ASSERT_TRUE(stored.ok()) << stored.text();
  s.MST.get(1);
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 1100.00);
  EXPECT_TRUE(c.lines().empty());
  // The same check again (another station got there first): refused, the
  // year-to-date gross untouched.
  s.TRN.clear();
  s.TRN.CD = "JD";
  s.TRN.DT = "12/22/26";
  s.TRN.GROSS = 1000.00;
  EXPECT_EQ(c.store().code(), kDuplicateKey);
  s.MST.get(1);
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 1100.00);
  EXPECT_EQ(s.TRN.records(), 1);
}

// Two stations on one directory.
TEST_F(PayTest, SecondStationStoringTheSameCheckCorruptsNothing) {
  card("JD");
  MemoryConsole con2;
  Session s2(con2, dir.path());
  open_data_files(s2);
  s2.PRM.get(1);
  s2.MEM.DT = "12/22/26";
  // Both stations calculate JD's check for the same date; the first stores it.
  auto calculate = [](Session& st, PayCheck& c) {
    st.TRN.clear();
    st.TRN.CD = "JD";
    st.TRN.DT = "12/22/26";
    c.set_employee(1);
    (void)c.calculate();
  };
  PayCheck c1(s), c2(s2);
  calculate(s, c1);
  calculate(s2, c2);
  ASSERT_TRUE(c1.store().ok());
  const std::map<std::string, double> stored_lines = {{"T:MEDI", 14.50}, {"T:SO SEC", 62.00}};
  // The second station's lines are its own: answering N (or failing to store)
  // deletes only them.
  EXPECT_EQ(c2.store().code(), kDuplicateKey);
  c2.delete_lines();
  EXPECT_EQ(lines("JD"), stored_lines);
  s.MST.get(1);
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 1000.00);
}

TEST_F(PayTest, TwoStationsStoringChecksOfOneEmployeeKeepTheYearRight) {
  card("JD");
  MemoryConsole con2;
  Session s2(con2, dir.path());
  open_data_files(s2);
  s2.PRM.get(1);
  for (int week = 0; week < 10; ++week) {
    for (Session* st : {&s, &s2}) {
      PayCheck c(*st);
      st->TRN.clear();
      st->TRN.CD = "JD";
      st->TRN.DT = std::string(st == &s ? " 1/" : " 2/") + (week < 10 ? "0" : "") + std::to_string(week) + "/26";
      c.set_employee(1);
      st->MST.get(1);  // each reads the card before the other stores
      (void)c.calculate();
      const Status stored = c.store();
      ASSERT_TRUE(stored.ok()) << stored.text();
    }
  }
  s.MST.get(1);
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 20 * 1000.00);
}

// The salary entry form, as the operator uses it.
TEST_F(PayTest, SalaryEntryFormStoresAndAnswerNDeletes) {
  card("JD");
  s.MEM.DT = "12/22/26";
  // "N" first: the lines go and an empty form comes back with the payroll date.
  con.type("jd").push(kEnter).push(kEnter).push(kEnter);  // employee, date, hours
  con.then([&] {
    EXPECT_EQ(s.TAD.records(), 2);                            // SO SEC and MEDI
    EXPECT_NE(con.text().find("923.50"), std::string::npos);  // net pay
  });
  con.type("N").push(kEnter).then([&] {
    EXPECT_EQ(s.TAD.records(), 0);
    EXPECT_EQ(s.TRN.DT.str(), "12/22/26");
    EXPECT_TRUE(s.TRN.CD.blank());
  });
  // Then Y: stored; the next check starts empty.
  con.type("JD").push(kEnter).push(kEnter).push(kEnter).type("Y").push(kEnter);
  con.then([&] { EXPECT_EQ(s.TRN.records(), 1); });
  // The same date again: "Already Paid This Employee", the date stays.
  con.type("JD").push(kEnter).push(kEnter).then(
      [&] { EXPECT_NE(con.text().find("Already Paid This Employee"), std::string::npos); });
  con.push(kCtrlEsc);
  CALPAYFRM(s);
  EXPECT_EQ(s.TRN.records(), 1);
  EXPECT_EQ(s.TAD.records(), 2);
  s.MST.get(1);
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 1000.00);
  s.TRN.get(1);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 923.50);
}

TEST_F(PayTest, LeavingAnUnstoredCheckDeletesItsLines) {
  card("JD");
  con.type("JD").push(kEnter).push(kEnter).push(kEnter).push(kCtrlEsc);
  CALPAYFRM(s);
  EXPECT_EQ(s.TAD.records(), 0);
  EXPECT_EQ(s.TRN.records(), 0);
}

TEST_F(PayTest, BonusThroughF2ReplacesTheTaxes) {
  category("BONUS", "E", "Y");
  card("JD");
  con.type("JD").push(kEnter).push(kEnter);
  // Before the check is calculated it has no lines to show: F2 beeps.
  con.push(kF2).then([&] {
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(con.text().find("EARNINGS / DEDUCTIONS  IN  PAY OF"), std::string::npos);
  });
  con.push(kEnter);
  con.push(kF2).then([&] { EXPECT_NE(con.text().find("EARNINGS / DEDUCTIONS  IN  PAY OF"), std::string::npos); });
  // The category typed in lower case still gives the line its type.
  con.push(kIns).type("bonus").push(kEnter).type("100").push(kEnter);
  con.push(kEsc).then([&] { EXPECT_NE(con.text().find("1,015.85"), std::string::npos); });  // net pay
  con.type("Y").push(kEnter).push(kEsc);
  CALPAYFRM(s);
  ASSERT_EQ(s.TRN.records(), 1);
  s.TRN.get(1);
  EXPECT_DOUBLE_EQ(s.TRN.GROSS.value(), 1100.00);
  EXPECT_DOUBLE_EQ(s.TRN.TOTADD.value(), 100.00);
  EXPECT_DOUBLE_EQ(s.TRN.NETAMT.value(), 1100.00 - 68.20 - 15.95);
  auto l = lines("JD");
  EXPECT_DOUBLE_EQ(l["T:SO SEC"], 68.20);
  // Typed "bonus", stored in the category's own spelling.
  EXPECT_EQ(l.count("E:bonus"), 0u);
  EXPECT_DOUBLE_EQ(l["E:BONUS"], 100.00);
  EXPECT_EQ(l.size(), 3u);
}

}  // namespace
}  // namespace pay
