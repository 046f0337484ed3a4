// The NACHA (ACH) file of a direct deposit: plain values in, the file's text
// out. One file holds one batch of PPD entries: the file header (1), the
// batch header (5), an entry detail record (6) per credit or prenote and,
// when the company asks for it, the balancing debit of its own account, the
// batch control (8), the file control (9), and records of nines up to a
// multiple of ten records. Every record is 94 characters and a CR LF.
// Screens and the files these values come from are elsewhere: this unit only
// builds and checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"
#include "reports/money.h"

namespace pay {

// What write_nacha returns when a value cannot go into the file; the text
// is the reason for the operator.
inline constexpr int kAchRefused = 1402;

// The company's side of the file: who sends it to which bank.
struct AchCompany {
  std::string destination;       // the bank's routing number, nine digits
  std::string destination_name;  // the bank's name
  std::string origin;            // immediate origin: ten characters, or nine digits (a blank is put before them)
  std::string company_name;      // as the bank shows it
  std::string company_id;        // company identification, as the bank assigns it
  std::string odfi;              // the originating bank's routing number, nine digits
  std::string created;           // creation date YYMMDD
  std::string created_time;      // creation time HHMM
  char file_id = 'A';            // file ID modifier, A-Z or 0-9
  std::string effective;         // effective entry date YYMMDD
  std::string descriptive_date;  // shown to the receivers (the pay date); may be empty
  // The balancing debit of the company's account for the total of the
  // credits; none when `balance` is false or nothing is credited.
  bool balance = false;
  std::string balance_routing;  // nine digits
  std::string balance_account;
  char balance_type = 'C';  // 'C' checking, 'S' savings
};

// One entry: a credit of `amount` to an employee's account, or a prenote
// (amount zero) of the account.
struct AchEntry {
  std::string routing;  // nine digits
  std::string account;  // 1 to 17 characters
  char type = 'C';      // 'C' checking, 'S' savings
  Cents amount = 0;
  bool prenote = false;
  std::string id;    // individual identification number: the employee's code
  std::string name;  // individual name, code page 437 text as the records hold it
};

// What a file holds, as its control records count it.
struct AchTotals {
  int entries = 0;   // entry detail records, the balancing debit included
  int credits = 0;   // of them, credits with an amount
  int prenotes = 0;  // of them, prenotes
  Cents credit_total = 0;
  Cents debit_total = 0;
  int64_t hash = 0;  // the entry hash: the receiving banks' 8-digit numbers added, last ten digits
  int records = 0;   // records of the file, the nines included
  int blocks = 0;    // blocks of ten records
};

// The file into *file (replaced) and its totals into *totals. On a refusal
// both are left as they were, and the reason names the field and, for an
// entry, the employee (by name).
Status write_nacha(const AchCompany& company, const std::vector<AchEntry>& entries, std::string* file,
                   AchTotals* totals);

}  // namespace pay
