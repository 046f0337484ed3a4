// SUTARPT: the state and the federal unemployment tax reports of a quarter,
// both on one page: the employees' remuneration, the part above the wage
// limit, the wages subject to contribution and the contribution, and the
// number of people paid in each month.
#include "frame/procedures.h"
#include "reports/tax_common.h"
#include "reports/taxreports.h"

namespace pay {

namespace {

using namespace writer;

// The two blocks differ in their heading and in the federal block's rows
// being one lower from the dates on. In the CSV each figure is a row, its
// label naming its block; the period is given once, with the state's.
LineDef block(bool federal) {
  const int d = federal ? 1 : 0;
  auto label = [federal](std::string_view state, std::string_view fed) { return federal ? fed : state; };
  LineDef l{.rows = 23 + d, .end = federal ? "\f" : "", .csv = {{CsvRole::Figures}}};
  l.items = {
      {.row = 1, .col = 1, .name = "CONM", .width = 25},
      {.row = 2, .col = 1, .name = "ADD1", .width = 30},
      {.row = 3, .col = 1, .name = "CITY", .width = 15},
      {.row = 3, .col = 17, .name = "STATE", .width = 2},
      {.row = 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
      {.row = 7, .col = 17, .text = "UNEMPLOYMENT TAX REPORT FROM"},
      {.row = 7, .col = 46, .name = "STDT", .width = 8, .fmt = kDate, .csv = label("Period from", "")},
      {.row = 7, .col = 55, .text = "TO"},
      {.row = 7, .col = 58, .name = "ENDDT", .width = 8, .fmt = kDate, .csv = label("Period to", "")},
      {.row = 10 + d, .col = 1, .text = "Total remuneration paid for employment during the period is"},
      {.row = 10 + d,
       .col = 64,
       .name = "TOTAL",
       .width = 10,
       .fmt = kMoney,
       .csv = label("State total remuneration", "Federal total remuneration")},
      {.row = 12 + d, .col = 1, .text = "Total remuneration that exceeds taxable limit of"},
      {.row = 12 + d,
       .col = 50,
       .name = "LIMIT",
       .width = 9,
       .fmt = kMoney.blank_if_zero(),
       .csv = label("State taxable limit", "Federal taxable limit")},
      {.row = 12 + d, .col = 60, .text = "is"},
      {.row = 12 + d,
       .col = 64,
       .name = "EXCEED",
       .width = 10,
       .fmt = kMoney,
       .csv = label("State remuneration above the limit", "Federal remuneration above the limit")},
      {.row = 14 + d, .col = 1, .text = "Wages subject to contribution is -------------------------->"},
      {.row = 14 + d,
       .col = 64,
       .name = "SUBJECT",
       .width = 10,
       .fmt = kMoney,
       .csv = label("State wages subject to contribution", "Federal wages subject to contribution")},
      {.row = 16 + d, .col = 1, .text = "Tax contribution due @"},
      {.row = 16 + d,
       .col = 24,
       .name = "RATE",
       .width = 5,
       .fmt = kAmount,
       .csv = label("State rate (%)", "Federal rate (%)")},
      {.row = 16 + d, .col = 30, .text = "% is --------------------------->"},
      {.row = 16 + d,
       .col = 64,
       .name = "CONTRIBUTION",
       .width = 10,
       .fmt = kMoney,
       .csv = label("State contribution", "Federal contribution")},
      {.row = 18 + d, .col = 1, .text = "Total number of employees ---  First Month"},
      {.row = 18 + d,
       .col = 45,
       .name = "M1",
       .width = 4,
       .fmt = kCount,
       .csv = label("State employees first month", "Federal employees first month")},
      {.row = 20 + d, .col = 32, .text = "Second Month"},
      {.row = 20 + d,
       .col = 45,
       .name = "M2",
       .width = 4,
       .fmt = kCount,
       .csv = label("State employees second month", "Federal employees second month")},
      {.row = 22 + d, .col = 32, .text = "Third Month"},
      {.row = 22 + d,
       .col = 45,
       .name = "M3",
       .width = 4,
       .fmt = kCount,
       .csv = label("State employees third month", "Federal employees third month")},
  };
  if (federal) {
    l.items.push_back({.row = 5, .col = 28, .text = "FEDERAL DEPARTMENT OF LABOR"});
  } else {
    l.items.push_back({.row = 5, .col = 24, .name = "STATE2", .width = 2, .csv = "State"});
    l.items.push_back({.row = 5, .col = 27, .text = "STATE DEPARTMENT OF LABOR"});
  }
  return l;
}

const LineDef STATE = block(false);
const LineDef FEDERAL = block(true);

}  // namespace

const ReportDef REPORT_SUTA{.page_length = 0};

Status print_suta(Session& s, writer::Report& rpt, int q) {
  return print_quarterly(s, q, sums_suta, figures_suta, [&](const FiguresSuta& f) {
    rpt.open();
    auto fill = [&](Line& l) {
      l.set("CONM", s.PRM.CONM).set("ADD1", s.PRM.ADD1).set("CITY", s.PRM.CITY).set("STATE", s.PRM.STATE);
      l.set("ZIP", s.PRM.ZIP).set("STDT", s.MEM.STDT).set("ENDDT", s.MEM.ENDDT);
      l.set("TOTAL", dollars(f.total)).set("M1", f.employees[0]).set("M2", f.employees[1]).set("M3", f.employees[2]);
    };
    Line state(STATE);
    fill(state);
    state.set("STATE2", s.PRM.STATE).set("LIMIT", s.PRM.SUTALIMIT.value()).set("EXCEED", dollars(f.state_exceed));
    state.set("SUBJECT", dollars(f.state_subject)).set("RATE", s.PRM.SUTARATE.value());
    state.set("CONTRIBUTION", dollars(f.state_contribution));
    rpt.print(state);
    Line federal(FEDERAL);
    fill(federal);
    federal.set("LIMIT", s.PRM.FUTALIMIT.value()).set("EXCEED", dollars(f.fed_exceed));
    federal.set("SUBJECT", dollars(f.fed_subject));
    federal.set("RATE", s.PRM.FUTARATE.value()).set("CONTRIBUTION", dollars(f.fed_contribution));
    rpt.print(federal);
  });
}

void SUTARPT(Session& s) { run_quarterly(s, REPORT_SUTA, 5, 21, print_suta); }

}  // namespace pay
