// A small company and its pay checks of one year for the tax report tests.
//
// The checks are written as records, with their exempt amounts and tax lines
// worked out here from the year-to-date gross of each person, so every figure
// of the reports can be followed by hand:
//
//   limits  SUTA 40,000  FUTA 38,000  social security 50,000; rates 6.2 %
//           social security, 1.45 % Medicare, 3.4 % SUTA, 0.8 % FUTA
//   taxes   FED 12 %, NYS 4 % of the gross, rounded to the cent
//
//   ABE  employee, 6,000.00 on the 15th of every month: SUTA and FUTA bases
//        crossed in July, social security in September
//   BEA  employee, 1,500.00 on the 1st and the 15th of every month
//   CAL  contractor, 2,000.00 on 2/10 and 8/10: an advance of 100.00 taken
//        off, a social security line typed as "FICA" on the February check,
//        FED and "SO SEC" lines on the August check; the February check
//        carries 50.00 above the FUTA base
//   DAN  employee, 800.00 on 3/31, 4/01, 9/30, 10/01 and 12/31 (quarter
//        edges), with a city tax NYC of 1 % and a disability tax DIS of 0.50
//   ZED  checks of 1,000.00 on 1/15 and 7/15 but no employee card
//   EVE  employee without any check
//   and one check of the next year (ABE, 1/08/27), stored last.
#pragma once

#include <map>
#include <string>

#include "data/dates.h"
#include "fixtures/records.h"
#include "frame/procedures.h"
#include "session/session.h"

namespace pay::test {

struct TaxFixture {
  explicit TaxFixture(Session& s) : s(s) {}

  // Writes without waiting for the disk: the fixture is rebuilt by every test.
  void fast() {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
  }

  // The rates and limits above.
  static fixture::Company rates() {
    return {.fica_limit = 50000, .suta_rate = 3.4, .suta_limit = 40000, .futa_rate = 0.8, .futa_limit = 38000};
  }

  void company() {
    fixture::Company c = rates();
    c.name = "Acme Tool & Die";
    c.add1 = "12 Mill Road";
    c.city = "Troy";
    c.zip = "12180-4321";
    c.ein = "14-1234567";
    fixture::write_company(s, c);
  }

  void card(const char* cd, const char* name, const char* kind, const char* ssno) {
    fixture::employee(s, cd,
                      {.type = kind,
                       .pay = "",
                       .rate = 0,
                       .period = "",
                       .name = name,
                       .ssno = ssno,
                       .add1 = std::string("1 ") + name + " Lane",
                       .city = "Albany",
                       .state = "NY",
                       .zip = "12207-1000"});
  }

  void line(const char* cd, const std::string& dt, const char* type, const char* name, double amount) {
    fixture::pay_line(s, cd, dt, type, name, amount);
  }

  static double above(double gross, double ytd, double limit) {
    if (ytd >= limit) return gross;
    return gross + ytd <= limit ? 0 : gross - (limit - ytd);
  }

  // An employee's check with its exempt parts and tax lines.
  void employee_check(const char* cd, const std::string& dt, double gross, bool city = false) {
    double& ytd = ytd_[cd];
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = dt;
    s.TRN.GROSS = gross;
    s.TRN.SUTAEXEMPT = above(gross, ytd, 40000);
    s.TRN.FUTAEXEMPT = above(gross, ytd, 38000);
    s.TRN.FICAEXEMPT = above(gross, ytd, 50000);
    s.TRN.MEDIEXEMPT = above(gross, ytd, 999999);
    const double so_sec = round_to((gross - s.TRN.FICAEXEMPT.value()) * 6.2 / 100, 2);
    const double medi = round_to((gross - s.TRN.MEDIEXEMPT.value()) * 1.45 / 100, 2);
    const double fed = round_to(gross * 0.12, 2);
    const double nys = round_to(gross * 0.04, 2);
    double taxes = so_sec + medi + fed + nys;
    if (so_sec != 0) line(cd, dt, "T", "SO SEC", so_sec);
    line(cd, dt, "T", "MEDI", medi);
    line(cd, dt, "T", "FED", fed);
    line(cd, dt, "T", "NYS", nys);
    if (city) {
      const double nyc = round_to(gross * 0.01, 2);
      line(cd, dt, "T", "NYC", nyc);
      line(cd, dt, "T", "DIS", 0.50);
      taxes += nyc + 0.50;
    }
    s.TRN.TOTDED = taxes;
    s.TRN.NETAMT = gross - taxes;
    s.TRN.add();
    ytd += gross;
  }

  static std::string date(int m, int d, int yy = 26) { return format_date(yy, m, d); }

  void contractor_check(const std::string& dt, double futa_exempt, double fed, double so_sec, double fica = 0) {
    s.TRN.clear();
    s.TRN.CD = "CAL";
    s.TRN.DT = dt;
    s.TRN.GROSS = 2000;
    s.TRN.FUTAEXEMPT = futa_exempt;
    line("CAL", dt, "D", "ADVANCE", 100);
    if (fed != 0) line("CAL", dt, "T", "FED", fed);
    if (so_sec != 0) line("CAL", dt, "T", "SO SEC", so_sec);
    if (fica != 0) line("CAL", dt, "T", "FICA", fica);
    s.TRN.TOTDED = 100 + fed + so_sec + fica;
    s.TRN.NETAMT = 2000 - 100 - fed - so_sec - fica;
    s.TRN.add();
  }

  void no_card_check(const std::string& dt) {
    s.TRN.clear();
    s.TRN.CD = "ZED";
    s.TRN.DT = dt;
    s.TRN.GROSS = 1000;
    s.TRN.NETAMT = 1000;
    s.TRN.add();
    line("ZED", dt, "T", "FED", 120);
  }

  // The whole year, month by month, as a pay run would store it.
  void year() {
    company();
    card("ABE", "Abe Adams", "E", "123-45-6789");
    card("BEA", "Bea Brown", "E", "234-56-7890");
    card("CAL", "Cal Carter", "C", "345-67-8901");
    card("DAN", "Dan Dole", "E", "456-78-9012");
    card("EVE", "Eve Evans", "E", "567-89-0123");
    for (int m = 1; m <= 12; ++m) {
      employee_check("BEA", date(m, 1), 1500);
      if (m == 4 || m == 10) employee_check("DAN", date(m, 1), 800, true);
      if (m == 2) contractor_check(date(2, 10), 50, 0, 0, 62.00);
      if (m == 8) contractor_check(date(8, 10), 0, 200, 124);
      employee_check("ABE", date(m, 15), 6000);
      employee_check("BEA", date(m, 15), 1500);
      if (m == 1 || m == 7) no_card_check(date(m, 15));
      if (m == 3) employee_check("DAN", date(3, 31), 800, true);
      if (m == 9) employee_check("DAN", date(9, 30), 800, true);
      if (m == 12) employee_check("DAN", date(12, 31), 800, true);
    }
    ytd_.clear();
    employee_check("ABE", date(1, 8, 27), 6000);
  }

  Session& s;
  std::map<std::string, double> ytd_;
};

}  // namespace pay::test
