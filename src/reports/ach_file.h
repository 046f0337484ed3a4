// The direct deposit file of a pay date, without screens: the effective
// entry date, the entries gathered from the stored checks and the employees'
// accounts, the file written in full or not at all, and what writing it
// changes in the payroll (the files-written log, the prenotes sent). DDFILE
// asks and shows; tests and the benchmark call these directly.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "data/files.h"
#include "platform/env.h"
#include "platform/status.h"
#include "reports/nacha.h"
#include "session/session.h"

namespace pay {

// The bank setup is missing, or a field of it cannot go into a file.
inline constexpr int kBankSetupMissing = 1403;

// The next business day after the day of `now` (local time): never a
// Saturday or a Sunday. As mm/dd/yy.
std::string next_business_day(std::time_t now);
// An effective entry date banks settle on: a real date, not a Saturday or a
// Sunday (kAchRefused with the reason otherwise).
Status check_effective_date(std::string_view date);

// The company's bank setup (record 1 of BANKSET.DAT) into *out, checked:
// missing, a routing number whose check digit is wrong, a blank company
// identification or company name give kBankSetupMissing with the reason.
// A read error is returned with the file's name in front.
Status read_bank_setup(Session& s, BnkRec* out);

// What a file of a pay date holds, and what it leaves out.
struct DepositRun : AchTotals {
  // The employees paid by deposit whose check of the date has a net pay of
  // zero or less: not in the file (their names, or codes without a card).
  std::vector<std::string> not_positive;
  // The employees whose prenotes the file carries (their codes): their
  // checks of the date are paper.
  std::vector<std::string> prenoted;
  // The file ID modifier the file carries: one more than the last of the
  // files written the same day (A for the first), as recorded with them.
  char file_id = 'A';
};

// The file ID modifier of the next file written on `day` (mm/dd/yy), after
// those the files-written log holds for that day; kAchRefused after 36.
Status next_file_id(Session& s, std::string_view day, char* out);

// The file of the checks of `pay_date` (mm/dd/yy) with `effective` as the
// effective entry date, into *file, and what it holds into *run. Every stored
// check of the date whose employee has accounts is looked at: a prenote owed
// (when the bank setup sends prenotes) gives prenote entries of the accounts
// instead of the deposit; a check paid by deposit gives a credit per account
// share of its net pay; a net pay of zero or less is named in
// run->not_positive. The creation date and time are the session's clock.
// Nothing is written to any file here. A read error stops it with the error
// (never a shorter file); no entry at all is kAchRefused.
Status ach_file(Session& s, std::string_view pay_date, std::string_view effective, std::string* file, DepositRun* run);

// The files-written record of `pay_date` into *out; *found false when no
// file of that date was written.
Status find_ach_log(Session& s, std::string_view pay_date, AchRec* out, bool* found);

// Writes `text` as the file `path`, readable and writable by its owner
// only: into a new file beside it, synced, then renamed over the name, so
// the name holds the whole file or what it held before. `env` does all of it.
Status save_ach_file(Env& env, const std::string& path, const std::string& text);

// After the file of `pay_date` was saved: its record in the files-written
// log (added, or the earlier one replaced), and the prenotes it carried
// marked sent (PRENOTE1/2 "N", PNDT the pay date).
Status record_ach_file(Session& s, std::string_view pay_date, std::string_view effective, const DepositRun& run);

}  // namespace pay
