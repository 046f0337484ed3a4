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
                      .headings = {{2, 6, "E M P L O Y E E"},
                                   {2, 30, "PAY"},
                                   {2, 39, "REGULAR"},
                                   {2, 50, "OTHER"},
                                   {2, 59, "DEDUCTIONS"},
                                   {2, 72, "NET"},
                                   {3, 4, "Initial       Name"},
                                   {3, 30, "Date"},
                                   {3, 40, "Pay"},
                                   {3, 50, "Income"},
                                   {3, 72, "Pay"}},
                      .separators = {27, 36, 47, 58, 70},
                      .columns = {{C::Code, 3},
                                  {C::Name, 7, 20},
                                  {C::Date, 28},
                                  {C::Regular, 37},
                                  {C::Other, 48},
                                  {C::Deductions, 59},
                                  {C::Net, 69}},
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
