// PAYDTTBL, "Salary by Date": the stored pay checks in salary-date order
// (then employee). The order is that of the mm/dd/yy text, so the dates of
// two years interleave.
#include "frame/procedures.h"
#include "pay/paylists.h"

namespace pay {

void PAYDTTBL(Session& s) {
  using C = PayListColumn;
  run_pay_list(s, PayListLayout{
                      .key = &TrnFile::KEY,
                      .title = "[ P A Y   C H E C K ]",
                      .title_col = 31,
                      .help = "PAYDTTBL",
                      .headings = {{2, 4, "PAY"},
                                   {2, 17, "EMPLOYEE"},
                                   {2, 39, "REGULAR"},
                                   {2, 50, "OTHER"},
                                   {2, 59, "DEDUCTIONS"},
                                   {2, 72, "NET"},
                                   {3, 4, "Date"},
                                   {3, 13, "Code         Name"},
                                   {3, 40, "Pay"},
                                   {3, 50, "Income"},
                                   {3, 72, "Pay"}},
                      .separators = {11, 36, 47, 58, 70},
                      .columns = {{C::Date, 3},
                                  {C::Code, 12},
                                  {C::Name, 16, 21},
                                  {C::Regular, 37},
                                  {C::Other, 48},
                                  {C::Deductions, 59},
                                  {C::Net, 69}},
                      .locator = {.row = 18,
                                  .prompt_col = 26,
                                  .prompt = "Search For Pay Date :",
                                  .text_col = 48,
                                  .length = 8,
                                  .set_key =
                                      [&s](std::string_view typed) {
                                        s.TRN.CD = "";
                                        s.TRN.DT = date_locator_value(typed);
                                      }},
                  });
}

}  // namespace pay
