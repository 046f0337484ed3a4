// RPTWRS2: the quarterly wage report WRS-2: every employee's gross wages of
// the quarter, the total and the number of employees listed. Pages of 44
// lines under a 12-line header, each with its page number.
#include "frame/procedures.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

const std::string kDashes(80, '-');

const LineDef HEAD{
    .rows = 12,
    .items = {
        {.row = 1, .col = 1, .name = "EMPIDNO", .width = 10},
        {.row = 2, .col = 1, .name = "CONM", .width = 25},
        {.row = 3, .col = 1, .name = "ADD1", .width = 30},
        {.row = 4, .col = 1, .name = "CITY", .width = 15},
        {.row = 4, .col = 17, .name = "STATE", .width = 2},
        {.row = 4, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
        {.row = 6, .col = 36, .text = "(W R S - 2)"},
        {.row = 8, .col = 4, .text = "Employers' Report of Wages Paid To Each Employee From"},
        {.row = 8, .col = 58, .name = "STDT", .width = 8, .fmt = kDate},
        {.row = 8, .col = 67, .text = "To"},
        {.row = 8, .col = 70, .name = "ENDDT", .width = 8, .fmt = kDate},
        {.row = 9, .col = 1, .text = kDashes},
        {.row = 10, .col = 5, .text = "Soc. Sec. No.      Employee Name                       Total Gross Salary"},
        {.row = 11, .col = 1, .text = kDashes},
    }};

const LineDef EMPLOYEE{.rows = 2,
                       .items =
                           {
                               {.row = 1, .col = 6, .name = "SSNO", .width = 11, .fmt = kSsn, .csv = "SSN"},
                               {.row = 1, .col = 24, .name = "NM", .width = 30, .csv = "Name"},
                               {.row = 1, .col = 66, .name = "GROSS", .width = 10, .fmt = kMoney, .csv = "Gross wages"},
                           },
                       .csv = {{CsvRole::Row, "Employee"}}};

const LineDef TOTALS{
    .rows = 4,
    .items =
        {
            {.row = 2, .col = 10, .text = "T o t a l   O f   G r o s s   S a l a r i e s    ="},
            {.row = 2, .col = 62, .name = "TOTAL", .width = 11, .fmt = kMoney, .csv = "Total gross wages"},
            {.row = 3, .col = 10, .text = "T o t a l   N u m b e r   O f  E m p l o y e e s ="},
            {.row = 3, .col = 62, .name = "COUNT", .width = 4, .fmt = kCount, .csv = "Number of employees"},
        },
    .csv = {{CsvRole::Figures}}};

const LineDef FOOT{.rows = 3,
                   .end = "\f",
                   .items = {
                       {.row = 3, .col = 34, .text = "PAGE #"},
                       {.row = 3, .col = 41, .width = 2, .fmt = kCount, .shows = Shows::Pages},
                   }};

}  // namespace

const ReportDef REPORT_WRS2{.page_length = 44, .header = &HEAD, .footer = &FOOT, .csv = {"SSN", "Name", "Gross wages"}};

Status print_wrs2(Session& s, writer::Report& rpt, int q) {
  return print_quarterly(s, q, sums_wrs2, kSumsAsFigures, [&](const SumsWrs2& sums) {
    rpt.header().set("EMPIDNO", s.PRM.EMPIDNO).set("CONM", s.PRM.CONM).set("ADD1", s.PRM.ADD1);
    rpt.header().set("CITY", s.PRM.CITY).set("STATE", s.PRM.STATE).set("ZIP", s.PRM.ZIP);
    rpt.header().set("STDT", s.MEM.STDT).set("ENDDT", s.MEM.ENDDT);
    rpt.open();
    Line employee(EMPLOYEE);
    for (const Wrs2Line& l : sums.lines) {
      employee.set("SSNO", l.ssno).set("NM", l.nm).set("GROSS", dollars(l.gross));
      rpt.print(employee);
    }
    Line totals(TOTALS);
    totals.set("TOTAL", dollars(sums.total)).set("COUNT", static_cast<double>(sums.lines.size()));
    rpt.print(totals);
  });
}

void RPTWRS2(Session& s) { run_quarterly(s, REPORT_WRS2, 5, 20, print_wrs2); }

}  // namespace pay
