// The pay check entry form, shared by the salary entry form (CALPAYFRM) and
// the employee history form in its entry mode (CALPAYFRM1). Both take one
// check after another: the employee, the salary date, the hours; the check is
// calculated through the pay check unit, shown, and stored on "Y". Each
// procedure declares its window as a layout and the points where the history
// form differs; the logic is written once, here.
//
// The form holds the calculation claim on its employee and date from the
// moment the date is accepted until the check is stored or abandoned, or the
// form moves to another employee or date (pay/paycheck.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace pay {

// The message field of both forms: 30 columns, the text centred in them.
inline constexpr size_t kCheckMessageWidth = 30;
// Their bottom line: the answer Y and Enter store the check.
inline constexpr std::string_view kCheckKeysLine = " Y+Enter=Store  Esc=Back  F1=Help ";

struct CheckFormText {
  int row, col;
  std::string text;
  bool title = false;  // drawn in the frame's colour
};

struct CheckFormAt {
  int row, col;
};

struct CheckFormLayout {
  int row, col, height, width;
  std::vector<CheckFormText> texts;  // titles, labels, dividers, the F2 note
  CheckFormAt message;               // the message field, 30 columns
  // The employee, salary date, hours, gross wages, other earnings, total
  // deductions, net pay and the Y/N answer.
  CheckFormAt fields[8];
  CheckFormAt progress;  // the progress message (27 columns); row 0: none
  std::string employee_help;
  void (*pay_lines)(Session&);  // F2
  // The differences of the employee history form:
  bool preset_employee = false;    // each check starts with the card in MST
  bool annual_at_once = false;     // an annual salary is calculated on the date
  bool refuse_zero_hours = false;  // hours of 0 beep
  bool totals_only = false;        // F2 leaves the taxes: "Taxes Not Recomputed"
};

void run_check_form(Session& s, const CheckFormLayout& lay);

}  // namespace pay
