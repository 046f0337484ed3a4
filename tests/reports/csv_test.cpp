// Every report's CSV read back with Python's csv module: its header row, its
// figures equal to those the report computed and printed (the text beside
// it stays byte for byte its golden file), ISO dates, a name with a comma
// and a quote, negative figures.
#include <gtest/gtest.h>

#include <functional>

#include "company.h"
#include "csv_reader.h"
#include "golden.h"
#include "platform/memory_console.h"
#include "reports/mthlyrpt.h"
#include "reports/reconcile.h"
#include "reports/stubs.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"
#include "tax_fixture.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::CsvFile;
using test::money;
using Header = std::vector<std::string>;

std::string trim(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::string number(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A session on a fresh data directory, whose reports are written with their
// CSV beside them.
class ReportCsvTest : public ::testing::Test {
 protected:
  ReportCsvTest() : s(con, dir.path()) {
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
  }
  // Writes the report into name.prn and name.csv; the text is returned, the
  // CSV read back.
  std::string written(const std::string& name, const writer::ReportDef& def,
                      const std::function<Status(writer::Report&)>& body) {
    writer::Report r(def, writer::Place{.dir = dir.path(),
                                        .device = [name] { return name + ".prn"; },
                                        .also = [name] { return name + ".csv"; }});
    const Status st = body(r);
    EXPECT_TRUE(st.ok()) << st.text();
    EXPECT_TRUE(r.close().ok());
    csv = test::read_csv(dir.file(name + ".csv"));
    return test::read_file(dir.file(name + ".prn"));
  }
  static void expect_golden(const std::string& name, const std::string& got) {
    test::expect_golden("tests/reports/golden", name, got);
  }
  test::TempDir dir;
  MemoryConsole con;
  Session s;
  CsvFile csv;
};

TEST_F(ReportCsvTest, SalarySummary) {
  test::fixture_company(s);
  SalarySummary sm;
  ASSERT_TRUE(build_summary(s, "12/01/26", "12/31/26", &sm).ok());
  expect_golden("summary_dec.prn", written("summary", summary_report(), [&](writer::Report& r) {
                  print_summary(r, sm);
                  return Status();
                }));
  EXPECT_EQ(csv.header, (Header{"Row", "Name", "Regular pay", "Other pay", "Deductions", "Net pay", "Social security",
                                "Medicare", "Federal tax", "State tax", "City tax", "Amount", "Value"}));
  ASSERT_EQ(sm.entries.size(), 3u);
  EXPECT_EQ(csv.of("Employee").size(), sm.entries.size());
  auto figures_of = [](const auto& r, Cents regular, Cents other, Cents deducted, Cents net, Cents so_sec, Cents medi,
                       Cents fed, Cents state, Cents city) {
    EXPECT_EQ(r.at("Regular pay"), money(regular));
    EXPECT_EQ(r.at("Other pay"), money(other));
    EXPECT_EQ(r.at("Deductions"), money(deducted));
    EXPECT_EQ(r.at("Net pay"), money(net));
    EXPECT_EQ(r.at("Social security"), money(so_sec));
    EXPECT_EQ(r.at("Medicare"), money(medi));
    EXPECT_EQ(r.at("Federal tax"), money(fed));
    EXPECT_EQ(r.at("State tax"), money(state));
    EXPECT_EQ(r.at("City tax"), money(city));
    EXPECT_EQ(r.at("Value"), "");
  };
  for (const SummaryEntry& e : sm.entries) {
    SCOPED_TRACE(e.name);
    figures_of(csv.row("Employee", "Name", trim(e.name)), e.regular, e.other, e.deducted, e.net, e.so_sec, e.medi,
               e.fed, e.state, e.city);
  }
  ASSERT_EQ(csv.of("Totals").size(), 1u);
  figures_of(csv.of("Totals")[0], sm.regular, sm.other, sm.deducted, sm.net, sm.so_sec, sm.medi, sm.fed, sm.state_tax,
             sm.local);
  const std::pair<const char*, Cents> figures[] = {
      {"Total regular wages", sm.regular},
      {"Total other wages", sm.other},
      {"Total wages", sm.wages},
      {"1099 wages", sm.wages_1099},
      {"Taxable wages", sm.taxable},
      {"Social security tax withheld", sm.so_sec_withheld},
      {"Company social security", sm.so_sec_company},
      {"Medicare tax withheld", sm.medi_withheld},
      {"Company Medicare", sm.medi_company},
      {"Federal tax deposit", sm.federal_deposit},
      {"Total federal tax liability", sm.federal_liability},
      {"Total state tax liability", sm.state_liability},
      {"Total disability tax", sm.disability},
      {"Total local tax liability", sm.local_liability},
      {"Total earnings", sm.earnings_total},
      {"Total deductions", sm.deductions_total},
  };
  for (const auto& [label, cents] : figures) EXPECT_EQ(csv.figure(label), money(cents)) << label;
  // Each category under the kind its heading gives.
  for (const auto& [kind, categories] : {std::pair{"Earning", &sm.earnings}, std::pair{"Deduction", &sm.deductions}}) {
    EXPECT_EQ(csv.of(kind).size(), categories->size()) << kind;
    for (const SummaryCategory& c : *categories) {
      EXPECT_EQ(csv.row(kind, "Name", c.name).at("Amount"), money(c.amount)) << c.name;
    }
  }
  EXPECT_EQ(csv.rows.size(), 3 + 1 + 14 + sm.earnings.size() + 1 + sm.deductions.size() + 1);
}

TEST_F(ReportCsvTest, StubsAndChecksOneRowPerPayLineWithTheEmployeeAndDate) {
  test::fixture_company(s);
  std::vector<Stub> stubs;
  ASSERT_TRUE(build_stubs(s, "12/18/26", &stubs).ok());
  expect_golden("stubs_laser.prn", written("stubs", stub_report(), [&](writer::Report& r) {
                  print_stubs(r, stubs, {});
                  return Status();
                }));
  EXPECT_EQ(csv.header, (Header{"Row", "SSN", "Employee", "Date", "Name", "Hours", "Rate", "Current", "YTD", "Value"}));
  ASSERT_EQ(stubs.size(), 3u);
  size_t rows = 0;
  for (const Stub& st : stubs) {
    const std::string employee = trim(st.name);
    SCOPED_TRACE(employee);
    std::vector<std::map<std::string, std::string>> mine;
    for (const auto& r : csv.rows) {
      if (r.at("Employee") == employee) mine.push_back(r);
    }
    rows += mine.size();
    for (const auto& r : mine) {
      EXPECT_EQ(r.at("Date"), "2026-12-18");
      EXPECT_EQ(r.at("SSN"), trim(st.ssno));
    }
    auto find = [&](const std::string& kind, const std::string& name) {
      std::vector<std::map<std::string, std::string>> found;
      for (const auto& r : mine) {
        if (r.at("Row") == kind && r.at("Name") == name) found.push_back(r);
      }
      EXPECT_EQ(found.size(), 1u) << kind << " " << name;
      return found.empty() ? std::map<std::string, std::string>{} : found[0];
    };
    auto figure = [&](const std::string& label) {
      for (const auto& r : mine) {
        if (r.at("Row") == label) return r.at("Value");
      }
      return std::string("(missing)");
    };
    const auto reg = find("Earning", "REG. PAY");
    EXPECT_EQ(reg.at("Hours"), number(st.regular.hours, 2));
    EXPECT_EQ(reg.at("Rate"), number(st.regular.hours == 0 ? 0 : st.regular.rate, 2));
    EXPECT_EQ(reg.at("Current"), money(st.regular.amount));
    size_t pay_lines = 1;
    for (const StubRow& a : st.additions) {
      EXPECT_EQ(find("Earning", a.name).at("Current"), money(a.current));
      ++pay_lines;
    }
    for (const StubRow* t : {&st.so_sec, &st.medi, &st.state, &st.fed, &st.other}) {
      if (t->name.empty()) continue;
      const auto r = find("Tax", t->name);
      EXPECT_EQ(r.at("Current"), money(t->current));
      EXPECT_EQ(r.at("YTD"), money(t->ytd));
      ++pay_lines;
    }
    for (const StubRow& d : st.deductions) {
      const auto r = find("Deduction", d.name);
      EXPECT_EQ(r.at("Current"), money(d.current));
      EXPECT_EQ(r.at("YTD"), money(d.current == 0 ? 0 : d.ytd));
      ++pay_lines;
    }
    EXPECT_EQ(figure("Total hours"), number(st.hours, 2));
    EXPECT_EQ(figure("Total earnings"), money(st.earnings));
    EXPECT_EQ(figure("Total taxes"), money(st.taxes));
    EXPECT_EQ(figure("Total deductions"), money(st.deducted));
    EXPECT_EQ(figure("Net pay"), money(st.net));
    EXPECT_EQ(figure("Gross YTD"), money(st.gross_ytd));
    EXPECT_EQ(figure("Check amount"), money(st.net));
    EXPECT_EQ(mine.size(), pay_lines + 7);
  }
  EXPECT_EQ(rows, csv.rows.size());
}

TEST_F(ReportCsvTest, PaySlips) {
  test::fixture_company(s);
  std::vector<Slip> slips;
  ASSERT_TRUE(build_slips(s, "12/18/26", &slips).ok());
  expect_golden("slips.prn", written("slips", slip_report(), [&](writer::Report& r) {
                  print_slips(r, slips);
                  return Status();
                }));
  EXPECT_EQ(csv.header, (Header{"Row", "Employee", "Date", "Name", "Hours", "Amount", "Value"}));
  size_t rows = 0;
  for (const Slip& slip : slips) {
    const std::string employee = trim(slip.name);
    SCOPED_TRACE(employee);
    std::vector<std::map<std::string, std::string>> mine;
    for (const auto& r : csv.rows) {
      if (r.at("Employee") == employee) mine.push_back(r);
    }
    rows += mine.size();
    ASSERT_EQ(mine.size(), 1 + slip.additions.size() + 1 + slip.deductions.size() + 2);
    for (const auto& r : mine) EXPECT_EQ(r.at("Date"), "2026-12-18");
    EXPECT_EQ(mine[0].at("Row"), "Regular pay");
    EXPECT_EQ(mine[0].at("Hours"), number(slip.hours, 2));
    EXPECT_EQ(mine[0].at("Amount"), money(slip.regular));
    size_t i = 1;
    for (const auto& [kind, lines, total, sum] :
         {std::tuple{"Addition", &slip.additions, "Total additions", slip.added},
          std::tuple{"Deduction", &slip.deductions, "Total deductions", slip.deducted}}) {
      for (const PayLine& l : *lines) {
        EXPECT_EQ(mine[i].at("Row"), kind);
        EXPECT_EQ(mine[i].at("Name"), trim(l.name));
        EXPECT_EQ(mine[i++].at("Amount"), money(l.amount));
      }
      EXPECT_EQ(mine[i].at("Row"), total);
      EXPECT_EQ(mine[i++].at("Value"), money(sum));
    }
    EXPECT_EQ(mine[i].at("Row"), "Net pay");
    EXPECT_EQ(mine[i].at("Value"), money(slip.net));
  }
  EXPECT_EQ(rows, csv.rows.size());
}

TEST_F(ReportCsvTest, ANameWithACommaAndAQuoteAndANegativeNet) {
  test::company(s);
  const std::string name = "O'HARA, \"RED\" JR";
  test::employee(s, "OH", name.c_str(), "456-78-9012", "A", 2600.00, "W");
  test::check(s, "OH", "12/24/26", 0, 100.00, {{"D", "LOAN", 150.00}});
  SalarySummary sm;
  ASSERT_TRUE(build_summary(s, "12/01/26", "12/31/26", &sm).ok());
  written("summary", summary_report(), [&](writer::Report& r) {
    print_summary(r, sm);
    return Status();
  });
  EXPECT_NE(test::read_file(dir.file("summary.csv")).find("\r\nEmployee,\"O'HARA, \"\"RED\"\" JR\",100.00,"),
            std::string::npos);
  const auto r = csv.row("Employee", "Name", name);
  EXPECT_EQ(r.at("Deductions"), "150.00");
  EXPECT_EQ(r.at("Net pay"), "-50.00");

  std::vector<Stub> stubs;
  ASSERT_TRUE(build_stubs(s, "12/24/26", &stubs).ok());
  written("stubs", stub_report(), [&](writer::Report& r) {
    print_stubs(r, stubs, {});
    return Status();
  });
  for (const auto& row : csv.rows) {
    EXPECT_EQ(row.at("Employee"), name);
    EXPECT_EQ(row.at("Date"), "2026-12-24");
  }
  EXPECT_EQ(csv.figure("Net pay"), "-50.00");
  EXPECT_EQ(csv.figure("Check amount"), "-50.00");
}

class TaxReportCsvTest : public ReportCsvTest {
 protected:
  TaxReportCsvTest() : fx(s) {
    fx.year();
    EXPECT_TRUE(report_year(s, &year).ok());
  }
  test::TaxFixture fx;
  std::string year;
};

TEST_F(TaxReportCsvTest, The941) {
  expect_golden("941_q3.prn", written("941", REPORT_941, [&](writer::Report& r) { return print_941(s, r, 3); }));
  const Figures941 f = figures_941(sums_941(s, quarter_of(3, year)), s.PRM);
  EXPECT_EQ(csv.header, (Header{"Row", "Value"}));
  const std::pair<const char*, std::string> figures[] = {
      {"1. Number of employees", std::to_string(f.employees)},
      {"2. Total wages", money(f.line2)},
      {"3. Total income tax withheld", money(f.line3)},
      {"5. Adjusted total of income tax withheld", money(f.line5)},
      {"6. Taxable social security wages", money(f.w1)},
      {"6. Social security rate", number(f.rate_ss, 4)},
      {"6. Social security tax", money(f.t1)},
      {"6a. Taxable Medicare wages", money(f.w2)},
      {"6a. Medicare rate", number(f.rate_med, 4)},
      {"6a. Medicare tax", money(f.t2)},
      {"8. Total social security and Medicare taxes", money(f.line8)},
      {"10. Adjusted total of social security and Medicare taxes", money(f.line10)},
      {"13. Adjusted total of backup withholding", money(f.line13)},
      {"14. Total taxes", money(f.line14)},
      {"16. Net taxes", money(f.line16)},
      {"First month liability", money(f.month[0])},
      {"Second month liability", money(f.month[1])},
      {"Third month liability", money(f.month[2])},
      {"Total liability for quarter", money(f.total)},
  };
  for (const auto& [label, want] : figures) EXPECT_EQ(csv.figure(label), want) << label;
  EXPECT_EQ(csv.rows.size(), std::size(figures));
  EXPECT_EQ(csv.figure("6. Social security rate"), "0.1240");  // both halves, a plain fraction
}

TEST_F(TaxReportCsvTest, TheWrs2) {
  expect_golden("wrs2_q1.prn", written("wrs2", REPORT_WRS2, [&](writer::Report& r) { return print_wrs2(s, r, 1); }));
  const SumsWrs2 sums = sums_wrs2(s, quarter_of(1, year));
  EXPECT_EQ(csv.header, (Header{"Row", "SSN", "Name", "Gross wages", "Value"}));
  const auto employees = csv.of("Employee");
  ASSERT_EQ(employees.size(), sums.lines.size());
  for (size_t i = 0; i < sums.lines.size(); ++i) {
    const auto& r = employees[i];
    EXPECT_EQ(r.at("Name"), trim(sums.lines[i].nm));
    EXPECT_EQ(r.at("Gross wages"), money(sums.lines[i].gross));
  }
  EXPECT_EQ(csv.row("Employee", "Name", "Abe Adams").at("SSN"), "123-45-6789");
  EXPECT_EQ(csv.figure("Total gross wages"), money(sums.total));
  EXPECT_EQ(csv.figure("Number of employees"), std::to_string(sums.lines.size()));
}

TEST_F(TaxReportCsvTest, TheUnemploymentReports) {
  expect_golden("suta_q1.prn", written("suta", REPORT_SUTA, [&](writer::Report& r) { return print_suta(s, r, 1); }));
  const FiguresSuta f = figures_suta(sums_suta(s, quarter_of(1, year)), s.PRM);
  EXPECT_EQ(csv.header, (Header{"Row", "Value"}));
  const std::pair<const char*, std::string> figures[] = {
      {"Period from", "2026-01-01"},
      {"Period to", "2026-03-31"},
      {"State", "NY"},
      {"State total remuneration", money(f.total)},
      {"State taxable limit", number(s.PRM.SUTALIMIT.value(), 2)},
      {"State remuneration above the limit", money(f.state_exceed)},
      {"State wages subject to contribution", money(f.state_subject)},
      {"State rate (%)", number(s.PRM.SUTARATE.value(), 2)},
      {"State contribution", money(f.state_contribution)},
      {"State employees first month", std::to_string(f.employees[0])},
      {"State employees second month", std::to_string(f.employees[1])},
      {"State employees third month", std::to_string(f.employees[2])},
      {"Federal total remuneration", money(f.total)},
      {"Federal taxable limit", number(s.PRM.FUTALIMIT.value(), 2)},
      {"Federal remuneration above the limit", money(f.fed_exceed)},
      {"Federal wages subject to contribution", money(f.fed_subject)},
      {"Federal rate (%)", number(s.PRM.FUTARATE.value(), 2)},
      {"Federal contribution", money(f.fed_contribution)},
      {"Federal employees first month", std::to_string(f.employees[0])},
      {"Federal employees second month", std::to_string(f.employees[1])},
      {"Federal employees third month", std::to_string(f.employees[2])},
  };
  for (const auto& [label, want] : figures) EXPECT_EQ(csv.figure(label), want) << label;
  EXPECT_EQ(csv.rows.size(), std::size(figures));
}

TEST_F(TaxReportCsvTest, The940) {
  expect_golden("940.prn", written("940", REPORT_940, [&](writer::Report& r) { return print_940(s, r); }));
  const Figures940 f = figures_940(sums_940(s, year), s.PRM);
  const std::pair<const char*, std::string> figures[] = {
      {"Employer name", "Acme Tool & Die"},
      {"Employer ZIP", "12180-4321"},
      {"Employer identification number", "14-1234567"},
      {"(A) Contributions paid to SUTA funds", money(f.suta_contributions)},
      {"I.1 Total payments", money(f.payments)},
      {"I.3 Taxable limit", number(s.PRM.FUTALIMIT.value(), 2)},
      {"I.3 Remuneration above the limit", money(f.futa_exempt)},
      {"I.4 Total exempt payments", money(f.futa_exempt)},
      {"I.5 Total taxable wages", money(f.taxable)},
      {"II.1 FUTA rate (%)", number(s.PRM.FUTARATE.value(), 2)},
      {"II.1 Total FUTA tax", money(f.futa_tax)},
      {"II.2 FUTA tax paid", money(f.futa_paid)},
      {"II.3 Balance due", money(f.balance_due)},
      {"II.4 Overpayment", money(f.overpayment)},
      {"IV First quarter liability", money(f.liability[0])},
      {"IV Second quarter liability", money(f.liability[1])},
      {"IV Third quarter liability", money(f.liability[2])},
      {"IV Fourth quarter liability", money(f.liability[3])},
      {"IV Total liability", money(f.futa_paid)},
  };
  for (const auto& [label, want] : figures) EXPECT_EQ(csv.figure(label), want) << label;
  EXPECT_EQ(csv.rows.size(), std::size(figures) + 4);  // the employer's address, city and state; (B)
}

TEST_F(TaxReportCsvTest, TheYearEndStatementsAndTheirSummaries) {
  struct Case {
    const char* file;
    const writer::ReportDef* def;
    Status (*print)(Session&, writer::Report&);
    const char* cards;
    const char* kind;
    bool medicare;
  };
  const Case cases[] = {
      {"w2_w3.prn", &REPORT_W2, print_w2, "E", "W-2", true},
      {"1099_1093.prn", &REPORT_1099, print_1099, "C", "1099", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    expect_golden(c.file, written(c.kind, *c.def, [&](writer::Report& r) { return c.print(s, r); }));
    const SumsPeople sums = sums_people(s, c.cards, year);
    Header header = {"Row",
                     "SSN",
                     "Name",
                     "Address",
                     "City",
                     "State",
                     "ZIP",
                     "Federal income tax withheld",
                     "Wages, tips, other compensation",
                     "Social security tax withheld"};
    if (c.medicare) header.push_back("Medicare tax withheld");
    header.push_back("State income tax");
    // The W-2's boxes 3 and 5 stand under the others on the statement.
    if (c.medicare) header.insert(header.end(), {"Social security wages", "Medicare wages and tips"});
    header.push_back("Value");
    EXPECT_EQ(csv.header, header);
    ASSERT_EQ(csv.of(c.kind).size(), sums.people.size());
    for (const PersonSums& p : sums.people) {
      SCOPED_TRACE(p.card.NM.trimmed());
      const auto r = csv.row(c.kind, "Name", p.card.NM.trimmed());
      EXPECT_EQ(r.at("Address"), p.card.ADD1.trimmed());
      EXPECT_EQ(r.at("City"), "Albany");
      EXPECT_EQ(r.at("State"), "NY");
      EXPECT_EQ(r.at("ZIP"), "12207-1000");
      EXPECT_EQ(r.at("Federal income tax withheld"), money(p.fed));
      EXPECT_EQ(r.at("Wages, tips, other compensation"), money(p.wages));
      EXPECT_EQ(r.at("Social security tax withheld"), money(p.so_sec));
      if (c.medicare) {
        EXPECT_EQ(r.at("Medicare tax withheld"), money(p.medi));
        EXPECT_EQ(r.at("Social security wages"), money(p.so_sec_wages));
        EXPECT_EQ(r.at("Medicare wages and tips"), money(p.medi_wages));
      }
      EXPECT_EQ(r.at("State income tax"), money(p.state));
    }
    EXPECT_EQ(csv.row(c.kind, "Name", sums.people.front().card.NM.trimmed()).at("SSN"),
              sums.people.front().card.SSNO.trimmed());
    // The summary: the employer and the totals, no person before them.
    const auto totals = csv.of("Total wages, tips, other compensation");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].at("Name"), "");
    EXPECT_EQ(csv.figure("Employer name"), "Acme Tool & Die");
    EXPECT_EQ(csv.figure("Employer identification number"), "14-1234567");
    EXPECT_EQ(csv.figure("Total wages, tips, other compensation"), money(sums.wages));
    EXPECT_EQ(csv.figure("Total federal income tax withheld"), money(sums.fed));
    EXPECT_EQ(csv.figure("Total social security tax withheld"), money(sums.so_sec));
    if (c.medicare) {
      EXPECT_EQ(csv.figure("Total Medicare tax withheld"), money(sums.medi));
      EXPECT_EQ(csv.figure("Total social security wages"), money(sums.so_sec_wages));
      EXPECT_EQ(csv.figure("Total Medicare wages and tips"), money(sums.medi_wages));
    }
    EXPECT_EQ(csv.figure("Total state income tax"), money(sums.state));
  }
}

TEST_F(TaxReportCsvTest, TheReconciliation) {
  // A pay line of no stored check: a tie that does not agree.
  fx.line("DAN", test::TaxFixture::date(6, 15), "E", "BONUS", 10.00);
  written("recon", REPORT_RECON, [&](writer::Report& r) { return print_recon(s, r, 0); });
  const Reconciliation rec = reconcile(s, 0);
  ASSERT_TRUE(rec.status.ok());
  EXPECT_EQ(csv.header, (Header{"Row", "Section", "What", "Figure", "Must equal", "Difference", "Note", "Value"}));
  const auto ties = csv.of("Tie");
  ASSERT_EQ(ties.size(), rec.ties.size());
  for (size_t i = 0; i < ties.size(); ++i) {
    const Tie& t = rec.ties[i];
    SCOPED_TRACE(t.what);
    EXPECT_EQ(ties[i].at("Section"), trim(t.section));
    EXPECT_TRUE(ties[i].at("What").ends_with(t.what)) << ties[i].at("What");
    EXPECT_EQ(ties[i].at("Figure"), money(t.figure));
    EXPECT_EQ(ties[i].at("Must equal"), money(t.must_equal));
    EXPECT_EQ(ties[i].at("Difference"), money(t.difference()));
    EXPECT_EQ(ties[i].at("Note"), t.agreement == Agreement::Ok         ? ""
                                  : t.agreement == Agreement::Rounding ? "rounding"
                                                                       : "MISMATCH");
  }
  EXPECT_EQ(csv.figure("Pay checks tied"), std::to_string(rec.checks));
  EXPECT_EQ(csv.figure("Employee cards tied"), std::to_string(rec.cards));
  ASSERT_GT(rec.mismatches(), 0);
  EXPECT_EQ(csv.figure("Figures that do not agree"), std::to_string(rec.mismatches()));
  EXPECT_EQ(csv.of("Verdict").size(), 0u);
}

}  // namespace
}  // namespace pay
