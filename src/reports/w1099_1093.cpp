// W1099_1093: one statement (1099) for every contractor card (kind "C"),
// each on a sheet of its own (a form feed ends it), and their summary (1093)
// on the next sheet. A 1099 reports what the contractor was paid (the gross
// pay) and what was withheld (taxsums.h).
#include "frame/procedures.h"
#include "output/report_steps.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

LineDef summary() {
  LineDef l{.rows = 19, .items = {{.row = 1, .col = 28, .text = "1093 - Wage And Tax Statement"}}};
  for (const Item& i : employer_block(3)) l.items.push_back(i);
  l.items.insert(l.items.end(), {
      {.row = 11, .col = 1, .text = "Federal Income Tax withheld :"},
      {.row = 11, .col = 32, .name = "FED", .width = 13, .fmt = kMoney},
      {.row = 13, .col = 1, .text = "Social secutity tax paid        :"},
      {.row = 13, .col = 35, .name = "SOSEC", .width = 13, .fmt = kMoney},
      {.row = 15, .col = 1, .text = "Wages, tips, other compensation :"},
      {.row = 15, .col = 35, .name = "WAGES", .width = 13, .fmt = kMoney},
      {.row = 17, .col = 1, .text = "State Income Tax :"},
      {.row = 17, .col = 22, .name = "STATETAX", .width = 13, .fmt = kMoney},
  });
  return l;
}

const LineDef HEAD = statement_head({.title = "1099 -  Wage And Tax Statement",
                                      .ssno = "Contractor's Social Security No :",
                                      .name = "Contractor's Name :",
                                      .address = "Contractor's Address and ZIP Code :"});
const LineDef AMOUNTS{.rows = 10, .end = "\f", .items = {
    {.row = 2, .col = 1, .text = "Federal Income Tax withheld :"},
    {.row = 2, .col = 32, .name = "FED", .width = 11, .fmt = kMoney},
    {.row = 4, .col = 1, .text = "Wages, tips, other compensation :"},
    {.row = 4, .col = 35, .name = "WAGES", .width = 11, .fmt = kMoney},
    {.row = 6, .col = 1, .text = "Social secutity tax paid        :"},
    {.row = 6, .col = 35, .name = "SOSEC", .width = 11, .fmt = kMoney},
    {.row = 8, .col = 1, .text = "State Income Tax :"},
    {.row = 8, .col = 21, .name = "STATETAX", .width = 11, .fmt = kMoney},
}};
const LineDef W1093 = summary();
const LineDef CR{.rows = 0, .end = "\r"};

}  // namespace

const ReportDef REPORT_1099{.page_length = 66, .header = &CR, .footer = &CR};

Status print_1099(Session& s, writer::Report& rpt) {
  read_company(s);
  const SumsPeople sums = sums_people(s, "C", report_year(s));
  if (!sums.status.ok()) return sums.status;

  rpt.open();
  Line head(HEAD), amounts(AMOUNTS);
  set_employer(head, s.PRM);
  for (const PersonSums& p : sums.people) {
    set_person(head, p.card);
    rpt.print(head);
    amounts.set("FED", dollars(p.fed)).set("WAGES", dollars(p.wages)).set("SOSEC", dollars(p.so_sec));
    amounts.set("STATETAX", dollars(p.state));
    rpt.print(amounts);
  }
  Line summary(W1093);
  set_employer(summary, s.PRM);
  summary.set("FED", dollars(sums.fed)).set("SOSEC", dollars(sums.so_sec)).set("WAGES", dollars(sums.wages));
  summary.set("STATETAX", dollars(sums.state));
  rpt.print(summary);
  return {};
}

void W1099_1093(Session& s) {
  ReportSteps run(s, REPORT_1099);
  run.finish(print_1099(s, run.report()));
}

}  // namespace pay
