// SUTAFUTA_AN: the employer's annual federal unemployment (FUTA) tax return
// 940 with the FUTA liability of each quarter. One form, no page breaks.
#include "frame/procedures.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

const LineDef FORM{
    .rows = 54,
    .items =
        {
            {.row = 1, .col = 1, .text = "FORM : 940                  EMPLOYER'S ANNUAL FEDERAL"},
            {.row = 3, .col = 26, .text = "UNEMPLOYMENT (FUTA) TAX RETURN"},
            {.row = 5, .col = 1, .text = "Employers Name and address :"},
            {.row = 5, .col = 34, .name = "CONM", .width = 25, .csv = "Employer name"},
            {.row = 6, .col = 34, .name = "ADD1", .width = 30, .csv = "Employer address"},
            {.row = 7, .col = 34, .name = "CITY", .width = 15, .csv = "Employer city"},
            {.row = 7, .col = 50, .name = "STATE", .width = 2, .csv = "Employer state"},
            {.row = 7, .col = 53, .name = "ZIP", .width = 10, .fmt = kZip, .csv = "Employer ZIP"},
            {.row = 9, .col = 1, .text = "Employers Id No.           :"},
            {.row = 9, .col = 34, .name = "EMPIDNO", .width = 10, .csv = "Employer identification number"},
            {.row = 12, .col = 1, .text = "(A)  The amount of contributions paid to SUTA funds"},
            {.row = 12,
             .col = 67,
             .name = "SUTA",
             .width = 9,
             .fmt = kMoney,
             .csv = "(A) Contributions paid to SUTA funds"},
            {.row = 14, .col = 1, .text = "(B)  The name of the state where contribution paid"},
            {.row = 14, .col = 67, .name = "STATE2", .width = 2, .csv = "(B) State where contributions were paid"},
            {.row = 16, .col = 1, .text = "(C)"},
            {.row = 18, .col = 26, .text = "PART I COMPUTATION OF TAXABLE WAGES"},
            {.row = 20, .col = 1, .text = "1) Total payments paid for employment during the year"},
            {.row = 20, .col = 66, .name = "PAYMENTS", .width = 10, .fmt = kMoney, .csv = "I.1 Total payments"},
            {.row = 22, .col = 1, .text = "2)"},
            {.row = 24, .col = 1, .text = "3) Total remuneration that exceeds taxable limit of"},
            {.row = 24, .col = 53, .name = "LIMIT", .width = 9, .fmt = kMoney, .csv = "I.3 Taxable limit"},
            {.row = 24, .col = 63, .text = "is"},
            {.row = 24,
             .col = 66,
             .name = "EXCEED",
             .width = 10,
             .fmt = kMoney,
             .csv = "I.3 Remuneration above the limit"},
            {.row = 26, .col = 1, .text = "4) Total exempt payment"},
            {.row = 26, .col = 66, .name = "EXEMPT", .width = 10, .fmt = kMoney, .csv = "I.4 Total exempt payments"},
            {.row = 28, .col = 1, .text = "5) Total taxable wages"},
            {.row = 28, .col = 66, .name = "TAXABLE", .width = 10, .fmt = kMoney, .csv = "I.5 Total taxable wages"},
            {.row = 30, .col = 26, .text = "PART II TAX DUE OF REFUND"},
            {.row = 32, .col = 1, .text = "1) Total FUTA tax @"},
            {.row = 32, .col = 21, .name = "RATE", .width = 6, .fmt = kAmount, .csv = "II.1 FUTA rate (%)"},
            {.row = 32, .col = 28, .text = "% of total taxable wages"},
            {.row = 32, .col = 66, .name = "TAX", .width = 10, .fmt = kMoney, .csv = "II.1 Total FUTA tax"},
            {.row = 34, .col = 1, .text = "2) Total FUTA tax paid for the year"},
            {.row = 34, .col = 66, .name = "PAID", .width = 10, .fmt = kMoney, .csv = "II.2 FUTA tax paid"},
            {.row = 36, .col = 1, .text = "3) Balance due"},
            {.row = 36, .col = 66, .name = "DUE", .width = 10, .fmt = kMoney, .csv = "II.3 Balance due"},
            {.row = 38, .col = 1, .text = "4) Overpayment"},
            {.row = 38, .col = 66, .name = "OVER", .width = 10, .fmt = kMoney, .csv = "II.4 Overpayment"},
            {.row = 40, .col = 26, .text = "PART III"},
            {.row = 42, .col = 1, .text = "1)"},
            {.row = 43, .col = 1, .text = "2)"},
            {.row = 44, .col = 1, .text = "3)"},
            {.row = 45, .col = 1, .text = "4)"},
            {.row = 46, .col = 1, .text = "5)"},
            {.row = 47, .col = 1, .text = "6)"},
            {.row = 48, .col = 1, .text = "7)"},
            {.row = 49, .col = 26, .text = "PART IV - RECORD OF QUARTERLY FUTA"},
            {.row = 50, .col = 6, .text = "Quarter            First      Second    Third      Fourth       Total"},
            {.row = 52, .col = 1, .text = "Liability for quarter"},
            {.row = 52, .col = 24, .name = "Q1", .width = 9, .fmt = kMoney, .csv = "IV First quarter liability"},
            {.row = 52, .col = 35, .name = "Q2", .width = 9, .fmt = kMoney, .csv = "IV Second quarter liability"},
            {.row = 52, .col = 45, .name = "Q3", .width = 9, .fmt = kMoney, .csv = "IV Third quarter liability"},
            {.row = 52, .col = 56, .name = "Q4", .width = 9, .fmt = kMoney, .csv = "IV Fourth quarter liability"},
            {.row = 52, .col = 68, .name = "QTOTAL", .width = 10, .fmt = kMoney, .csv = "IV Total liability"},
        },
    .csv = {{CsvRole::Figures}}};

}  // namespace

const ReportDef REPORT_940{.page_length = 0};

Status print_940(Session& s, writer::Report& rpt) {
  return print_annual(s, sums_940, figures_940, [&](const Figures940& f) {
    rpt.open();
    Line form(FORM);
    form.set("CONM", s.PRM.CONM).set("ADD1", s.PRM.ADD1).set("CITY", s.PRM.CITY).set("STATE", s.PRM.STATE);
    form.set("ZIP", s.PRM.ZIP).set("EMPIDNO", s.PRM.EMPIDNO);
    form.set("SUTA", dollars(f.suta_contributions)).set("STATE2", s.PRM.STATE);
    form.set("PAYMENTS", dollars(f.payments)).set("LIMIT", s.PRM.FUTALIMIT.value());
    form.set("EXCEED", dollars(f.futa_exempt));
    form.set("EXEMPT", dollars(f.futa_exempt)).set("TAXABLE", dollars(f.taxable));
    form.set("RATE", s.PRM.FUTARATE.value()).set("TAX", dollars(f.futa_tax)).set("PAID", dollars(f.futa_paid));
    form.set("DUE", dollars(f.balance_due)).set("OVER", dollars(f.overpayment));
    form.set("Q1", dollars(f.liability[0])).set("Q2", dollars(f.liability[1]));
    form.set("Q3", dollars(f.liability[2])).set("Q4", dollars(f.liability[3]));
    form.set("QTOTAL", dollars(f.futa_paid));
    rpt.print(form);
  });
}

void SUTAFUTA_AN(Session& s) { run_annual(s, REPORT_940, print_940); }

}  // namespace pay
