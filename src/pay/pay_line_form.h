// The form of one pay line of the check being entered, shared by TRNADJFRM
// (salary entry form) and TRNADJFRM2 (employee history form): the category
// ("Adjusted For", which gives the line its type) and the amount (not 0).
// After a line is written the check's totals follow it: with the taxes
// computed again where the taxable wages changed, or (totals_only) without.
#pragma once

#include <string>
#include <vector>

#include "frame/shapes/form.h"
#include "frame/shapes/range_table.h"
#include "session/session.h"

namespace pay {

// What the viewer of a stored check's lines says of a check without any.
inline constexpr const char* kNoPayLines = "This Pay Check Has No Lines";

struct PayLineFormText {
  int row, col;
  std::string text;
};

struct PayLineFormLayout {
  FormLayout form;
  std::vector<PayLineFormText> texts;  // the title; the employee code follows it
  int code_row, code_col;
  bool totals_only = false;
};

void run_pay_line_form(Session& s, const PayLineFormLayout& lay);

// The range of the pay-line lists: the lines of the check in the TRN buffer
// (its employee and date, in any case), by kind.
RangeOf lines_of_check(Session& s);

}  // namespace pay
