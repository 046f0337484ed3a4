// The SSA's EFW2 file of a year's W-2s: plain values in, the file's text out.
// The records are RA (submitter), RE (employer), one RW per employee, one RS
// per employee when the employer reports a state, RT (totals of the RW
// records), RV (when RS records were written) and RF (final). Every record is
// 512 characters and a CR LF. Screens and the files these values come from
// are elsewhere: this unit only builds and checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "reports/money.h"

namespace pay {

// What write_efw2 and the checks return when a value cannot go into the
// file; the text is the reason for the operator.
inline constexpr int kEfw2Refused = 1301;

struct Efw2Address {
  std::string location;  // suite, room, attention line
  std::string delivery;  // street or post office box
  std::string city;
  std::string state;  // two-letter postal abbreviation
  std::string zip;    // five digits
  std::string zip4;   // four digits or empty
};

struct Efw2Submitter {
  std::string ein;      // nine digits
  std::string user_id;  // the SSA's eight-character user ID
  std::string name;
  Efw2Address address;
  std::string contact_name;
  std::string phone;      // digits; blanks, hyphens, periods and parentheses are dropped
  std::string phone_ext;  // up to five digits, or empty
  std::string email;
  bool resubmission = false;
  std::string resub_wfid;  // the WFID of the file being resubmitted
};

struct Efw2Employer {
  std::string ein;  // nine digits
  std::string name;
  Efw2Address address;
  std::string tax_year;         // four digits
  char kind_of_employer = 'N';  // F, S, T, Y or N as the SSA codes it
  char employment_code = 'R';   // R: regular (Form 941)
  std::string state_code;       // two-digit state numeric code; empty: no state
  std::string state_account;    // the employer's state ID number
};

struct Efw2Employee {
  std::string ssn;  // nine digits
  std::string first;
  std::string middle;
  std::string last;
  std::string suffix;
  Efw2Address address;
  Cents wages = 0;         // box 1
  Cents fed = 0;           // box 2
  Cents so_sec_wages = 0;  // box 3
  Cents so_sec_tax = 0;    // box 4
  Cents medi_wages = 0;    // box 5
  Cents medi_tax = 0;      // box 6
  Cents state_wages = 0;   // box 16
  Cents state_tax = 0;     // box 17
};

// The checks, each OK or kEfw2Refused with the reason.
// Nine digits that the SSA issues: not area 000, 666 or 900-999, not group
// 00, not serial 0000.
Status check_ssn(std::string_view ssn);
// Nine digits.
Status check_ein(std::string_view ein);
// An address with an "@" and something on both sides of it.
Status check_email(std::string_view email);
// Exactly eight characters, letters and digits.
Status check_user_id(std::string_view user_id);

// The whole file into *file (replaced). On a refusal *file is left as it was
// and the reason names the submitter, the employer or the employee (by name)
// and the field.
Status write_efw2(const Efw2Submitter& sub, const Efw2Employer& er, const std::vector<Efw2Employee>& people,
                  std::string* file);

}  // namespace pay
