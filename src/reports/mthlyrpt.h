// The salary summary (MTHLYRPT): what it prints for a period, apart from
// its window, so it can be written into any report.
//
// Per employee card in code order: regular pay (GROSS - TOTADD), other pay
// (TOTADD), deductions (TOTDED), net, and the taxes withheld, with an entry
// when the regular pay is not 0. Then the company totals, the liabilities,
// and every earning and deduction category (all of them, in stored order)
// with its sum. Checks are those dated from the start to the end date,
// compared as dates; every local tax line counts in the city tax.
//
// The summary is read and summed in full first (SalarySummary holds every
// figure it prints), then printed without reading a record: a record that
// cannot be read prints nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/paysums.h"
#include "writer/report.h"

namespace pay {

// Page length 53, the company and period as page header, "Page #:" footer.
const writer::ReportDef& summary_report();

// One employee's entry: the sums of the code's checks in the period.
struct SummaryEntry {
  std::string name;  // MST:NM, as stored
  Cents regular = 0, other = 0, deducted = 0, net = 0;
  Cents so_sec = 0, medi = 0, fed = 0, state = 0, city = 0;
};

// An earning or deduction category with the sum of its pay lines.
struct SummaryCategory {
  std::string name;  // ADJ:NM without trailing blanks
  Cents amount = 0;
};

// Every figure of the salary summary, read and summed before any of it is
// printed.
struct SalarySummary {
  // The page header: the company (PRM, as stored) and the period.
  std::string company, address, city, state, zip;
  std::string start, end;
  // Employees with regular pay in the period, in code order.
  std::vector<SummaryEntry> entries;
  // The company: every employee with checks in the period, entry or not.
  Cents regular = 0, other = 0, deducted = 0, net = 0;
  Cents so_sec = 0, medi = 0, fed = 0, state_tax = 0, local = 0, disability = 0;
  Cents wages = 0;       // regular + other
  Cents wages_1099 = 0;  // of contractors' cards (kind "C")
  Cents taxable = 0;     // wages - wages_1099
  // The liabilities: what was withheld and the company's part.
  Cents so_sec_withheld = 0, so_sec_company = 0, medi_withheld = 0, medi_company = 0;
  Cents federal_deposit = 0, federal_liability = 0, state_liability = 0, local_liability = 0;
  // Every category of the kind, in stored order, and the groups' totals.
  std::vector<SummaryCategory> earnings, deductions;
  Cents earnings_total = 0;    // all other pay, with lines of no category
  Cents deductions_total = 0;  // the deduction categories' sums
};

// Reads the categories, the checks of the period and the employee cards, and
// sums them; OK, or the record layer's error (then `out` is not complete).
Status build_summary(Session& s, std::string_view start, std::string_view end, SalarySummary* out);

// Sets the page header, opens `out` and prints the summary: no record is read.
void print_summary(writer::Report& out, const SalarySummary& sm);

// The last day of the date's month as a date text (" 2/28/27" for " 2/01/27");
// eight blanks for a text that is no date.
std::string last_day_of_month(std::string_view date);

// build_summary, then print_summary when the summary could be built.
Status write_summary(Session& s, writer::Report& out, std::string_view start, std::string_view end);

}  // namespace pay
