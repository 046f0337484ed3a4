// The sums and figures of the tax reports: the quarterly 941, WRS-2 and
// unemployment reports, the annual 940, W-2/W-3 and 1099/1093, and the tax
// liability statement.
//
// Which year a report is about: the year of the first pay check in stored
// order (EMPTRN.DAT may still hold last year's checks when the new year's
// first ones are stored). Every date is compared as a calendar date (two-digit
// years 00-49 are 20xx, see data/dates.h), and only checks of the report's
// year count, so no check of another year leaks into a quarter or a year-end
// form. A date range (the tax liability statement) may run across a year end.
//
// Each sum reads every record it needs once: the checks of the period with
// their pay lines in one pass (reports/paysums.h), one card read per
// employee, and for the year-end forms the cards in code order. Only lines of
// stored checks count. Money is kept in cents; products of rates are rounded
// to the cent with the one rounding rule of data/field.h.
//
// A record that cannot be read (held by another station past the wait, a
// damaged file) ends the sum with the layer's error code and text, the
// file's name in front, in `status`: the report is then not printed, rather
// than printed short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dates.h"
#include "reports/money.h"
#include "reports/paysums.h"
#include "session/session.h"

namespace pay {

// The two-digit year of the reports into `year`: the last two characters of
// the pay date of the first check in stored order; two blanks when there is
// no check. Fails with the record layer's error when the first check cannot
// be read (held by another station past the wait, damaged).
Status report_year(Session& s, std::string* year);

// A calendar quarter of the report year.
struct Quarter {
  int q = 1;         // 1..4
  std::string year;  // two characters, blanks for none
  int m1 = 1, m2 = 2, m3 = 3;
  std::string start;  // " 7/01/26"
  std::string end;    // " 9/30/26"
};
Quarter quarter_of(int q, std::string_view year);

// --- 941 -----------------------------------------------------------------

struct Sums941 {
  Status status;
  int employees = 0;  // cards of kind "E" with a check dated in the quarter
  struct Month {
    Cents gross = 0, fed = 0, fica_exempt = 0, medi_exempt = 0;
  } month[3];
};
Sums941 sums_941(Session& s, const Quarter& q);

struct Figures941 {
  int employees = 0;
  Cents line2 = 0, line3 = 0, line5 = 0;
  Cents w1 = 0, t1 = 0;              // line 6: the wages, and the tax at rate_ss
  Cents w2 = 0, t2 = 0;              // line 6a: the wages, and the tax at rate_med
  double rate_ss = 0, rate_med = 0;  // both halves of each rate, as a fraction
  Cents line8 = 0, line10 = 0, line13 = 0, line14 = 0, line16 = 0;
  Cents month[3] = {0, 0, 0};
  Cents total = 0;
};
// The lines of the return from the sums and the company's rates. The third
// month takes up the cents by which rounding each month's taxes apart makes
// the months differ from the quarter's taxes, so the months add up to the
// total for the quarter and that total equals line 16, as the return asks.
Figures941 figures_941(const Sums941& sums, const PrmRec& prm);

// --- WRS-2 ---------------------------------------------------------------

struct Wrs2Line {
  std::string cd;
  bool card = false;  // the employee card exists
  std::string ssno, nm;
  Cents gross = 0;
};
struct SumsWrs2 {
  Status status;
  std::vector<Wrs2Line> lines;  // in employee code order, non-zero sums only
  Cents total = 0;
};
// Every employee not of kind "C" with checks in the quarter (a check whose
// card is missing counts as an employee of blank kind).
SumsWrs2 sums_wrs2(Session& s, const Quarter& q);

// --- Unemployment reports ------------------------------------------------

struct SumsSuta {
  Status status;
  int employees[3] = {0, 0, 0};  // per month, every kind (contractors too)
  Cents gross = 0;               // checks of cards of kind "E"
  Cents suta_exempt = 0;         // their parts above the SUTA limit
  Cents futa_exempt = 0;         // their parts above the FUTA limit
};
SumsSuta sums_suta(Session& s, const Quarter& q);

struct FiguresSuta {
  int employees[3] = {0, 0, 0};
  Cents total = 0;
  Cents state_exceed = 0, state_subject = 0, state_contribution = 0;
  Cents fed_exceed = 0, fed_subject = 0, fed_contribution = 0;
};
FiguresSuta figures_suta(const SumsSuta& sums, const PrmRec& prm);

// --- 940 -----------------------------------------------------------------

struct Sums940 {
  Status status;
  struct Q {
    Cents gross = 0, futa_exempt = 0, suta_exempt = 0;
  } quarter[4];
};
// Checks of the year whose card is not of kind "C".
Sums940 sums_940(Session& s, std::string_view year);

struct Figures940 {
  Cents liability[4] = {0, 0, 0, 0};
  Cents payments = 0;     // P
  Cents futa_exempt = 0;  // X
  Cents suta_exempt = 0;
  Cents futa_paid = 0;  // D
  Cents suta_contributions = 0;
  Cents taxable = 0;  // T
  Cents futa_tax = 0;
  Cents overpayment = 0, balance_due = 0;
};
Figures940 figures_940(const Sums940& sums, const PrmRec& prm);

// --- W-2 and 1099 --------------------------------------------------------

struct PersonSums {
  MstRec card{};
  Cents wages = 0, fed = 0, so_sec = 0, medi = 0, state = 0;
  // The wages less the checks' exempt parts (TRN:FICAEXEMPT, TRN:MEDIEXEMPT):
  // the W-2's social security wages (box 3) and Medicare wages (box 5).
  Cents so_sec_wages = 0, medi_wages = 0;
};
struct SumsPeople {
  Status status;
  std::vector<PersonSums> people;  // in code order
  Cents wages = 0, fed = 0, so_sec = 0, medi = 0, state = 0;
  Cents so_sec_wages = 0, medi_wages = 0;
};
// Every card of the kind ("E" for the W-2s, "C" for the 1099s) in code order,
// with the sums of its checks of the year: wages are the gross pay (for a
// contractor too: what was paid, before anything was withheld); the taxes are
// the lines named "FED", "SO SEC", "MEDI" (as the tax computation writes
// them) and the state's tax name. A contractor's social security adds the
// tax lines named "FICA", as they are typed in by hand; the 1099 has no
// Medicare line, so a contractor's is 0.
SumsPeople sums_people(Session& s, std::string_view kind, std::string_view year);

// --- Tax liability -------------------------------------------------------

struct Liability {
  Status status;
  Cents federal = 0, state = 0, city = 0;
};
// The tax lines of stored checks dated from `start` (blank: from the first)
// to `end`, compared as dates.
Liability tax_liability(Session& s, std::string_view start, std::string_view end);

// Records read from the check, pay-line and card files since the last reset.
uint64_t records_read(Session& s);
void reset_records_read(Session& s);

}  // namespace pay
