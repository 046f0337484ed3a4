// W1099_1093: one statement (1099) for every contractor card (kind "C"),
// each on a sheet of its own (a form feed ends it), and their summary (1093)
// on the next sheet. A 1099 reports what the contractor was paid (the gross
// pay) and what was withheld (taxsums.h); it has no Medicare box.
#include "frame/procedures.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

const StatementForm W1099{
    .kind = "C",
    .head = {.title = "1099 -  Wage And Tax Statement",
             .ssno = "Contractor's Social Security No :",
             .name = "Contractor's Name :",
             .address = "Contractor's Address and ZIP Code :"},
    .amounts = {.rows = 10,
                .width = 11,
                .boxes =
                    {
                        {.box = Box::Fed, .row = 2, .label = "Federal Income Tax withheld :", .col = 32},
                        {.box = Box::Wages, .row = 4, .label = "Wages, tips, other compensation :", .col = 35},
                        {.box = Box::SoSec, .row = 6, .label = "Social secutity tax paid        :", .col = 35},
                        {.box = Box::StateTax, .row = 8, .label = "State Income Tax :", .col = 21},
                    }},
    .summary_title = "1093 - Wage And Tax Statement",
    .summary = {.rows = 19,
                .width = 13,
                .boxes =
                    {
                        {.box = Box::Fed, .row = 11, .label = "Federal Income Tax withheld :", .col = 32},
                        {.box = Box::SoSec, .row = 13, .label = "Social secutity tax paid        :", .col = 35},
                        {.box = Box::Wages, .row = 15, .label = "Wages, tips, other compensation :", .col = 35},
                        {.box = Box::StateTax, .row = 17, .label = "State Income Tax :", .col = 22},
                    }},
    .csv_kind = "1099",
};

}  // namespace

const writer::ReportDef REPORT_1099{
    .page_length = 66, .header = &kStatementEdge, .footer = &kStatementEdge, .csv = statement_columns(W1099)};

Status print_1099(Session& s, writer::Report& rpt) { return print_statements(s, rpt, W1099); }

void W1099_1093(Session& s) { run_annual(s, REPORT_1099, print_1099); }

}  // namespace pay
