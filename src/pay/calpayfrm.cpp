// CALPAYFRM: the salary entry form. One pay check after another: the
// employee, the salary date and the hours; the check is calculated on leaving
// the hours, shown, and stored when the operator answers Y. The form itself
// is the pay check entry form (pay/check_form.h); this is its layout.
#include "frame/procedures.h"
#include "pay/check_form.h"

namespace pay {

void CALPAYFRM(Session& s) {
  if (refused_in_closed_year(s, "Pay Checks Are Made")) return;
  run_check_form(s, CheckFormLayout{
                        .row = 3,
                        .col = 20,
                        .height = 17,
                        .width = 39,
                        .texts = {{.row = 2, .col = 5, .text = "S A L A R Y  E N T R Y  F O R M", .title = true},
                                  {.row = 3, .col = 5, .text = "["},
                                  {.row = 3, .col = 36, .text = "]"},
                                  {.row = 4, .col = 6, .text = "Employee Initial  :"},
                                  {.row = 5, .col = 6, .text = "Salary Date       :"},
                                  {.row = 6, .col = 6, .text = "Hours Worked      :"},
                                  {.row = 7, .col = 6, .text = "Gross Wages       :"},
                                  {.row = 8, .col = 6, .text = "Other Earnings    :"},
                                  {.row = 9, .col = 6, .text = "Total Deductions  :"},
                                  {.row = 10, .col = 6, .text = "Net Pay           :"},
                                  {.row = 13, .col = 4, .text = "Is it Correct ? Y/N :"},
                                  {.row = 14, .col = 1, .text = frame_separator(Frame::Single, 39)},
                                  {.row = 15, .col = 10, .text = "Press F2 for details of"},
                                  {.row = 16, .col = 10, .text = "Additions  & Deductions"}},
                        .message = {.row = 3, .col = 6},
                        .fields = {{.row = 4, .col = 26},
                                   {.row = 5, .col = 26},
                                   {.row = 6, .col = 26},
                                   {.row = 7, .col = 26},
                                   {.row = 8, .col = 26},
                                   {.row = 9, .col = 26},
                                   {.row = 10, .col = 25},
                                   {.row = 13, .col = 26}},
                        .progress = {.row = 12, .col = 7},
                        .employee_help = "TRCD",
                        .pay_lines = TRNADJTBL,
                    });
}

}  // namespace pay
