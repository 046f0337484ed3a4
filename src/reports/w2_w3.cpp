// W2_W3: one wage and tax statement (W-2) for every employee card of kind
// "E", each on a sheet of its own (a form feed ends it), and the employer's
// summary (W-3) of them all on the next sheet.
#include "frame/procedures.h"
#include "output/report_steps.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

LineDef summary() {
  LineDef l{.rows = 22, .items = {{.row = 1, .col = 28, .text = "(W3) Wage And Tax Statement"}}};
  for (const Item& i : employer_block(3)) l.items.push_back(i);
  l.items.insert(l.items.end(), {
      {.row = 11, .col = 1, .text = "Federal Income Tax withheld     :"},
      {.row = 11, .col = 35, .name = "FED", .width = 13, .fmt = kMoney},
      {.row = 13, .col = 1, .text = "Social secutity tax paid        :"},
      {.row = 13, .col = 35, .name = "SOSEC", .width = 13, .fmt = kMoney},
      {.row = 15, .col = 1, .text = "Medicare tax paid               :"},
      {.row = 15, .col = 35, .name = "MEDI", .width = 13, .fmt = kMoney},
      {.row = 17, .col = 1, .text = "Wages, tips, other compensation :"},
      {.row = 17, .col = 35, .name = "WAGES", .width = 13, .fmt = kMoney},
      {.row = 19, .col = 1, .text = "State Income Tax                :"},
      {.row = 19, .col = 35, .name = "STATETAX", .width = 13, .fmt = kMoney},
  });
  return l;
}

const LineDef HEAD = statement_head({.title = "(W2) Wage And Tax Statement",
                                      .ssno = "Employee's Social Security No :",
                                      .name = "Employee's Name :",
                                      .address = "Employee's Address and ZIP Code :"});
const LineDef AMOUNTS{.rows = 12, .end = "\f", .items = {
    {.row = 2, .col = 1, .text = "Federal Income Tax withheld     :"},
    {.row = 2, .col = 35, .name = "FED", .width = 11, .fmt = kMoney},
    {.row = 4, .col = 1, .text = "Wages, tips, other compensation :"},
    {.row = 4, .col = 35, .name = "WAGES", .width = 11, .fmt = kMoney},
    {.row = 6, .col = 1, .text = "Social secutity tax paid        :"},
    {.row = 6, .col = 35, .name = "SOSEC", .width = 11, .fmt = kMoney},
    {.row = 8, .col = 1, .text = "Medicare tax paid               :"},
    {.row = 8, .col = 35, .name = "MEDI", .width = 11, .fmt = kMoney},
    {.row = 10, .col = 1, .text = "State Income Tax                :"},
    {.row = 10, .col = 35, .name = "STATETAX", .width = 11, .fmt = kMoney},
}};
const LineDef W3 = summary();
const LineDef CR{.rows = 0, .end = "\r"};

}  // namespace

const ReportDef REPORT_W2{.page_length = 60, .header = &CR, .footer = &CR};

Status print_w2(Session& s, writer::Report& rpt) {
  read_company(s);
  const SumsPeople sums = sums_people(s, "E", report_year(s));
  if (!sums.status.ok()) return sums.status;

  rpt.open();
  Line head(HEAD), amounts(AMOUNTS);
  set_employer(head, s.PRM);
  for (const PersonSums& p : sums.people) {
    set_person(head, p.card);
    rpt.print(head);
    amounts.set("FED", dollars(p.fed)).set("WAGES", dollars(p.wages)).set("SOSEC", dollars(p.so_sec));
    amounts.set("MEDI", dollars(p.medi)).set("STATETAX", dollars(p.state));
    rpt.print(amounts);
  }
  Line w3(W3);
  set_employer(w3, s.PRM);
  w3.set("FED", dollars(sums.fed)).set("SOSEC", dollars(sums.so_sec)).set("MEDI", dollars(sums.medi));
  w3.set("WAGES", dollars(sums.wages)).set("STATETAX", dollars(sums.state));
  rpt.print(w3);
  return {};
}

void W2_W3(Session& s) {
  ReportSteps run(s, REPORT_W2);
  run.finish(print_w2(s, run.report()));
}

}  // namespace pay
