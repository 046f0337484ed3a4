// What the tax report procedures share beside their sums: the quarter window
// of the three quarterly reports, the employer block of the year-end forms,
// and how a report whose records could not be read ends.
#pragma once

#include <optional>
#include <vector>

#include "writer/report.h"
#include "reports/taxsums.h"
#include "session/session.h"

namespace pay {

class ReportSteps;

// "Enter the quarter for the report": a window of 3 rows by 40 columns at the
// given place. The quarter 1 to 4, or nothing when the operator left (Esc,
// Ctrl-Esc). Sets REQUEST to 0 when a quarter was taken.
std::optional<int> ask_quarter(Session& s, int row, int col);

// The year-end forms' employer block, rows `first` to `first` + 6: the
// heading, the company's name, address, city, state and zip, its
// identification number. Field names CONM, ADD1, CITY, STATE, ZIP, EMPIDNO.
std::vector<writer::Item> employer_block(int first);
// Stores the company record into those fields.
void set_employer(writer::Line& line, const PrmRec& prm);

// The head of a year-end statement (W-2, 1099), 18 rows: `title` at row 1,
// the employer block from row 3, then the person's social security number,
// name and address under their labels. Field names SSNO, NM, MADD1, MCITY,
// MSTATE, MZIP. The texts are the report's own literals (a line keeps views
// of them).
struct StatementTexts {
  std::string_view title, ssno, name, address;
};
writer::LineDef statement_head(const StatementTexts& t);
// Stores the card into the person's fields of that head.
void set_person(writer::Line& line, const MstRec& card);

// The company record as it is now: another station may have changed the
// rates or the address since this one read it. Fails with the record layer's
// error when the record is there but cannot be read (held past the wait,
// damaged); a company never set up has no record, which is no failure.
Status read_company(Session& s);

}  // namespace pay
