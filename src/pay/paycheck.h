// The pay check calculation, shared by the salary entry form and the pay
// history form. The check being worked on is the TRN buffer, its employee the
// MST buffer; the pay lines it writes go to TAD.
//
// TRN:GROSS ends as base wages + all earnings - pre-tax deductions; TOTADD is
// all earnings; TOTDED all deductions and taxes; NETAMT = base wages + TOTADD
// - TOTDED. The taxes are computed on the taxable wages: GROSS without the
// non-taxable earnings. A standing adjustment whose category is missing is
// treated as taxable: an earning is taxed, a deduction is taken after the
// taxes, so it is applied exactly once.
#pragma once

#include <string>

#include "session/session.h"
#include "frame/shapes/form.h"

namespace pay {

// The per-period amount of a yearly one: W / 52, S / 12 / 2, B / 52 x 2,
// anything else / 12, at full precision.
double per_period(double yearly, std::string_view period);

// Base wages of the check from the employee card: the annual salary per period
// or rate x hours, to the cent.
double base_wages(const MstRec& card, double hours);

struct CheckState {
  double base = 0;        // "Gross Wages": before any earning or deduction
  bool first = true;      // not calculated yet
  bool paid = false;      // the date was found paid already
  int32_t employee = 0;   // record number of the employee card
};

// Calculates the check in the TRN buffer: replaces the lines of an earlier
// calculation, then base wages, taxable earnings, pre-tax deductions, taxes
// (employees only), after-tax deductions, non-taxable earnings. The employee
// card is read again first, for a current year-to-date gross.
void calculate_check(Session& s, CheckState& c);

// Deletes the lines this station wrote for the check it works on.
void delete_check_lines(Session& s);

// Writes a pay line for the check in the TRN buffer and remembers it as one of
// the check's lines. Stops the program on a write error.
void add_check_line(Session& s, std::string_view type, std::string_view name, double amount);

// Whether a category counts as taxable ("Y"; a missing category does).
bool category_taxable(Session& s, std::string_view name);

// After a line of the check was added (request 1), changed (2, `old` the
// amount before) or deleted (3): the totals, and the taxes again when the
// taxable wages changed.
void line_written(Session& s, int16_t request, std::string_view type, double amount, double old, bool taxable);

// Deletes the check's tax lines (taking them off the totals) and runs TAXCALC.
void recompute_taxes(Session& s);

// Stores the check: adds the TRN record, then adds its gross to the
// employee's year-to-date gross under a hold (hold, read again, add, put), so
// the year-to-date gross is always the sum of the stored checks. When the
// card cannot be updated the check is taken out again. Returns 0 or the
// record layer's error code; `why` gets its text.
int store_check(Session& s, CheckState& c, std::string* why);

void TAXCALC(Session& s);

// After a line of a history check was written: the totals only, taxes are
// not computed again. An "E" line moves TRN:GROSS, TOTADD and NETAMT; a "D"
// or "T" line TOTDED and NETAMT (GROSS is not lowered for deductions). Adds
// add the amount, deletes subtract it, changes apply the difference.
// The rule of the employee field of the check forms: the card by MST:KEY =
// TRN:CD, else the employee table in select mode (REQUEST kept). False when
// the lookup was left without a choice; TRN:CD gets the code either way.
bool find_employee(Session& s, CheckState& c);

// Whether a check is stored for the employee and date in the TRN buffer; the
// buffer keeps what was typed.
bool check_stored(Session& s);

// The "Adjusted For" rule of the pay line forms: the category by ADJ:KEY,
// else chosen from ADJTBL; the line's type then comes from its category.
Verdict pay_line_category(Form& f, Session& s);

// Keeps the list of this station's lines of the check in step after the pay
// line form wrote line `recno` (request 1 add, 3 delete).
void pay_line_written(Session& s, int16_t request, int32_t recno);

void line_written_totals(Session& s, int16_t request, std::string_view type, double amount, double old);

// Deletes the stored check in the TRN buffer (read by record number): holds
// the check, then takes its gross off the employee's year-to-date gross
// under a hold on the card (hold, read again, subtract, put), and only then
// deletes the check and its lines. A check that is gone, held elsewhere, or
// whose card cannot be updated is not deleted. Without a card, no card is
// changed. Returns 0 or the record layer's error code; `why` gets its text.
int delete_check(Session& s, std::string* why);

}  // namespace pay
