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
  // The pair whose calculation claim this check holds (claimed true).
  bool claimed = false;
  Text<3> claim_cd;
  Text<8> claim_dt;
};

// THE CALCULATION CLAIM
//
// Every pay line of an employee and date belongs either to the stored check
// of that pair (TRN:KEY1) or to the one station that holds the pair's
// calculation claim (data/claims.h: a lock that dies with its station). So
// pay lines never need a sync of their own: lines of a dead station have no
// check and no claim, and the next claim sweeps them; the check record is the
// commit point, and store_check syncs the lines once just before adding it.
//
// While a claim is held, this station's writes to TAD are not synced one by
// one (DataFile::defer_sync). Whoever writes a check record over lines
// written under a claim calls sync_check_lines first.
//
// The texts a form shows when it cannot go on with a pair; both fit the
// 30 columns of a form's message field.
inline constexpr const char* kBeingPaidElsewhere = "Being Paid At Another Station";
inline constexpr const char* kEmployeeDeleted = "Deleted At Another Station";

// Takes the claim on (employee, date) for the check `c`. A claim `c` held on
// another pair is given up first (release_claim). When granted and the pair
// has no stored check, every pay line of the pair is deleted: it belongs to
// no stored check and to no live station. Returns kOk; kNotAvailable when
// another station holds the pair (show kBeingPaidElsewhere and go back to the
// employee); or another error code, its text in *why. The TRN buffer keeps
// its employee and date.
int claim_check(Session& s, CheckState& c, std::string_view employee, std::string_view date,
                std::string* why = nullptr);
// Whether `c` holds the claim on this pair (compared as the keys compare).
bool holds_claim(const CheckState& c, std::string_view employee, std::string_view date);
// Gives up the claim of `c`: the lines this station wrote for the unstored
// check go, the totals and the calculated state are cleared (a calculated
// check becomes an entered one). Nothing happens without a claim.
void release_claim(Session& s, CheckState& c);
// Makes every pay line written under the claim durable (one sync of TAD).
// Returns 0 or an error code, its text in *why.
int sync_check_lines(Session& s, std::string* why);

// Calculates the check in the TRN buffer: replaces the lines of an earlier
// calculation, then base wages, taxable earnings, pre-tax deductions, taxes
// (employees only), after-tax deductions, non-taxable earnings. The employee
// card is read again first, for a current year-to-date gross (mended first
// when it is short of the employee's stored checks, as at start-up). The claim on
// the check's employee and date is taken first when `c` does not hold it;
// returns what claim_check returned, and calculates only on kOk.
int calculate_check(Session& s, CheckState& c, std::string* why = nullptr);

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

// Stores the check: makes its pay lines durable (one sync), holds and reads
// the employee card again, adds the TRN record (one sync), adds its gross to
// the card's year-to-date gross and rewrites it (one sync, and one before it
// for the record layer's journal of the card's old image), then ends the
// claim. A station killed or a machine stopped at any point leaves the whole
// check or none of it: without the TRN record the lines are swept by the next
// claim; with it, a card left short is mended at start-up
// (repair_year_to_date) and by the next calculation of the employee. When the card cannot be rewritten the check is taken
// out again. Returns 0, kRecordNotFound when the card was deleted at another
// station (nothing stored; show kEmployeeDeleted), kDuplicateKey when the
// pair was stored meanwhile, or another error code; `why` gets its text. The
// claim is kept on failure.
int store_check(Session& s, CheckState& c, std::string* why);

// Start-up: every card whose year-to-date gross is below the sum of its
// employee's stored checks (a stop between adding a check and rewriting the
// card) gets that sum. Employees that another station is paying right now,
// cards held elsewhere and codes on several cards are left alone. Returns the
// number of cards mended.
int repair_year_to_date(Session& s);

void TAXCALC(Session& s);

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

// After a line of a history check was written: the totals only, taxes are
// not computed again. An "E" line moves TRN:GROSS, TOTADD and NETAMT; a "D"
// or "T" line TOTDED and NETAMT (GROSS is not lowered for deductions). Adds
// add the amount, deletes subtract it, changes apply the difference.
void line_written_totals(Session& s, int16_t request, std::string_view type, double amount, double old);

// Deletes the stored check in the TRN buffer (read by record number): holds
// the check, then takes its gross off the employee's year-to-date gross
// under a hold on the card (hold, read again, subtract, put), and only then
// deletes the check and its lines, all under the calculation claim of its
// employee and date. A check that is gone, held elsewhere, being worked on at
// another station (kNotAvailable, kBeingPaidElsewhere), or whose card cannot
// be updated is not deleted. Without a card, no card is changed. Returns 0 or
// the record layer's error code; `why` gets its text.
int delete_check(Session& s, std::string* why);

}  // namespace pay
