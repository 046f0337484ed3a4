// SUTARPT: the state and the federal unemployment tax reports of a quarter,
// both on one page: the employees' remuneration, the part above the wage
// limit, the wages subject to contribution and the contribution, and the
// number of people paid in each month.
#include "frame/procedures.h"
#include "output/report_steps.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

// The two blocks differ in their heading and in the federal block's rows
// being one lower from the dates on.
LineDef block(bool federal) {
  const int d = federal ? 1 : 0;
  LineDef l{.rows = 23 + d, .end = federal ? "\f" : ""};
  l.items = {
      {.row = 1, .col = 1, .name = "CONM", .width = 25},
      {.row = 2, .col = 1, .name = "ADD1", .width = 30},
      {.row = 3, .col = 1, .name = "CITY", .width = 15},
      {.row = 3, .col = 17, .name = "STATE", .width = 2},
      {.row = 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
      {.row = 7, .col = 17, .text = "UNEMPLOYMENT TAX REPORT FROM"},
      {.row = 7, .col = 46, .name = "STDT", .width = 8, .fmt = kDate},
      {.row = 7, .col = 55, .text = "TO"},
      {.row = 7, .col = 58, .name = "ENDDT", .width = 8, .fmt = kDate},
      {.row = 10 + d, .col = 1, .text = "Total remuneration paid for employment during the period is"},
      {.row = 10 + d, .col = 64, .name = "TOTAL", .width = 10, .fmt = kMoney},
      {.row = 12 + d, .col = 1, .text = "Total remuneration that exceeds taxable limit of"},
      {.row = 12 + d, .col = 50, .name = "LIMIT", .width = 9, .fmt = kMoney.blank_if_zero()},
      {.row = 12 + d, .col = 60, .text = "is"},
      {.row = 12 + d, .col = 64, .name = "EXCEED", .width = 10, .fmt = kMoney},
      {.row = 14 + d, .col = 1, .text = "Wages subject to contribution is -------------------------->"},
      {.row = 14 + d, .col = 64, .name = "SUBJECT", .width = 10, .fmt = kMoney},
      {.row = 16 + d, .col = 1, .text = "Tax contribution due @"},
      {.row = 16 + d, .col = 24, .name = "RATE", .width = 5, .fmt = kAmount},
      {.row = 16 + d, .col = 30, .text = "% is --------------------------->"},
      {.row = 16 + d, .col = 64, .name = "CONTRIBUTION", .width = 10, .fmt = kMoney},
      {.row = 18 + d, .col = 1, .text = "Total number of employees ---  First Month"},
      {.row = 18 + d, .col = 45, .name = "M1", .width = 4, .fmt = kCount},
      {.row = 20 + d, .col = 32, .text = "Second Month"},
      {.row = 20 + d, .col = 45, .name = "M2", .width = 4, .fmt = kCount},
      {.row = 22 + d, .col = 32, .text = "Third Month"},
      {.row = 22 + d, .col = 45, .name = "M3", .width = 4, .fmt = kCount},
  };
  if (federal) {
    l.items.push_back({.row = 5, .col = 28, .text = "FEDERAL DEPARTMENT OF LABOR"});
  } else {
    l.items.push_back({.row = 5, .col = 24, .name = "STATE2", .width = 2});
    l.items.push_back({.row = 5, .col = 27, .text = "STATE DEPARTMENT OF LABOR"});
  }
  return l;
}

const LineDef STATE = block(false);
const LineDef FEDERAL = block(true);

}  // namespace

const ReportDef REPORT_SUTA{.page_length = 0};

Status print_suta(Session& s, writer::Report& rpt, int q) {
  read_company(s);
  const Quarter quarter = quarter_of(q, report_year(s));
  s.MEM.STDT = quarter.start;
  s.MEM.ENDDT = quarter.end;
  const SumsSuta sums = sums_suta(s, quarter);
  if (!sums.status.ok()) return sums.status;
  const FiguresSuta f = figures_suta(sums, s.PRM);

  rpt.open();
  auto fill = [&](Line& l) {
    l.set("CONM", s.PRM.CONM).set("ADD1", s.PRM.ADD1).set("CITY", s.PRM.CITY).set("STATE", s.PRM.STATE);
    l.set("ZIP", s.PRM.ZIP).set("STDT", s.MEM.STDT).set("ENDDT", s.MEM.ENDDT);
    l.set("TOTAL", f.total).set("M1", f.employees[0]).set("M2", f.employees[1]).set("M3", f.employees[2]);
  };
  Line state(STATE);
  fill(state);
  state.set("STATE2", s.PRM.STATE).set("LIMIT", s.PRM.SUTALIMIT.value()).set("EXCEED", f.state_exceed);
  state.set("SUBJECT", f.state_subject).set("RATE", s.PRM.SUTARATE.value());
  state.set("CONTRIBUTION", f.state_contribution);
  rpt.print(state);
  Line federal(FEDERAL);
  fill(federal);
  federal.set("LIMIT", s.PRM.FUTALIMIT.value()).set("EXCEED", f.fed_exceed).set("SUBJECT", f.fed_subject);
  federal.set("RATE", s.PRM.FUTARATE.value()).set("CONTRIBUTION", f.fed_contribution);
  rpt.print(federal);
  return {};
}

void SUTARPT(Session& s) {
  auto q = ask_quarter(s, 5, 21);
  if (!q) return;
  ReportSteps run(s, REPORT_SUTA);
  run.finish(print_suta(s, run.report(), *q));
}

}  // namespace pay
