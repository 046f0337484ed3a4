// PAYDTTBL, "Salary by Date": the stored pay checks in salary-date order
// (then employee). The order is that of the mm/dd/yy text, so the dates of
// two years interleave.
#include "frame/procedures.h"
#include "pay/paylists.h"

namespace pay {

// Only the layout is set here; run_pay_list builds the table over the TRN buffer and returns when
// its run ends, so the reference to s held by the locator's lambda stays valid throughout.
void PAYDTTBL(Session& s) {
  using C = PayListColumn;
  // Headings, separators and columns are placed separately, so moving one means moving the others.
  // The separators are drawn on rows 2 and 3 only, with a join on row 4, so a value may run
  // beneath one: Net takes columns 69 to 78, under the line at 70, and ends where the selection
  // bar does.
  run_pay_list(s, PayListLayout{
                      .key = &TrnFile::KEY,
                      .title = "[ P A Y   C H E C K ]",
                      .title_col = 31,
                      .help = "PAYDTTBL",
                      .headings = {{.row = 2, .col = 4, .text = "PAY"},
                                   {.row = 2, .col = 17, .text = "EMPLOYEE"},
                                   {.row = 2, .col = 39, .text = "REGULAR"},
                                   {.row = 2, .col = 50, .text = "OTHER"},
                                   {.row = 2, .col = 59, .text = "DEDUCTIONS"},
                                   {.row = 2, .col = 72, .text = "NET"},
                                   {.row = 3, .col = 4, .text = "Date"},
                                   {.row = 3, .col = 13, .text = "Code         Name"},
                                   {.row = 3, .col = 40, .text = "Pay"},
                                   {.row = 3, .col = 50, .text = "Income"},
                                   {.row = 3, .col = 72, .text = "Pay"}},
                      .separators = {11, 36, 47, 58, 70},
                      .columns = {{.what = C::Date, .col = 3},
                                  {.what = C::Code, .col = 12},
                                  {.what = C::Name, .col = 16, .width = 21},
                                  {.what = C::Regular, .col = 37},
                                  {.what = C::Other, .col = 48},
                                  {.what = C::Deductions, .col = 59},
                                  {.what = C::Net, .col = 69}},
                      .locator = {.row = 18,
                                  .prompt_col = 26,
                                  .prompt = "Search For Pay Date :",
                                  .text_col = 48,
                                  .length = 8,
                                  .set_key =
                                      [&s](std::string_view typed) {
                                        // The employee code is the second part of this key;
                                        // without this line the code of the check last read into
                                        // TRN would take part in the search.
                                        s.TRN.CD = "";
                                        // "1/05/24" becomes " 1/05/24", the full 8 characters,
                                        // while "12" is searched as typed.
                                        s.TRN.DT = date_locator_value(typed);
                                      }},
                  });
}

}  // namespace pay
