// PAYSLIP: one pay slip per stored check of the pay date in MEM.STDT.
#include "frame/procedures.h"
#include "output/report_steps.h"
#include "reports/stubs.h"

namespace pay {

namespace {

using namespace writer;

constexpr std::string_view kRule = "-------------------------------------------";  // 43

// The head of a slip: the company, the employee, the regular pay.
const LineDef kSlipHead{.rows = 10, .items = {
    {.row = 1, .col = 8, .name = "CONM", .width = 25},
    {.row = 2, .col = 8, .name = "ADD1", .width = 30},
    {.row = 3, .col = 8, .name = "CITY", .width = 15},
    {.row = 3, .col = 24, .name = "STATE", .width = 2},
    {.row = 3, .col = 27, .name = "ZIP", .width = 10, .fmt = kZip},
    {.row = 7, .col = 8, .text = "Pay Stub of  :"},
    {.row = 7, .col = 23, .name = "NM", .width = 30},
    {.row = 8, .col = 8, .text = "Pay Date     :"},
    {.row = 8, .col = 23, .name = "DT", .width = 8, .fmt = kDate},
    {.row = 9, .col = 8, .text = "Hours Worked :"},
    {.row = 9, .col = 23, .name = "HRS", .width = 5, .fmt = kAmount},
    {.row = 10, .col = 8, .text = "Regular Pay  :"},
    {.row = 10, .col = 23, .name = "REG", .width = 10, .fmt = kMoney}}};

const LineDef kAdditionsHead{.rows = 4, .items = {
    {.row = 1, .col = 8, .text = kRule},
    {.row = 2, .col = 13, .text = "Additions           Amount"},
    {.row = 3, .col = 8, .text = kRule}}};

const LineDef kDeductionsHead{.rows = 4, .items = {
    {.row = 1, .col = 8, .text = kRule},
    {.row = 2, .col = 13, .text = "Deductions          Amount"},
    {.row = 3, .col = 8, .text = kRule}}};

// One pay line.
const LineDef kSlipLine{.rows = 1, .items = {
    {.col = 13, .name = "NM", .width = 8},
    {.col = 30, .name = "AMT", .width = 10, .fmt = kMoney}}};

const LineDef kAdditionsTotal{.rows = 3, .items = {
    {.row = 1, .col = 8, .text = kRule},
    {.row = 2, .col = 10, .text = "Total Additions  ="},
    {.row = 2, .col = 30, .name = "SUM", .width = 10, .fmt = kMoney}}};

const LineDef kDeductionsTotal{.rows = 3, .items = {
    {.row = 1, .col = 8, .text = kRule},
    {.row = 2, .col = 10, .text = "Total Deduction  ="},
    {.row = 2, .col = 30, .name = "SUM", .width = 10, .fmt = kMoney}}};

const LineDef kNetPay{.rows = 1, .end = "\f", .items = {
    {.col = 10, .text = "Net Pay          ="},
    {.col = 30, .name = "NET", .width = 10, .fmt = kMoney}}};

const LineDef kEmptyLine{.rows = 1};
const LineDef kLoneCr{.rows = 0, .end = "\r"};

const ReportDef kSlipReport{.page_length = 59, .header = &kEmptyLine};

void print_lines(Report& out, const std::vector<PayLine>& lines, double* sum) {
  for (const PayLine& l : lines) {
    Line line(kSlipLine);
    line.set("NM", l.name).set("AMT", l.amount);
    out.print(line);
    *sum += l.amount;
  }
}

}  // namespace

const ReportDef& slip_report() { return kSlipReport; }

Status write_slips(Session& s, Report& out, std::string_view date) {
  out.open();
  std::vector<CheckSums> checks;
  Status st = for_each_check(s, Period::day(date), [&](const CheckSums& c) { checks.push_back(c); });
  if (!st.ok()) return st;
  for (const CheckSums& c : checks) {
    s.MST.clear();
    s.MST.CD = c.trn.CD;
    s.MST.get(s.MST.KEY);
    const bool have_card = s.MST.error() == 0;
    if (!have_card) s.MST.clear();
    const RegularPay reg = regular_pay(c, have_card ? &s.MST.rec() : nullptr);

    Line head(kSlipHead);
    head.set("CONM", s.PRM.CONM).set("ADD1", s.PRM.ADD1).set("CITY", s.PRM.CITY).set("STATE", s.PRM.STATE);
    head.set("ZIP", s.PRM.ZIP).set("NM", s.MST.NM).set("DT", c.trn.DT).set("HRS", c.trn.HRSWRKD.value());
    head.set("REG", reg.amount);
    out.print(head);

    double added = 0, deducted = 0;
    out.print(Line(kAdditionsHead));
    print_lines(out, c.earnings, &added);
    out.print(Line(kAdditionsTotal).set("SUM", added));

    out.print(Line(kDeductionsHead));
    print_lines(out, c.deductions, &deducted);
    print_lines(out, c.taxes, &deducted);
    out.print(Line(kDeductionsTotal).set("SUM", deducted));

    out.print(Line(kNetPay).set("NET", c.trn.NETAMT.value()));
  }
  out.print(Line(kLoneCr));
  return st;
}

void PAYSLIP(Session& s) {
  ReportSteps run(s, slip_report());
  run.finish(write_slips(s, run.report(), s.MEM.STDT.view()));
}

}  // namespace pay
