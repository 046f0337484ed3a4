// The year the tax report benchmarks run on: weekly checks of 1,000 people
// (every tenth a contractor), each with its social security, Medicare,
// federal and state tax lines and a union deduction, and the exempt parts
// above the social security, SUTA and FUTA limits as the year goes on.
#pragma once

#include <string>

#include "data/field.h"
#include "fixtures/records.h"
#include "fixtures/weekly_year.h"
#include "reports/tax_fixture.h"

namespace pay::bench {

inline double tax_year_gross(int i) { return 800 + (i % 50) * 20; }

// The check of person i in week `week` (1 = the first), with its lines.
inline void tax_year_check(Session& s, const std::string& cd, const std::string& dt, int i, int week) {
  using test::TaxFixture;
  const double gross = tax_year_gross(i);
  const double ytd = gross * week;
  s.TRN.clear();
  s.TRN.CD = cd;
  s.TRN.DT = dt;
  s.TRN.GROSS = gross;
  s.TRN.FICAEXEMPT = TaxFixture::above(gross, ytd, 50000);
  s.TRN.SUTAEXEMPT = TaxFixture::above(gross, ytd, 40000);
  s.TRN.FUTAEXEMPT = TaxFixture::above(gross, ytd, 38000);
  const double so_sec = round_to((gross - s.TRN.FICAEXEMPT.value()) * 0.062, 2);
  const double medi = round_to(gross * 0.0145, 2);
  const double fed = round_to(gross * 0.12, 2), nys = round_to(gross * 0.04, 2);
  fixture::pay_line(s, cd, dt, "T", "SO SEC", so_sec);
  fixture::pay_line(s, cd, dt, "T", "MEDI", medi);
  fixture::pay_line(s, cd, dt, "T", "FED", fed);
  fixture::pay_line(s, cd, dt, "T", "NYS", nys);
  fixture::pay_line(s, cd, dt, "D", "UNION", 12.50);
  s.TRN.TOTDED = so_sec + medi + fed + nys + 12.5;
  s.TRN.NETAMT = gross - s.TRN.TOTDED.value();
  s.TRN.add();
}

// The company, the cards and the year's checks, pay day by pay day as pay
// runs store them.
inline void tax_year(Session& s, int people) {
  fixture::Company company = test::TaxFixture::rates();
  company.name = "ACME TOOL AND DIE";
  fixture::write_company(s, company);
  auto card = [&](int i) {
    s.MST.NM = "PERSON " + std::to_string(i);
    s.MST.SSNO = "123-45-6789";
    s.MST.EMPCONT = i % 10 == 9 ? "C" : "E";
  };
  auto check = [&](const std::string& cd, const std::string& dt, int i, int week) {
    tax_year_check(s, cd, dt, i, week);
  };
  fixture::weekly_year(s, people, card, check);
}

}  // namespace pay::bench
