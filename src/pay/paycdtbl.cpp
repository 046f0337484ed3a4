// PAYCDTBL, "Salary by Employee": the stored pay checks in employee order
// (then salary date).
#include "frame/procedures.h"
#include "pay/paylists.h"

namespace pay {

void PAYCDTBL(Session& s) {
  using C = PayListColumn;
  run_pay_list(s, PayListLayout{
                      .key = &TrnFile::KEY1,
                      .title = "[ EMPLOYEE SALARY REVIEW ]",
                      .title_col = 28,
                      .help = "PAYCDTBL",
                      .headings = {{.row = 2, .col = 6, .text = "E M P L O Y E E"},
                                   {.row = 2, .col = 30, .text = "PAY"},
                                   {.row = 2, .col = 39, .text = "REGULAR"},
                                   {.row = 2, .col = 50, .text = "OTHER"},
                                   {.row = 2, .col = 59, .text = "DEDUCTIONS"},
                                   {.row = 2, .col = 72, .text = "NET"},
                                   {.row = 3, .col = 4, .text = "Initial       Name"},
                                   {.row = 3, .col = 30, .text = "Date"},
                                   {.row = 3, .col = 40, .text = "Pay"},
                                   {.row = 3, .col = 50, .text = "Income"},
                                   {.row = 3, .col = 72, .text = "Pay"}},
                      .separators = {27, 36, 47, 58, 70},
                      .columns = {{.what = C::Code, .col = 3},
                                  {.what = C::Name, .col = 7, .width = 20},
                                  {.what = C::Date, .col = 28},
                                  {.what = C::Regular, .col = 37},
                                  {.what = C::Other, .col = 48},
                                  {.what = C::Deductions, .col = 59},
                                  {.what = C::Net, .col = 69}},
                      .locator = {.row = 18,
                                  .prompt_col = 22,
                                  .prompt = "Search For Employee Initial :",
                                  .text_col = 52,
                                  .length = 3,
                                  .set_key =
                                      [&s](std::string_view typed) {
                                        s.TRN.DT = "";
                                        s.TRN.CD = typed;
                                      }},
                  });
}

}  // namespace pay
