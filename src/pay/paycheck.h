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

#include "platform/status.h"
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
  // The pair this check is for while it holds its employee's calculation
  // claim (claimed true).
  bool claimed = false;
  Text<3> claim_cd;
  Text<8> claim_dt;
  // The card's year-to-date gross (cents) the calculation used.
  int64_t ytd = 0;
  // After a store that failed: what it left, one of kNotStored,
  // kStoredCardLater, kLeftToStartUp (nullptr otherwise).
  const char* store_left = nullptr;
};

// THE CALCULATION CLAIM
//
// Every pay line of an employee and date belongs either to the stored check
// of that pair (TRN:KEY1) or to the one station that holds the pair's
// calculation claim (data/claims.h: a lock that dies with its station). So
// pay lines never need a sync of their own: lines of a dead station have no
// check and no claim, and the next claim (or the sweep at start-up) deletes
// them; the check record is the commit point, and store_check syncs the lines
// once just before adding it.
//
// A check is calculated under the claim on its employee as a whole (every
// date): its taxes depend on the employee's year-to-date gross, which a check
// of any date stored or deleted elsewhere would move. So while one station
// calculates an employee's check, no other station calculates, stores or
// deletes a check of that employee; employees are paid at several stations
// at once, each employee at one.
//
// While a claim is held, this station's writes to TAD are not synced one by
// one (DataFile::defer_sync). Whoever writes a check record over lines
// written under a claim calls sync_check_lines first.
//
// The texts a form shows when it cannot go on with a pair, or after a store
// that failed; all fit the 30 columns of a form's message field.
inline constexpr const char* kBeingPaidElsewhere = "Being Paid At Another Station";
inline constexpr const char* kEmployeeDeleted = "Deleted At Another Station";
// Nothing of the check is stored; its lines are still the form's.
inline constexpr const char* kNotStored = "Pay Check Not Stored";
// The check is stored with its lines; the card's year-to-date gross is
// raised at the next start-up (or the next calculation of the employee).
inline constexpr const char* kStoredCardLater = "Stored - Card Updated At Start";
// Whether the check reached the file could not be read back: the next
// start-up completes it (card raised) or removes its lines.
inline constexpr const char* kLeftToStartUp = "Next Start Completes Or Clears";
// The year-to-date gross moved between the calculation and the store.
inline constexpr const char* kRecalculated = "Check Recalculated: Y To Store";

// store_check's result when it calculated the check again instead of storing
// it (not a record layer code).
inline constexpr int kCheckRecalculated = 1001;

// Takes the claim on the employee (every date) for the check `c` of
// (employee, date). A claim `c` holds for another pair is given up first
// (release_claim). When granted and the pair has no stored check, every pay
// line of the pair is deleted: it belongs to no stored check and to no live
// station. Returns kOk; kNotAvailable when another station holds a claim on
// the employee, or the pair's stored check is held (show kBeingPaidElsewhere
// and go back to the employee); or another error code, its text in *why. The
// TRN buffer keeps its employee and date.
int claim_check(Session& s, CheckState& c, std::string_view employee, std::string_view date,
                std::string* why = nullptr);
// Whether `c` is the check of this pair under its claim (compared as the
// keys compare).
bool holds_claim(const CheckState& c, std::string_view employee, std::string_view date);
// Gives up the claim of `c`: the lines this station wrote for the unstored
// check go (after a store that could not tell whether it reached the file,
// only when the check can be read not to be there), the totals and the
// calculated state are cleared (a calculated check becomes an entered one).
// Nothing happens without a claim.
void release_claim(Session& s, CheckState& c);
// Makes every pay line written under the claim durable (one sync of TAD).
// Returns 0 or an error code, its text in *why.
int sync_check_lines(Session& s, std::string* why);

// Calculates the check in the TRN buffer: replaces the lines of an earlier
// calculation, then base wages, taxable earnings, pre-tax deductions, taxes
// (employees only), after-tax deductions, non-taxable earnings. The employee
// card is read again first, for a current year-to-date gross (mended first
// when it is short of the employee's stored checks, as at start-up), and
// that gross is kept in `c`. The claim on the check's employee is taken
// first when `c` does not hold it; returns what claim_check returned, and
// calculates only on kOk. kRecordNotFound when the card is gone (show
// kEmployeeDeleted); any other read error is returned with its text, never
// taken for a missing record.
int calculate_check(Session& s, CheckState& c, std::string* why = nullptr);

// Deletes the lines this station wrote for the check it works on.
void delete_check_lines(Session& s);

// Writes a pay line for the check in the TRN buffer and remembers it as one of
// the check's lines. Stops the program on a write error.
void add_check_line(Session& s, std::string_view type, std::string_view name, double amount);

// Whether a category counts as taxable ("Y"; a missing category does). A
// category that cannot be read stops the program with the error.
bool category_taxable(Session& s, std::string_view name);

// After a line of the check was added (request 1), changed (2, `old` the
// amount before) or deleted (3): the totals, and the taxes again when the
// taxable wages changed.
void line_written(Session& s, int16_t request, std::string_view type, double amount, double old, bool taxable);

// Deletes the check's tax lines (taking them off the totals) and runs TAXCALC.
void recompute_taxes(Session& s);

// Stores the check: makes its pay lines durable (one sync), holds and reads
// the employee card again, adds the TRN record (one sync), adds its gross to
// the card's year-to-date gross and rewrites it with a lazy put (one sync, of
// its journal entry; the card itself is durable with the next sync of the
// file), then ends the claim. A station killed or a machine stopped at any
// point leaves the whole check or none of it: without the TRN record the
// lines are swept by the next claim or start-up (sweep_orphan_lines); with
// it, a card left short (also by a power cut before the card's next sync) is
// mended at start-up (repair_year_to_date) and by the next calculation of the
// employee.
//
// When the card's year-to-date gross is no longer the one the calculation
// used, nothing is stored: the check is calculated again and
// kCheckRecalculated returned (show kRecalculated and the new totals, and ask
// again). Returns 0, kRecordNotFound when the card was deleted at another
// station (nothing stored; show kEmployeeDeleted), kDuplicateKey when the
// pair was stored meanwhile, or another error code; `why` gets its text.
//
// A store that fails is never undone and never leaves a check without its
// lines. c.store_left says what it left: kNotStored (the claim and the lines
// are kept, for a new try or for the form to abandon); kStoredCardLater (the
// check record is there, or an add that reported an error reached the file
// anyway, and the card is mended at start-up: the lines belong to the check
// on disk, no longer to this station (check_lines is emptied), and the claim
// is given up); kLeftToStartUp (the check could not be read back: the claim
// is kept, and release_claim deletes the lines only once it reads that the
// check is not there; otherwise start-up completes the check or sweeps
// them). `why` starts with that text, followed by the record layer's reason.
// Either way the check is no longer the form's to store.
int store_check(Session& s, CheckState& c, std::string* why);

// Start-up: every card whose year-to-date gross is below the sum of its
// employee's stored checks (a stop between adding a check and rewriting the
// card) gets that sum. Employees that another station is paying right now,
// cards held elsewhere and codes on several cards are left alone. The number
// of cards mended goes to *mended; returns the first read or write error,
// with the record layer's text (the other cards are still mended).
Status repair_year_to_date(Session& s, int* mended = nullptr);

// Start-up, right after repair_year_to_date: deletes every pay line whose
// employee and date have no stored check (TRN:KEY1), unless a station is
// calculating a check of that employee (its claim is tested without
// waiting; the lines of a live calculation stay). Each pair is swept under
// its own claim, as claim_check sweeps. A read or delete error is never taken
// for the end: the pairs after an error in the stored checks are still
// swept, an error reading the pay lines ends the sweep. Returns the first
// error, its text with the file's name first (and how many more followed).
Status sweep_orphan_lines(Session& s);

// The taxes of the check in the TRN buffer (MST: its card) as tax lines,
// with the totals. A tax file that cannot be read fails it, the file's
// prefix first in the text ("TAX: RECORD NOT AVAILABLE"); the lines written
// before are left for the caller to abandon with the check.
Status TAXCALC(Session& s);

// The rule of the employee field of the check forms: the card by MST:KEY =
// TRN:CD, else (no such card) the employee table in select mode (REQUEST
// kept). False when the lookup was left without a choice, or when the card
// could not be read (the program-stop window shows the error); TRN:CD gets
// the code either way.
bool find_employee(Session& s, CheckState& c);

// Whether a check is stored for the employee and date in the TRN buffer: 0
// when it is, kRecordNotFound when it is not, kNotAvailable when it is held
// at another station (*why kBeingPaidElsewhere), any other error code with
// its text in *why. The buffer keeps what was typed.
int check_stored(Session& s, std::string* why);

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
// the record layer's error code; `why` gets its text. kKeysBehind: the check
// was deleted (or may have been), as the text says; what is left over (lines
// of no check, a card short of a check still there) is put right at the next
// start.
int delete_check(Session& s, std::string* why);

}  // namespace pay
