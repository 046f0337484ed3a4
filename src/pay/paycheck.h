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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "session/session.h"

namespace pay {

// The per-period amount of a yearly one: W / 52, S / 12 / 2, B / 52 x 2,
// anything else / 12, at full precision.
double per_period(double yearly, std::string_view period);

// Base wages of the check from the employee card: the annual salary per period
// or rate x hours, to the cent.
double base_wages(const MstRec& card, double hours);

// THE CALCULATION CLAIM
//
// Every pay line of an employee and date belongs either to the stored check
// of that pair (TRN:KEY1) or to the one station that holds the pair's
// calculation claim (data/claims.h: a lock that dies with its station). So
// pay lines never need a sync of their own: lines of a dead station have no
// check and no claim, and the next claim (or the sweep at start-up) deletes
// them; the check record is the commit point, and PayCheck::store syncs the
// lines once just before adding it.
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
// written under a claim calls PayCheck::sync_lines first.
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

// PayCheck::store's result code when it calculated the check again instead
// of storing it (not a record layer code).
inline constexpr int kCheckRecalculated = 1001;

// Writes a pay line for the check in the TRN buffer; its record number goes
// to *lines when given. Stops the program on a write error: a lost pay line
// would make every total of the check wrong.
void add_check_line(Session& s, std::string_view type, std::string_view name, double amount,
                    std::vector<int32_t>* lines = nullptr);

// Whether a category counts as taxable ("Y"; a missing category does), in
// *taxable; the error of reading it, the file's name first.
Status taxable_category(Session& s, std::string_view name, bool* taxable);
// The same; a category that cannot be read stops the program with the error.
bool category_taxable(Session& s, std::string_view name);

// The taxes of the check in the TRN buffer (MST: its card) as tax lines,
// with the totals; the lines' record numbers go to *lines when given. A tax
// file that cannot be read fails it, the file's prefix first in the text
// ("TAX: RECORD NOT AVAILABLE"); the lines written before are left for the
// caller to abandon with the check.
Status TAXCALC(Session& s, std::vector<int32_t>* lines = nullptr);

// After a line of a history check was written: the totals only, taxes are
// not computed again. An "E" line moves TRN:GROSS, TOTADD and NETAMT; a "D"
// or "T" line TOTDED and NETAMT (GROSS is not lowered for deductions). Adds
// add the amount, deletes subtract it, changes apply the difference.
void line_written_totals(Session& s, int16_t request, std::string_view type, double amount, double old);

// The pay check a form works on: the check in the TRN buffer, its employee's
// card, the claim it holds, the pay lines this station wrote for it, and what
// a store that failed left. Every operation keeps the protocol above; the
// record buffers it reads others into are put back as the comments say.
class PayCheck {
 public:
  // Nothing is claimed or written until claim or calculate. Going out of
  // scope gives nothing up: whoever holds a claim abandons or stores the
  // check (a program that ends leaves its lines to the next start-up).
  explicit PayCheck(Session& s) : s_(s) {}
  PayCheck(const PayCheck&) = delete;
  PayCheck& operator=(const PayCheck&) = delete;

  // The record number of the employee's card; 0: the card in the MST buffer
  // is the check's, as it is.
  int32_t employee() const { return employee_; }
  void set_employee(int32_t card) { employee_ = card; }
  // "Gross Wages": the base wages, before any earning or deduction.
  double base() const { return base_; }
  // Calculated since it was started (or given up).
  bool calculated() const { return !first_; }
  // The date was found paid already.
  bool paid() const { return paid_; }
  void set_paid(bool paid) { paid_ = paid; }
  // Whether it holds the claim on its employee, and on this pair (compared
  // as the keys compare).
  bool claimed() const { return claimed_; }
  std::string_view claim_employee() const { return claim_cd_.view(); }
  bool holds_claim(std::string_view employee, std::string_view date) const;
  // The card's year-to-date gross (cents) the calculation used.
  int64_t ytd() const { return ytd_; }
  // After a store that failed: what it left, one of kNotStored,
  // kStoredCardLater, kLeftToStartUp (nullptr otherwise).
  const char* store_left() const { return store_left_; }
  // The record numbers of the lines this station wrote for the check. Only
  // these are ever deleted when the check is calculated again or abandoned,
  // so a check another station stored for the same pair keeps its lines.
  const std::vector<int32_t>& lines() const { return lines_; }

  // A new check: the one before given up (abandon), nothing calculated.
  void reset();

  // Takes the claim on the employee (every date) for the check of
  // (employee, date). A claim held for another pair is given up first
  // (abandon). When granted and the pair has no stored check, every pay line
  // of the pair is deleted: it belongs to no stored check and to no live
  // station. Fails with kNotAvailable and the text kBeingPaidElsewhere when
  // another station holds a claim on the employee or the pair's stored check
  // is held (go back to the employee); or with another error and its text.
  // The TRN buffer keeps its employee and date.
  Status claim(std::string_view employee, std::string_view date);

  // Gives up the claim: the lines this station wrote for the unstored check
  // go (after a store that could not tell whether it reached the file, only
  // when the check can be read not to be there), the totals and the
  // calculated state are cleared (a calculated check becomes an entered
  // one). Nothing happens without a claim.
  void abandon();

  // Makes every pay line written under the claim durable (one sync of TAD).
  Status sync_lines();

  // Calculates the check in the TRN buffer: replaces the lines of an earlier
  // calculation, then base wages, taxable earnings, pre-tax deductions, taxes
  // (employees only), after-tax deductions, non-taxable earnings. The
  // employee card is read again first, for a current year-to-date gross
  // (mended first when it is short of the employee's stored checks, as at
  // start-up), and that gross is kept. The claim on the check's employee is
  // taken first when not held; claim's failures are returned as they are.
  // kRecordNotFound with kEmployeeDeleted when the card is gone. Any record
  // that cannot be read (a standing adjustment, a tax table, the card) fails
  // the calculation with the record layer's error, the file's name first;
  // the check is then abandoned (its lines deleted, the claim given up,
  // what was typed kept): never a check short of a line.
  Status calculate();

  // Deletes the lines this station wrote for the check.
  void delete_lines();
  // Writes a pay line of the check and remembers it (add_check_line).
  void add_line(std::string_view type, std::string_view name, double amount);
  // Keeps the list of the check's lines in step after the pay line form
  // wrote line `recno` (request 1 add, 3 delete).
  void note_line(int16_t request, int32_t recno);
  // After a line of the check was added (request 1), changed (2, `old` the
  // amount before) or deleted (3): the totals, and the taxes again when the
  // taxable wages changed. A tax table that cannot be read fails it; the
  // caller abandons the check.
  Status line_changed(int16_t request, std::string_view type, double amount, double old, bool taxable);
  // Deletes the check's tax lines (taking them off the totals) and computes
  // the taxes again (TAXCALC), on the wages without the non-taxable
  // earnings.
  Status recompute_taxes();

  // Stores the check: makes its pay lines durable (one sync), holds and
  // reads the employee card again, adds the TRN record (one sync), adds its
  // gross to the card's year-to-date gross and rewrites it with a lazy put
  // (one sync, of its journal entry; the card itself is durable with the
  // next sync of the file), then ends the claim. A station killed or a
  // machine stopped at any point leaves the whole check or none of it:
  // without the TRN record the lines are swept by the next claim or start-up
  // (sweep_orphan_lines); with it, a card left short (also by a power cut
  // before the card's next sync) is mended at start-up (repair_year_to_date)
  // and by the next calculation of the employee.
  //
  // When the card's year-to-date gross is no longer the one the calculation
  // used, nothing is stored: the check is calculated again and
  // kCheckRecalculated returned with kRecalculated (show the new totals, and
  // ask again); a calculation that fails then abandons the check, as
  // calculate does. Fails with kRecordNotFound and kEmployeeDeleted when the
  // card was deleted at another station (nothing stored), kDuplicateKey when
  // the pair was stored meanwhile, or another error.
  //
  // A store that fails is never undone and never leaves a check without its
  // lines. store_left() says what it left: kNotStored (the claim and the
  // lines are kept, for a new try or for the form to abandon);
  // kStoredCardLater (the check record is there, or an add that reported an
  // error reached the file anyway, and the card is mended at start-up: the
  // lines belong to the check on disk, no longer to this station, and the
  // claim is given up); kLeftToStartUp (the check could not be read back:
  // the claim is kept, and abandon deletes the lines only once it reads that
  // the check is not there; otherwise start-up completes the check or sweeps
  // them). The text then starts with that text, followed by the record
  // layer's reason. Either way the check is no longer the form's to store.
  Status store();

 private:
  Status calculate_lines();
  Status store_failed(const char* left, int code, const std::string& reason);
  Status left_on_disk(const char* left, int code, const std::string& reason);

  Session& s_;
  double base_ = 0;
  bool first_ = true;
  bool paid_ = false;
  int32_t employee_ = 0;
  bool claimed_ = false;
  Text<3> claim_cd_;
  Text<8> claim_dt_;
  int64_t ytd_ = 0;
  const char* store_left_ = nullptr;
  std::vector<int32_t> lines_;
};

// Deletes the stored check in the TRN buffer (read by record number): holds
// the check, then takes its gross off the employee's year-to-date gross
// under a hold on the card (hold, read again, subtract, put), and only then
// deletes the check and its lines, all under the calculation claim of its
// employee and date. A check that is gone, held elsewhere, being worked on at
// another station (kNotAvailable, kBeingPaidElsewhere), or whose card cannot
// be updated is not deleted. Without a card, no card is changed. Fails with
// the record layer's error and its text. kKeysBehind: the check was deleted
// (or may have been), as the text says; what is left over (lines of no
// check, a card short of a check still there) is put right at the next
// start.
Status delete_check(Session& s);

}  // namespace pay
