// Pay stubs with checks (STUBRPT) and pay slips (PAYSLIP): what a stub shows
// for a stored check, and the writing of either document for a pay date into
// a report. The procedures add their windows and the report steps.
//
// A stub adds up to its check. Its earnings are the regular pay and every
// earning line, its taxes and deductions every tax and deduction line: when a
// check has more lines of a kind than the stub has rows, the group's last row
// shows "OTHER" with the sum of the rest. The regular pay is the check's own
// (NETAMT - TOTADD + TOTDED, the wages it was calculated on), so a stub
// printed after the card changed still adds up; the hours are the check's,
// the rate the card's (or the amount over the hours when the card's rate no
// longer gives the amount). Year to date counts the employee's stored checks
// from the first of January of the pay date's year up to and including the
// pay date: the pay lines by name, and the gross.
//
// Both documents are read and summed in full first (the Stub and Slip values
// below hold every figure they print) and then printed without reading a
// record, so a record that cannot be read prints nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/paysums.h"
#include "writer/report.h"

namespace pay {

struct RegularPay {
  double hours = 0;  // 0 for a salaried employee
  double rate = 0;   // dollars an hour; 0 for a salaried employee
  Cents amount = 0;
};

// The regular pay of a check; `card` is null when the employee card is missing.
RegularPay regular_pay(const CheckSums& c, const MstRec* card);

// One account a check is deposited in, as paper shows it: the account
// number masked ("****6789"), never in full.
struct DepositAdvice {
  std::string account;  // masked_account of the number
  char type = 'C';      // 'C' checking, 'S' savings
  Cents amount = 0;
};

// The deposits of a stored check: the employee's accounts (EMPBANK.DAT)
// with their shares of the net pay; none when the check is paid by paper
// (no accounts, a prenote owed, a net pay that is not positive). An error
// when the accounts cannot be read.
Status deposits_of(Session& s, const CheckSums& c, std::vector<DepositAdvice>* out);
// "CHECKING" or "SAVINGS", as the stubs and slips name an account's type.
const char* account_type_name(char type);

struct StubRow {
  std::string name;
  Cents current = 0;
  Cents ytd = 0;
};

struct Stub {
  std::string ssno;  // MST:SSNO
  std::string name;  // MST:NM, centred in 30
  std::string date;  // the pay date
  RegularPay regular;
  std::vector<StubRow> additions;   // up to 3
  std::vector<StubRow> deductions;  // up to 4
  StubRow so_sec, medi, state, fed;
  bool other_tax = false;
  StubRow other;     // "OTHER" when the check has several other taxes
  double hours = 0;  // TRN:HRSWRKD
  Cents earnings = 0, taxes = 0, deducted = 0, net = 0;
  Cents gross_ytd = 0;
  std::string payee;  // MST:NM
  std::string words;  // CKWORDS of the net amount
  // A check paid by direct deposit: its accounts. The check prints as an
  // advice that no bank would honour: the words read DIRECT DEPOSIT -
  // NON-NEGOTIABLE, the amount box VOID, the payee line NON-NEGOTIABLE, and
  // the stub lists the accounts with their amounts.
  std::vector<DepositAdvice> deposits;
};

// The stub of a check. `ytd` holds the employee's sums of the year up to the
// pay date; `state` is the state tax's name.
Stub make_stub(const CheckSums& c, const MstRec* card, const PaySums& ytd, std::string_view state);

// The employee card of a stored check's code: nothing when there is no card
// (the stub is printed without it); an error when the card cannot be read.
Status read_card(Session& s, std::string_view code, std::optional<MstRec>* card);

// The stubs of every stored check of the pay date, in employee-code order,
// with their deposits.
Status build_stubs(Session& s, std::string_view date, std::vector<Stub>* out);

// A pay slip: the company, the employee, the regular pay, the earnings and,
// as its deductions, the deduction lines and then the tax lines.
struct Slip {
  std::string company, address, city, state, zip;  // PRM, as stored
  std::string name;                                // MST:NM, blank without a card
  std::string date;                                // TRN:DT
  double hours = 0;                                // TRN:HRSWRKD
  Cents regular = 0;
  std::vector<PayLine> additions, deductions;
  Cents added = 0, deducted = 0;  // the two groups' sums
  Cents net = 0;                  // TRN:NETAMT
  // Paid by direct deposit: the accounts, listed below the net pay under
  // DIRECT DEPOSIT - NON-NEGOTIABLE.
  std::vector<DepositAdvice> deposits;
};

// The slips of every stored check of the pay date, in employee-code order,
// with their deposits.
Status build_slips(Session& s, std::string_view date, std::vector<Slip>* out);

// The report of the stubs: page length 42 (one dot-matrix check), a lone
// carriage return as page header.
const writer::ReportDef& stub_report();
// The report of the slips: page length 59, one empty line as page header.
const writer::ReportDef& slip_report();

struct StubOptions {
  bool dot_matrix = false;  // printer type "D": three empty lines before each check, no form feed
  int samples = 0;          // alignment samples ahead of the checks
};

// Whether any check is stored for the pay date. STUBRPT prints nothing for a
// date without checks: it says "No Pay Checks On This Date" instead.
Status has_checks_on(Session& s, std::string_view date, bool* any);

// Opens `out` and prints the alignment samples, the stubs with their checks
// and the closing carriage return; no record is read.
void print_stubs(writer::Report& out, const std::vector<Stub>& stubs, const StubOptions& o);

// Opens `out` and prints the slips and the closing carriage return; no
// record is read.
void print_slips(writer::Report& out, const std::vector<Slip>& slips);

// build_stubs, then print_stubs. Nothing is printed when the stubs could not
// be built.
Status write_stubs(Session& s, writer::Report& out, std::string_view date, const StubOptions& o);

// build_slips, then print_slips. Nothing is printed when the slips could not
// be built.
Status write_slips(Session& s, writer::Report& out, std::string_view date);

}  // namespace pay
