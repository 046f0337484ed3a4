// PAYSLIP: one pay slip per stored check of the pay date in MEM.STDT; a
// check paid by direct deposit lists its accounts (masked) below the net pay.
#include "frame/procedures.h"
#include "output/report_steps.h"
#include "reports/stubs.h"

namespace pay {

namespace {

using namespace writer;

constexpr std::string_view kRule = "-------------------------------------------";  // 43

// The head of a slip: the company, the employee, the regular pay.
const LineDef kSlipHead{.rows = 10,
                        .items = {{.row = 1, .col = 8, .name = "CONM", .width = 25},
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

const LineDef kAdditionsHead{.rows = 4,
                             .items = {{.row = 1, .col = 8, .text = kRule},
                                       {.row = 2, .col = 13, .text = "Additions           Amount"},
                                       {.row = 3, .col = 8, .text = kRule}}};

const LineDef kDeductionsHead{.rows = 4,
                              .items = {{.row = 1, .col = 8, .text = kRule},
                                        {.row = 2, .col = 13, .text = "Deductions          Amount"},
                                        {.row = 3, .col = 8, .text = kRule}}};

// One pay line.
const LineDef kSlipLine{
    .rows = 1,
    .items = {{.col = 13, .name = "NM", .width = 8}, {.col = 30, .name = "AMT", .width = 10, .fmt = kMoney}}};

const LineDef kAdditionsTotal{.rows = 3,
                              .items = {{.row = 1, .col = 8, .text = kRule},
                                        {.row = 2, .col = 10, .text = "Total Additions  ="},
                                        {.row = 2, .col = 30, .name = "SUM", .width = 10, .fmt = kMoney}}};

const LineDef kDeductionsTotal{.rows = 3,
                               .items = {{.row = 1, .col = 8, .text = kRule},
                                         {.row = 2, .col = 10, .text = "Total Deduction  ="},
                                         {.row = 2, .col = 30, .name = "SUM", .width = 10, .fmt = kMoney}}};

const LineDef kNetPay{
    .rows = 1,
    .end = "\f",
    .items = {{.col = 10, .text = "Net Pay          ="}, {.col = 30, .name = "NET", .width = 10, .fmt = kMoney}}};

// A slip paid by direct deposit: the net pay, then the accounts.
const LineDef kNetPayDeposited{
    .rows = 1,
    .items = {{.col = 10, .text = "Net Pay          ="}, {.col = 30, .name = "NET", .width = 10, .fmt = kMoney}}};
const LineDef kDepositHead{.rows = 3, .items = {{.row = 2, .col = 10, .text = "DIRECT DEPOSIT - NON-NEGOTIABLE"}}};
const LineDef kDepositLine{.rows = 1,
                           .items = {{.col = 13, .name = "ACCT", .width = 8},
                                     {.col = 22, .name = "TYPE", .width = 8},
                                     {.col = 30, .name = "AMT", .width = 10, .fmt = kMoney}}};
const LineDef kFormFeed{.rows = 0, .end = "\f"};

const LineDef kEmptyLine{.rows = 1};
const LineDef kLoneCr{.rows = 0, .end = "\r"};

const ReportDef kSlipReport{.page_length = 59, .header = &kEmptyLine};

void print_lines(Report& out, const std::vector<PayLine>& lines) {
  for (const PayLine& l : lines) {
    Line line(kSlipLine);
    line.set("NM", l.name).set("AMT", dollars(l.amount));
    out.print(line);
  }
}

Cents sum(const std::vector<PayLine>& lines) {
  Cents t = 0;
  for (const PayLine& l : lines) t += l.amount;
  return t;
}

void print_slip(Report& out, const Slip& slip) {
  Line head(kSlipHead);
  head.set("CONM", slip.company).set("ADD1", slip.address).set("CITY", slip.city).set("STATE", slip.state);
  head.set("ZIP", slip.zip).set("NM", slip.name).set("DT", slip.date).set("HRS", slip.hours);
  head.set("REG", dollars(slip.regular));
  out.print(head);

  out.print(Line(kAdditionsHead));
  print_lines(out, slip.additions);
  out.print(Line(kAdditionsTotal).set("SUM", dollars(slip.added)));

  out.print(Line(kDeductionsHead));
  print_lines(out, slip.deductions);
  out.print(Line(kDeductionsTotal).set("SUM", dollars(slip.deducted)));

  if (slip.deposits.empty()) {
    out.print(Line(kNetPay).set("NET", dollars(slip.net)));
    return;
  }
  out.print(Line(kNetPayDeposited).set("NET", dollars(slip.net)));
  out.print(Line(kDepositHead));
  for (const DepositAdvice& d : slip.deposits) {
    Line line(kDepositLine);
    line.set("ACCT", d.account).set("TYPE", account_type_name(d.type)).set("AMT", dollars(d.amount));
    out.print(line);
  }
  out.print(Line(kFormFeed));
}

}  // namespace

const ReportDef& slip_report() { return kSlipReport; }

Status build_slips(Session& s, std::string_view date, std::vector<Slip>* out) {
  out->clear();
  std::vector<CheckSums> checks;
  Status st = for_each_check(s, Period::day(date), [&](const CheckSums& c) { checks.push_back(c); });
  if (!st.ok()) return st;
  std::optional<MstRec> card;
  for (CheckSums& c : checks) {
    if (st = read_card(s, c.trn.CD.view(), &card); !st.ok()) return st;
    Slip slip;
    slip.company = s.PRM.CONM.str();
    slip.address = s.PRM.ADD1.str();
    slip.city = s.PRM.CITY.str();
    slip.state = s.PRM.STATE.str();
    slip.zip = s.PRM.ZIP.str();
    if (card) slip.name = card->NM.str();
    slip.date = c.trn.DT.str();
    slip.hours = c.trn.HRSWRKD.value();
    slip.regular = regular_pay(c, card ? &*card : nullptr).amount;
    slip.additions = std::move(c.earnings);
    slip.deductions = std::move(c.deductions);
    slip.deductions.insert(slip.deductions.end(), c.taxes.begin(), c.taxes.end());
    slip.added = sum(slip.additions);
    slip.deducted = sum(slip.deductions);
    slip.net = cents_of(c.trn.NETAMT);
    if (st = deposits_of(s, c, &slip.deposits); !st.ok()) return st;
    out->push_back(std::move(slip));
  }
  return Status();
}

void print_slips(Report& out, const std::vector<Slip>& slips) {
  out.open();
  for (const Slip& slip : slips) print_slip(out, slip);
  out.print(Line(kLoneCr));
}

Status write_slips(Session& s, Report& out, std::string_view date) {
  std::vector<Slip> slips;
  Status st = build_slips(s, date, &slips);
  if (!st.ok()) return st;
  print_slips(out, slips);
  return Status();
}

void PAYSLIP(Session& s) {
  ReportSteps run(s, slip_report());
  run.finish(write_slips(s, run.report(), s.MEM.STDT.view()));
}

}  // namespace pay
