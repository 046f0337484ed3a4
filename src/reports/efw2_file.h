// The W-2 e-file (EFW2) of the report year, gathered from the payroll's
// records: the submitter (SUBMIT.DAT with the company's name, address and
// EIN), the employer (the company), and one wage record for every card of
// kind "E" paid in the year, with the figures of the printed W-2
// (sums_people) and the legal name (read_legal_name). Contractors (kind "C")
// are not in it. No screen here: the W-2 report's window asks for the
// submitter and the file name and shows what was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reports/efw2.h"
#include "reports/money.h"
#include "session/session.h"

namespace pay {

// What the file carries: its employees and the totals of their wage records
// (the RT record's), which are the W-3's figures of the same year.
struct Efw2Totals {
  size_t employees = 0;
  Cents wages = 0, fed = 0, so_sec_wages = 0, so_sec_tax = 0, medi_wages = 0, medi_tax = 0;
};

// The submitter record (record 1 of SUBMIT.DAT) into *out; none stored yet
// gives a blank record with the kind of employer "N" (OK). Another read error
// comes back with the file's name in front.
Status read_submitter(Session& s, SubRec* out);

// The submitter's own entries as the file takes them, each OK or
// kEfw2Refused with the reason to show beside the field: a user ID of eight
// letters or digits, an e-mail with an "@", a resubmission ("Y") with the
// WFID of the file it replaces, a kind of employer F, S, T, Y or N, a state
// code blank or two digits.
Status check_user_id_entry(std::string_view user_id);
Status check_email_entry(std::string_view email);
Status check_resubmission_entry(std::string_view resub, std::string_view wfid);
Status check_kind_of_employer_entry(std::string_view kind);
Status check_state_code_entry(std::string_view code);
// All of them, in the order of the form.
Status check_submitter(const SubRec& sub);

// The whole file of the report year `year` (two digits, as report_year
// gives it) into *file, its employees and totals into *totals. The company
// record is read as it is now. A refusal (kEfw2Refused: a bad SSN or EIN, a
// legal name without a first or last name, a submitter entry) names the
// employee and the reason; a record that cannot be read gives the record
// layer's error. On any failure *file and *totals are left as they were.
Status efw2_file(Session& s, std::string_view year, std::string* file, Efw2Totals* totals);

// Writes `contents` to the file named `*name` (in the data directory's
// terms, as the report's Disk route takes names): the name is checked as
// that route checks it (FILEVALID: never a file of a payroll, nor the
// report file) and made the name as used. The bytes go into a temporary
// file beside the target, which takes the target's place only when written
// in full, so a failure leaves no part of a file under the name (a file
// replaced keeps what it held). A refused name is kNameRefused; a write
// that fails kSystemError with its reason ("The disk is full").
Status save_efw2_file(Session& s, std::string* name, std::string_view contents);

}  // namespace pay
