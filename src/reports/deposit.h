// Direct deposit: the checks of bank numbers, the masked account number
// that screens and paper show, and how a net pay is split over an
// employee's accounts. Shared by the accounts window, the stubs and the
// ACH file, so that all three agree on who is paid how.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/files.h"
#include "platform/status.h"
#include "reports/money.h"

namespace pay {

// What the checks below return when a number is refused; the text is the
// reason for the operator, short enough for a form's message line (33).
inline constexpr int kBankNumberRefused = 1401;

// A routing (ABA) number: nine digits whose check digit is right, that is
// 3, 7, 1 times the digits in turn add up to a multiple of 10.
Status check_routing(std::string_view routing);
// An account number: 1 to 17 characters, digits, letters, blanks and
// hyphens (as banks print them), not all blanks.
Status check_account(std::string_view account);

// The account number as everyone but the window that changes it sees it:
// its last four characters after asterisks ("****6789"); blank stays blank.
std::string masked_account(std::string_view account);

// One account's share of a net pay.
struct DepositLeg {
  int account = 1;  // 1 or 2, as on the record
  std::string routing, number;
  char type = 'C';  // 'C' checking, 'S' savings
  Cents amount = 0;
};

// The shares of a net pay: the second account (when it has a number) takes
// its fixed amount, at most the whole net pay; the first takes the rest
// (a share of 0 is left out). None when the first account has no number or
// the net pay is not positive.
std::vector<DepositLeg> deposit_legs(const DdaRec& accounts, Cents net);

// Whether the check of `pay_date` is paid by direct deposit rather than by
// paper: the first account has a number, no prenote is owed, and the
// prenote last sent did not go in that pay date's file. (A net pay that is
// not positive is not deposited either: see deposit_legs.)
bool paid_by_deposit(const DdaRec& accounts, std::string_view pay_date);

}  // namespace pay
