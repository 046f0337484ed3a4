// The payroll's own rules over the stored files, for the data tool:
//
//   - every pay line (TAD) of an employee and date belongs to the stored
//     check (TRN) of that pair, or to the station that holds the pair's
//     calculation claim right now (data/claims.h);
//   - a stored check's earning lines ("E") add up to its TRN:TOTADD, its
//     deduction and tax lines (every other type) to its TRN:TOTDED;
//   - an employee's cards (MST) hold as year-to-date gross (MST:GROSS_TODT)
//     the sum of the gross of his stored checks.
//
// Employee codes and dates compare as the keys compare them (upper case).
// A pair or an employee that another station is working on at the moment of
// the check is not judged: its files are between two writes of one check.
#pragma once

#include <string>
#include <vector>

#include "data/record_file.h"
#include "platform/env.h"

namespace pay {

struct PayrollFindings {
  std::vector<std::string> problems;  // one line each, naming the file, employee and date
  std::string error;                  // a file could not be read: why (then problems is incomplete)
  int error_code = 0;                 // ... and the record layer's code
  // The pay lines of no stored check (among the problems too), one entry per
  // employee and date, by employee code and then date text; codes and dates
  // as stored.
  struct LooseLines {
    std::string cd, dt;
    std::vector<int32_t> records;
    int64_t earned = 0, deducted = 0;  // cents of the earning lines, of all others
  };
  std::vector<LooseLines> loose;
  int checks = 0, lines = 0, cards = 0;  // records looked at
};

// Reads EMPTRN.DAT, TRNADJ.DAT and MSTEMP.DAT of `dir` (env nullptr: the
// real OS) and reports every break of the rules above.
PayrollFindings check_payroll(const std::string& dir, Env* env = nullptr);

// For start-up: one line (at most 66 characters) for each open file of
// `files` that has damaged records, or records missing because the file was
// cut short, with the data tool's command that saves the others:
//   "MSTEMP.DAT: 1 damaged record; quit and run paydata salvage MSTEMP"
// and for a file that cannot be checked, its name and error text. One pass
// over each file's records and no key, no rule across files.
std::vector<std::string> damaged_files(const std::vector<DataFile*>& files);

}  // namespace pay
