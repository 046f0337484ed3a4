// The reconciliation: the figures of the tax forms tied to each other and to
// the pay checks, before a quarter's 941 or a year's W-2s go out.
//
// Two sources meet. The forms' figures come from the very sums the tax
// reports print from (reports/taxsums.h): the 941, the WRS-2, the SUTA and
// FUTA report, the 940 and the W-2/W-3. The checks' figures come from a pass
// of this unit's own, straight over the stored checks (EMPTRN.DAT), their pay
// lines (TRNADJ.DAT) and the employee cards (MSTEMP.DAT) in key order, so a
// fault in the shared sums shows up as a difference instead of hiding in
// both sides. The year and the quarters follow the tax reports: the year of
// the first check stored (report_year), dates compared as dates; the 941,
// the W-2s and the unemployment reports take the checks of employees (cards
// of kind "E"), the WRS-2 and the 940 those of everyone but contractors
// (kind "C"), a check whose card is missing among them.
//
// What is tied, for a quarter (and for every quarter of the year):
//   - the 941's wages (line 2), income tax (line 3), social security and
//     Medicare taxes (lines 6 and 6a, both halves) and net taxes (line 16)
//     against the checks' gross and their "FED", "SO SEC" and "MEDI" lines
//     (the employer's half as much again as the employee's); the months'
//     liabilities against line 16;
//   - the WRS-2 total against the gross of the checks it lists;
//   - the SUTA and FUTA report's remuneration and the parts above the wage
//     bases against the checks' gross and their exempt parts;
// and for the year:
//   - the four quarters' 941 against the W-3, the W-3 against its W-2s;
//   - each quarter of the 940 against the SUTA and FUTA report's quarter;
// and always:
//   - every stored check (of the quarter, or of the year) against its pay
//     lines: the other earnings (TOTADD) are its earning lines, the total
//     deductions (TOTDED) its deduction and tax lines, and the net pay
//     (NETAMT) its gross less the deduction and tax lines, with the
//     deductions of a category that is not taxable (taken before the taxes,
//     so already out of the gross) added back;
//   - pay lines that belong to no stored check (found as the data tool
//     finds them, data/payroll_check.h; a pair that another station is
//     calculating right now is not one): those dated in the quarter, or for
//     the year all of them, whatever their date;
//   - every card's year-to-date gross (MST:GROSS_TODT) against the gross of
//     its stored checks: all of them, since the year-to-date grows with each
//     check stored and goes back to 0 only when the year is closed.
//
// Rounding. Lines 6 and 6a are the quarter's wages times the rate, rounded
// once; the checks' tax lines are each check's wages times half the rate,
// each rounded to the cent. Doubled, every check may thus be a cent away
// from the exact product, so a difference of at most one cent per check in
// the quarter (two for line 16, which holds both taxes) is rounding, not a
// mismatch. Every other figure must agree to the cent.
//
// A record that cannot be read stops the reconciliation with the layer's
// error in `status`: nothing is tied from a partial reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/money.h"
#include "session/session.h"
#include "writer/report.h"

namespace pay {

enum class Agreement { Ok, Rounding, Mismatch };

// One figure beside the figure it must equal.
struct Tie {
  std::string section;         // the group it belongs to: "941, quarter 3", "Pay checks" ...
  std::string what;            // the figure and what it is tied to: "Line 2 / gross"
  std::string employee, date;  // the check's or the card's (blank for a form's figure)
  Cents figure = 0, must_equal = 0;
  Agreement agreement = Agreement::Ok;
  Cents difference() const { return figure - must_equal; }
};

struct Reconciliation {
  Status status;
  int quarter = 0;   // 1..4, or 0 for the whole year
  std::string year;  // two characters; blanks when there is no check
  // The forms' ties, all of them, in the order above; then the checks' and
  // the cards' ties that do not agree, by employee code and date.
  std::vector<Tie> ties;
  int checks = 0;        // stored checks tied to their pay lines
  int cards = 0;         // cards tied to their checks
  uint64_t records = 0;  // records read

  int mismatches() const;
  int roundings() const;
};

// The reconciliation of quarter `quarter` (1..4) or, for 0, of the year.
Reconciliation reconcile(Session& s, int quarter);

// The report: its definition and its printing into an open report; the
// Status says why nothing was printed (a record that could not be read).
extern const writer::ReportDef REPORT_RECON;
Status print_recon(Session& s, writer::Report& rpt, int quarter);

}  // namespace pay
