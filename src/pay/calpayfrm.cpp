// CALPAYFRM: the salary entry form. One pay check after another: the
// employee, the salary date and the hours; the check is calculated on leaving
// the hours, shown, and stored when the operator answers Y. The form itself
// is the pay check entry form (pay/check_form.h); this is its layout.
#include "frame/procedures.h"
#include "pay/check_form.h"

namespace pay {

void CALPAYFRM(Session& s) {
  run_check_form(
      s, CheckFormLayout{
             .row = 3,
             .col = 20,
             .height = 17,
             .width = 39,
             .texts = {{2, 5, "S A L A R Y  E N T R Y  F O R M", true},
                       {3, 5, "["},
                       {3, 36, "]"},
                       {4, 6, "Employee Initial  :"},
                       {5, 6, "Salary Date       :"},
                       {6, 6, "Hours Worked      :"},
                       {7, 6, "Gross Wages       :"},
                       {8, 6, "Other Earnings    :"},
                       {9, 6, "Total Deductions  :"},
                       {10, 6, "Net Pay           :"},
                       {13, 4, "Is it Correct ? Y/N :"},
                       {14, 1, "\xC3" + std::string(37, '\xC4') + "\xB4"},
                       {15, 10, "Press F2 for details of"},
                       {16, 10, "Additions  & Deductions"}},
             .message = {3, 6},
             .fields = {{4, 26}, {5, 26}, {6, 26}, {7, 26}, {8, 26}, {9, 26}, {10, 25}, {13, 26}},
             .progress = {12, 7},
             .employee_help = "TRCD",
             .pay_lines = TRNADJTBL,
         });
}

}  // namespace pay
