// W2_W3: one wage and tax statement (W-2) for every employee card of kind
// "E", each on a sheet of its own (a form feed ends it), and the employer's
// summary (W-3) of them all on the next sheet. Once the report has gone
// where it was sent, the W-2 e-file of the same figures may be written.
#include "frame/procedures.h"
#include "reports/submitfrm.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

const StatementForm W2{
    .kind = "E",
    .head = {.title = "(W2) Wage And Tax Statement",
             .ssno = "Employee's Social Security No :",
             .name = "Employee's Name :",
             .address = "Employee's Address and ZIP Code :"},
    .amounts = {.rows = 16,
                .width = 11,
                .boxes =
                    {
                        {.box = Box::Fed, .row = 2, .label = "Federal Income Tax withheld     :", .col = 35},
                        {.box = Box::Wages, .row = 4, .label = "Wages, tips, other compensation :", .col = 35},
                        {.box = Box::SoSec, .row = 6, .label = "Social secutity tax paid        :", .col = 35},
                        {.box = Box::Medi, .row = 8, .label = "Medicare tax paid               :", .col = 35},
                        {.box = Box::StateTax, .row = 10, .label = "State Income Tax                :", .col = 35},
                        {.box = Box::SoSecWages, .row = 12, .label = "Social security wages           :", .col = 35},
                        {.box = Box::MediWages, .row = 14, .label = "Medicare wages and tips         :", .col = 35},
                    }},
    .summary_title = "(W3) Wage And Tax Statement",
    .summary = {.rows = 26,
                .width = 13,
                .boxes =
                    {
                        {.box = Box::Fed, .row = 11, .label = "Federal Income Tax withheld     :", .col = 35},
                        {.box = Box::SoSec, .row = 13, .label = "Social secutity tax paid        :", .col = 35},
                        {.box = Box::Medi, .row = 15, .label = "Medicare tax paid               :", .col = 35},
                        {.box = Box::Wages, .row = 17, .label = "Wages, tips, other compensation :", .col = 35},
                        {.box = Box::StateTax, .row = 19, .label = "State Income Tax                :", .col = 35},
                        {.box = Box::SoSecWages, .row = 21, .label = "Social security wages           :", .col = 35},
                        {.box = Box::MediWages, .row = 23, .label = "Medicare wages and tips         :", .col = 35},
                    }},
    .csv_kind = "W-2",
};

}  // namespace

const writer::ReportDef REPORT_W2{
    .page_length = 60, .header = &kStatementEdge, .footer = &kStatementEdge, .csv = statement_columns(W2)};

Status print_w2(Session& s, writer::Report& rpt) { return print_statements(s, rpt, W2); }

void W2_W3(Session& s) {
  if (run_annual(s, REPORT_W2, print_w2)) W2_EFILE(s);
}

}  // namespace pay
