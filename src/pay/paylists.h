// What the two pay check lists share ("Salary by Date" and "Salary by
// Employee"): the window, the headings with their separators, the row
// values, and how they differ from the paged table: no add form (an empty
// file or Ins gives two beeps; an empty file also says so, until the next
// key), Enter shows the check's pay lines, Del deletes the check through
// the employee history form.
#pragma once

#include <string>
#include <vector>

#include "frame/shapes/table.h"
#include "session/session.h"

namespace pay {

// What an empty pay check file says as its list closes.
inline constexpr const char* kNoPayChecks = "No Pay Checks Yet";

struct PayListText {
  int row, col;
  std::string text;
};

struct PayListColumn {
  enum What { Date, Code, Name, Regular, Other, Deductions, Net } what;
  int col;
  int width = 0;  // the name only
};

struct PayListLayout {
  const Key TrnFile::*key;
  std::string title;
  int title_col;
  std::string help;
  std::vector<PayListText> headings;  // rows 2 and 3
  std::vector<int> separators;        // columns of the vertical lines in the headings
  std::vector<PayListColumn> columns;
  Locator locator;
};

void run_pay_list(Session& s, PayListLayout layout);

// The search value of the date locator: dates are stored with a blank for
// the leading zero of months 1 to 9, so "1" and "1/" must find January.
std::string date_locator_value(std::string_view typed);

}  // namespace pay
