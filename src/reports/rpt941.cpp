// RPT941: the employer's quarterly federal tax return (941): wages, income
// tax withheld, social security and Medicare wages and taxes, and the tax
// liability of each month of the quarter. One page, no page breaks.
#include "frame/procedures.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

const LineDef HEAD{.rows = 5,
                   .items = {
                       {.row = 1, .col = 38, .text = "(941)"},
                       {.row = 3, .col = 3, .text = "Employer's Quarterly Federal Tax Return For The Period"},
                       {.row = 3, .col = 58, .name = "STDT", .width = 8, .fmt = kDate},
                       {.row = 3, .col = 67, .text = "To"},
                       {.row = 3, .col = 70, .name = "ENDDT", .width = 8, .fmt = kDate},
                   }};

// Every amount holds 99,999,999.99. The amounts of the right-hand column
// start at column 68 and end at column 80, one under the other: a label that
// runs to column 66 (line 8) leaves no blank column to widen into leftwards.
// The wages of lines 6 and 6a start at column 40 and widen rightwards, the
// "*" and the rate moving with them; the months and the quarter's total keep
// their start after the "=".
constexpr int kAmountCol = 68;
constexpr int kAmountWidth = 13;

// `label`: the figure's in the CSV.
Item amount(int row, std::string_view name, std::string_view label) {
  return {.row = row, .col = kAmountCol, .name = name, .width = kAmountWidth, .fmt = kMoney, .csv = label};
}

const LineDef BODY{
    .rows = 28,
    .items =
        {
            {.row = 1, .col = 1, .text = "1.  Total number of employees"},
            {.row = 1, .col = 77, .name = "EMPLOYEES", .width = 4, .fmt = kCount, .csv = "1. Number of employees"},
            {.row = 2, .col = 1, .text = "2.  Total wages of all employees"},
            amount(2, "LINE2", "2. Total wages"),
            {.row = 3, .col = 1, .text = "3.  Total income tax withheld"},
            amount(3, "LINE3", "3. Total income tax withheld"),
            {.row = 4, .col = 1, .text = "4."},
            {.row = 5, .col = 1, .text = "5.  Adjusted total of income tax withheld"},
            amount(5, "LINE5", "5. Adjusted total of income tax withheld"),
            {.row = 6, .col = 1, .text = "6.  Taxable social security wages paid"},
            {.row = 6,
             .col = 40,
             .name = "W1",
             .width = kAmountWidth,
             .fmt = kMoney,
             .csv = "6. Taxable social security wages"},
            {.row = 6, .col = 54, .text = "*"},
            {.row = 6, .col = 56, .name = "SSRATE", .width = 5, .fmt = kRate, .csv = "6. Social security rate"},
            amount(6, "T1", "6. Social security tax"),
            {.row = 7, .col = 1, .text = "6.a Taxable social security wages paid"},
            {.row = 7,
             .col = 40,
             .name = "W2",
             .width = kAmountWidth,
             .fmt = kMoney,
             .csv = "6a. Taxable Medicare wages"},
            {.row = 7, .col = 54, .text = "*"},
            {.row = 7, .col = 56, .name = "MEDRATE", .width = 5, .fmt = kRate, .csv = "6a. Medicare rate"},
            amount(7, "T2", "6a. Medicare tax"),
            {.row = 8, .col = 1, .text = "7a."},
            {.row = 9, .col = 1, .text = "7b."},
            {.row = 10, .col = 1, .text = "8.  Total social security taxes and medicare( add lines 6, 6a, 7b)"},
            amount(10, "LINE8", "8. Total social security and Medicare taxes"),
            {.row = 11, .col = 1, .text = "9."},
            {.row = 12, .col = 1, .text = "10. Adjusted total of social security taxes & medicare"},
            amount(12, "LINE10", "10. Adjusted total of social security and Medicare taxes"),
            {.row = 13, .col = 1, .text = "11."},
            {.row = 14, .col = 1, .text = "12."},
            {.row = 15, .col = 1, .text = "13. Adjusted total of backup withholding"},
            amount(15, "LINE13", "13. Adjusted total of backup withholding"),
            {.row = 16, .col = 1, .text = "14. Total taxes (add lines 5,10,13)"},
            amount(16, "LINE14", "14. Total taxes"),
            {.row = 17, .col = 1, .text = "15."},
            {.row = 18, .col = 1, .text = "16. Net taxes"},
            amount(18, "LINE16", "16. Net taxes"),
            {.row = 21, .col = 1, .text = "Total Liability"},
            {.row = 23, .col = 1, .text = "First Month  ="},
            {.row = 23,
             .col = 16,
             .name = "MONTH1",
             .width = kAmountWidth,
             .fmt = kMoney,
             .csv = "First month liability"},
            {.row = 24, .col = 1, .text = "Second Month ="},
            {.row = 24,
             .col = 16,
             .name = "MONTH2",
             .width = kAmountWidth,
             .fmt = kMoney,
             .csv = "Second month liability"},
            {.row = 25, .col = 1, .text = "Third Month  ="},
            {.row = 25,
             .col = 16,
             .name = "MONTH3",
             .width = kAmountWidth,
             .fmt = kMoney,
             .csv = "Third month liability"},
            {.row = 27, .col = 1, .text = "Total for quarter  ="},
            {.row = 27,
             .col = 23,
             .name = "TOTAL",
             .width = kAmountWidth,
             .fmt = kMoney,
             .csv = "Total liability for quarter"},
        },
    .csv = {{CsvRole::Figures}}};

}  // namespace

const ReportDef REPORT_941{.page_length = 0, .header = &HEAD};

Status print_941(Session& s, writer::Report& rpt, int q) {
  return print_quarterly(s, q, sums_941, figures_941, [&](const Figures941& f) {
    rpt.header().set("STDT", s.MEM.STDT).set("ENDDT", s.MEM.ENDDT);
    rpt.open();
    Line body(BODY);
    body.set("EMPLOYEES", f.employees).set("LINE2", dollars(f.line2)).set("LINE3", dollars(f.line3));
    body.set("LINE5", dollars(f.line5));
    body.set("W1", dollars(f.w1)).set("SSRATE", f.rate_ss).set("T1", dollars(f.t1));
    body.set("W2", dollars(f.w2)).set("MEDRATE", f.rate_med).set("T2", dollars(f.t2));
    body.set("LINE8", dollars(f.line8)).set("LINE10", dollars(f.line10)).set("LINE13", dollars(f.line13));
    body.set("LINE14", dollars(f.line14)).set("LINE16", dollars(f.line16));
    body.set("MONTH1", dollars(f.month[0])).set("MONTH2", dollars(f.month[1])).set("MONTH3", dollars(f.month[2]));
    body.set("TOTAL", dollars(f.total));
    rpt.print(body);
  });
}

void RPT941(Session& s) { run_quarterly(s, REPORT_941, 6, 21, print_941); }

}  // namespace pay
