// The salary summary (MTHLYRPT): what it prints for a period, apart from
// its window, so it can be written into any report.
//
// Per employee card in code order: regular pay (GROSS - TOTADD), other pay
// (TOTADD), deductions (TOTDED), net, and the taxes withheld, with an entry
// when the regular pay is not 0. Then the company totals, the liabilities,
// and every earning and deduction category (all of them, in stored order)
// with its sum. Checks are those dated from the start to the end date,
// compared as dates; every local tax line counts in the city tax.
#pragma once

#include <string>
#include <string_view>

#include "writer/report.h"
#include "reports/paysums.h"

namespace pay {

// Page length 53, the company and period as page header, "Page #:" footer.
const writer::ReportDef& summary_report();

// The last day of the date's month as a date text (" 2/28/27" for " 2/01/27");
// eight blanks for a text that is no date.
std::string last_day_of_month(std::string_view date);

// Sets the page header, opens `out` and prints the summary of the period.
Status write_summary(Session& s, writer::Report& out, std::string_view start, std::string_view end);

}  // namespace pay
