// STUBRPT: pay stubs with checks for one pay date, on laser or dot-matrix
// printers, with alignment samples; or, for slips, PAYSLIP.
#include <set>

#include "data/dates.h"
#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "output/report_steps.h"
#include "reports/ckwords.h"
#include "reports/deposit.h"
#include "reports/stubs.h"

namespace pay {

namespace {

using namespace writer;

constexpr std::string_view kDashes = "--------------------------------------------------------------------------------";
// Amounts of the stub: thousands separators, a blank for 0 where marked.
constexpr Format kFigure = kMoney;
constexpr Format kCurrent = kMoney.blank_if_zero();
// Hours and rate are never in the thousands.
constexpr Format kHoursRate = kAmount.blank_if_zero();
constexpr int kWordsWidth = 70;

// The columns of the stub's rows. Every field keeps a blank column on either
// side, so no two figures run together:
//
//   1-8 earning   10-15 hours  17-21 rate  23-30 amount | 32-37 tax  39-44
//   current  46-54 year to date | 56-63 deduction  65-70 current  72-80 year
//   to date
//
// A current amount too wide for its field takes the blank columns left of it
// that a short name leaves (reach): "MEDI 1,250.00", "FED 12,500.00",
// "LOAN 1,200.00"; the regular pay of a salaried employee takes those of the
// empty hours and rate. Years to date hold 99,999.99.
constexpr int kTaxReach = 3;
constexpr int kDeductionReach = 2;

// Layout A: the heading of a stub.
const LineDef kHeading{
    .rows = 7,
    .items = {
        {.row = 1, .col = 1, .text = "SOC. SEC. NO.                     EMPLOYEE NAME                        DATE"},
        {.row = 2, .col = 2, .name = "SSNO", .width = 11},
        {.row = 2, .col = 27, .name = "NM", .width = 30},
        {.row = 2, .col = 70, .name = "DT", .width = 8},
        {.row = 3, .col = 1, .text = kDashes},
        {.row = 4, .col = 12, .text = "EARNINGS"},
        {.row = 4, .col = 31, .text = "|"},
        {.row = 4, .col = 41, .text = "TAXES"},
        {.row = 4, .col = 55, .text = "|"},
        {.row = 4, .col = 61, .text = "MISC. DEDUCTIONS"},
        {.row = 5, .col = 1, .text = kDashes},
        {.row = 6, .col = 1, .text = "TYPE  - HOURS - RATE - AMOUNT"},
        {.row = 6, .col = 31, .text = "|"},
        {.row = 6, .col = 33, .text = "TYPE - CURRENT -  YTD"},
        {.row = 6, .col = 55, .text = "|"},
        {.row = 6, .col = 57, .text = "TYPE - CURRENT -    YTD"},
        {.row = 7, .col = 1, .text = kDashes}}};

// The tax and deduction columns of rows 1 to 5.
constexpr Item kTaxCurrent{.col = 39, .name = "TAXCUR", .width = 6, .fmt = kFigure, .reach = kTaxReach};
constexpr Item kTaxYtd{.col = 46, .name = "TAXYTD", .width = 9, .fmt = kFigure};
constexpr Item kDedName{.col = 56, .name = "DEDNM", .width = 8};
constexpr Item kDedCurrent{.col = 65, .name = "DEDCUR", .width = 6, .fmt = kCurrent, .reach = kDeductionReach};
constexpr Item kDedYtd{.col = 72, .name = "DEDYTD", .width = 9, .fmt = kCurrent};

Item blank_if_zero(Item i) {
  i.fmt = i.fmt.blank_if_zero();
  return i;
}

// Layout B, row 1: the regular pay, social security, deduction 1.
const LineDef kRow1{.rows = 1,
                    .items = {{.col = 1, .text = "REG. PAY"},
                              {.col = 10, .name = "HRS", .width = 6, .fmt = kHoursRate},
                              {.col = 17, .name = "RATE", .width = 5, .fmt = kHoursRate},
                              {.col = 23, .name = "AMT", .width = 8, .fmt = kFigure, .reach = 7},
                              {.col = 32, .text = "SO SEC"},
                              kTaxCurrent,
                              kTaxYtd,
                              kDedName,
                              kDedCurrent,
                              kDedYtd}};

// Layout B, row 2: addition 1, Medicare, deduction 2.
const LineDef kRow2{.rows = 1,
                    .items = {{.col = 1, .name = "ADDNM", .width = 8},
                              {.col = 21, .name = "ADDAMT", .width = 10, .fmt = kCurrent},
                              {.col = 32, .text = "MEDI"},
                              kTaxCurrent,
                              kTaxYtd,
                              kDedName,
                              kDedCurrent,
                              kDedYtd}};

// Layout B, rows 3 and 4: additions 2 and 3, the state tax and FED,
// deductions 3 and 4.
const LineDef kRow34{.rows = 1,
                     .items = {{.col = 1, .name = "ADDNM", .width = 8},
                               {.col = 21, .name = "ADDAMT", .width = 10, .fmt = kCurrent},
                               {.col = 32, .name = "TAXNM", .width = 6},
                               blank_if_zero(kTaxCurrent),
                               blank_if_zero(kTaxYtd),
                               kDedName,
                               kDedCurrent,
                               kDedYtd}};

// Layout C: row 5, the other tax, and the captions of the totals.
const LineDef kRow5{
    .rows = 3,
    .items = {{.row = 1, .col = 32, .name = "TAXNM", .width = 6},
              blank_if_zero(kTaxCurrent),
              blank_if_zero(kTaxYtd),
              {.row = 3, .col = 12, .text = "HOURS        AMOUNT             TAXES              MISC.DED   NET PAY"}}};

// Layout D: the totals, each ending under its caption.
const LineDef kTotals{.rows = 1,
                      .items = {{.col = 1, .text = "TOTALS:"},
                                {.col = 11, .name = "HRS", .width = 6, .fmt = kAmount},
                                {.col = 21, .name = "EARN", .width = 10, .fmt = kFigure},
                                {.col = 39, .name = "TAX", .width = 10, .fmt = kFigure},
                                {.col = 60, .name = "DED", .width = 10, .fmt = kFigure},
                                {.col = 71, .name = "NET", .width = 10, .fmt = kFigure}}};

// Layout E: the gross year to date, under the earnings.
const LineDef kGrossYtd{.rows = 3,
                        .items = {{.row = 1, .col = 1, .text = "GROSS YTD:"},
                                  {.row = 1, .col = 18, .name = "GROSS", .width = 13, .fmt = kFigure}}};

// Layout E of a check paid by direct deposit: the accounts and their
// amounts beside the gross year to date, each amount under NET PAY; the
// second account (or an empty line) and an empty line below, as layout E.
const LineDef kGrossYtdDeposited{.rows = 1,
                                 .items = {{.col = 1, .text = "GROSS YTD:"},
                                           {.col = 18, .name = "GROSS", .width = 13, .fmt = kFigure},
                                           {.col = 33, .text = "DEPOSITED TO"},
                                           {.col = 46, .name = "ACCT", .width = 8},
                                           {.col = 55, .name = "TYPE", .width = 8},
                                           {.col = 71, .name = "AMT", .width = 10, .fmt = kFigure}}};
const LineDef kSecondDeposit{.rows = 2,
                             .items = {{.row = 1, .col = 46, .name = "ACCT", .width = 8},
                                       {.row = 1, .col = 55, .name = "TYPE", .width = 8},
                                       {.row = 1, .col = 71, .name = "AMT", .width = 10, .fmt = kFigure}}};
const LineDef kTwoEmptyLines{.rows = 2};

// Layout F: the check. The words continue on the line below the words line
// when they do not fit its 70 columns. The amount ends at column 78 as a
// field of 11 at column 68 does; it may start two columns earlier, so a
// net of a million or more ("$9,999,999.99") is printed whole.
const LineDef kCheck{.rows = 21,
                     .items = {{.row = 12, .col = 52, .name = "DT", .width = 8},
                               {.row = 12, .col = 66, .name = "AMT", .width = 13, .fmt = kMoney.with_dollar()},
                               {.row = 13, .col = 9, .name = "NM", .width = 30},
                               {.row = 15, .col = 9, .name = "WORDS", .width = kWordsWidth},
                               {.row = 16, .col = 9, .name = "WORDS2", .width = kWordsWidth}}};

// Layout F of a check paid by direct deposit: an advice. Where a check has
// its figures and its payee, it says it is not to be cashed.
const LineDef kAdvice{.rows = 21,
                      .items = {{.row = 12, .col = 52, .name = "DT", .width = 8},
                                {.row = 12, .col = 67, .text = "*** VOID ***"},
                                {.row = 13, .col = 9, .text = "NON-NEGOTIABLE"},
                                {.row = 15, .col = 9, .text = "DIRECT DEPOSIT - NON-NEGOTIABLE"}}};

// Dot-matrix checks start with three empty lines; laser checks end with a
// form feed; the report ends with a lone carriage return.
const LineDef kTopMargin{.rows = 3};
const LineDef kFormFeed{.rows = 0, .end = "\f"};
const LineDef kLoneCr{.rows = 0, .end = "\r"};

const ReportDef kStubReport{.page_length = 42, .header = &kLoneCr};

// The rows of one group of lines: each line on a row of its own while they
// fit; otherwise the last row shows "OTHER" with the rest.
std::vector<StubRow> group_rows(const std::vector<PayLine>& lines, size_t rows, const PaySums& ytd) {
  std::vector<StubRow> out;
  const bool fits = lines.size() <= rows;
  const size_t own = fits ? lines.size() : rows - 1;
  std::set<std::string> shown;
  for (size_t i = 0; i < own; ++i) {
    out.push_back({lines[i].name, lines[i].amount, ytd.line(lines[i].name)});
    shown.insert(upper(lines[i].name));
  }
  if (fits) return out;
  StubRow other{.name = "OTHER"};
  for (size_t i = own; i < lines.size(); ++i) {
    other.current += lines[i].amount;
    if (shown.insert(upper(lines[i].name)).second) other.ytd += ytd.line(lines[i].name);
  }
  out.push_back(other);
  return out;
}

std::string date_text(std::string_view dt) { return normalize_date(dt).value_or(std::string(dt)); }

// Prints one stub with its check.
void print_stub(Report& out, const Stub& st, bool dot_matrix) {
  if (dot_matrix) out.print(Line(kTopMargin));

  Line a(kHeading);
  a.set("SSNO", st.ssno).set("NM", st.name).set("DT", st.date);
  out.print(a);

  auto row_of = [](const std::vector<StubRow>& rows, size_t i) { return i < rows.size() ? rows[i] : StubRow{}; };
  auto deduction = [&](Line& l, size_t i) {
    const StubRow d = row_of(st.deductions, i);
    // A deduction of 0 this time shows neither amount.
    l.set("DEDNM", d.name).set("DEDCUR", dollars(d.current)).set("DEDYTD", d.current == 0 ? 0.0 : dollars(d.ytd));
  };
  Line r1(kRow1);
  r1.set("HRS", st.regular.hours).set("RATE", st.regular.hours == 0 ? 0.0 : st.regular.rate);
  r1.set("AMT", dollars(st.regular.amount)).set("TAXCUR", dollars(st.so_sec.current));
  r1.set("TAXYTD", dollars(st.so_sec.ytd));
  deduction(r1, 0);
  out.print(r1);

  Line r2(kRow2);
  const StubRow a1 = row_of(st.additions, 0);
  r2.set("ADDNM", a1.name).set("ADDAMT", dollars(a1.current));
  r2.set("TAXCUR", dollars(st.medi.current)).set("TAXYTD", dollars(st.medi.ytd));
  deduction(r2, 1);
  out.print(r2);

  for (int i = 0; i < 2; ++i) {
    const StubRow& tax = i == 0 ? st.state : st.fed;
    const StubRow add = row_of(st.additions, 1 + i);
    Line r(kRow34);
    r.set("ADDNM", add.name).set("ADDAMT", dollars(add.current));
    r.set("TAXNM", tax.name).set("TAXCUR", dollars(tax.current)).set("TAXYTD", dollars(tax.ytd));
    deduction(r, 2 + i);
    out.print(r);
  }

  Line c(kRow5);
  if (st.other_tax) {
    c.set("TAXNM", st.other.name).set("TAXCUR", dollars(st.other.current)).set("TAXYTD", dollars(st.other.ytd));
  }
  out.print(c);

  Line d(kTotals);
  d.set("HRS", st.hours).set("EARN", dollars(st.earnings)).set("TAX", dollars(st.taxes));
  d.set("DED", dollars(st.deducted)).set("NET", dollars(st.net));
  out.print(d);

  if (!st.deposits.empty()) {
    auto leg = [](Line& l, const DepositAdvice& d) {
      l.set("ACCT", d.account).set("TYPE", account_type_name(d.type)).set("AMT", dollars(d.amount));
    };
    Line e(kGrossYtdDeposited);
    e.set("GROSS", dollars(st.gross_ytd));
    leg(e, st.deposits[0]);
    out.print(e);
    if (st.deposits.size() > 1) {
      Line second(kSecondDeposit);
      leg(second, st.deposits[1]);
      out.print(second);
    } else {
      out.print(Line(kTwoEmptyLines));
    }
    out.print(Line(kAdvice).set("DT", st.date));
  } else {
    Line e(kGrossYtd);
    e.set("GROSS", dollars(st.gross_ytd));
    out.print(e);

    Line f(kCheck);
    const auto words = wrap_words(st.words, kWordsWidth);
    f.set("DT", st.date).set("AMT", dollars(st.net)).set("NM", st.payee);
    f.set("WORDS", words.size() > 0 ? words[0] : std::string());
    f.set("WORDS2", words.size() > 1 ? words[1] : std::string());
    out.print(f);
  }

  if (!dot_matrix) out.print(Line(kFormFeed));
}

// The alignment sample: a stub and check of X's and zeros.
Stub sample_stub() {
  Stub st;
  st.ssno = "XXXXXXXXXXX";
  st.name = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  st.date = "XX/XX/XX";
  st.additions.assign(3, StubRow{.name = "XXXX"});
  st.deductions.assign(4, StubRow{.name = "XXXX"});
  st.so_sec.name = "SO SEC";
  st.medi.name = "MEDI";
  st.state.name = "XXX";
  st.fed.name = "XXX";
  st.payee = "XXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  st.words = "XXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  return st;
}

// A pay date without checks: said in a one-line window, which the next key
// closes, where the routing window of an empty report used to wait for it.
void no_checks_notice(Session& s) {
  Window w(s.con, 12, 25, 3, 32, Frame::Single, colours::kWindow, true);
  w.put_centred(2, "No Pay Checks On This Date", colours::kMessage);
  s.con.hide_cursor();
  s.con.get_key();
}

}  // namespace

const char* account_type_name(char type) { return type == 'S' ? "SAVINGS" : "CHECKING"; }

Status deposits_of(Session& s, const CheckSums& c, std::vector<DepositAdvice>* out) {
  out->clear();
  s.DDA.clear();
  s.DDA.CD = c.trn.CD;
  s.DDA.get(s.DDA.KEY);
  if (s.DDA.error() == kRecordNotFound) return Status();
  if (s.DDA.error() != kOk) return status_of(s.DDA);
  const DdaRec& accounts = s.DDA.rec();
  if (!paid_by_deposit(accounts, c.trn.DT.view())) return Status();
  for (const DepositLeg& leg : deposit_legs(accounts, cents_of(c.trn.NETAMT)))
    out->push_back({.account = masked_account(leg.number), .type = leg.type, .amount = leg.amount});
  return Status();
}

Status has_checks_on(Session& s, std::string_view date, bool* any) {
  *any = false;
  return for_each_check(s, Period::day(date), [&](const CheckSums&) { *any = true; });
}

RegularPay regular_pay(const CheckSums& c, const MstRec* card) {
  RegularPay r;
  r.amount = c.base();
  if (card && card->MTHHRLY == "H") {
    r.hours = c.trn.HRSWRKD.value();
    r.rate = card->GROSS.value();
    if (r.hours != 0 && cents_of(r.rate * r.hours) != r.amount) r.rate = round_cents(dollars(r.amount) / r.hours);
  }
  return r;
}

Stub make_stub(const CheckSums& c, const MstRec* card, const PaySums& ytd, std::string_view state) {
  Stub st;
  if (card) {
    st.ssno = card->SSNO.str();
    st.name = centred(card->NM.trimmed(), 30);
    st.payee = card->NM.str();
  }
  st.date = date_text(c.trn.DT.view());
  st.regular = regular_pay(c, card);
  st.hours = c.trn.HRSWRKD.value();

  st.additions = group_rows(c.earnings, 3, ytd);
  st.deductions = group_rows(c.deductions, 4, ytd);

  // The four taxes of their own rows, and the rest on row 5.
  const std::string state_name(state);
  auto named = [&](const char* name, Cents current) { return StubRow{name, current, ytd.line(name)}; };
  st.so_sec = named("SO SEC", c.so_sec);
  st.medi = named("MEDI", c.medi);
  st.state = StubRow{state_name, c.state, ytd.line(state_name)};
  st.fed = named("FED", c.fed);
  std::vector<PayLine> others;
  for (const PayLine& l : c.taxes) {
    const std::string n = upper(l.name);
    if (n != "SO SEC" && n != "MEDI" && n != "FED" && n != upper(state_name)) others.push_back(l);
  }
  if (!others.empty()) {
    st.other_tax = true;
    st.other = group_rows(others, 1, ytd).front();
  }

  st.earnings = st.regular.amount;
  for (const auto& r : st.additions) st.earnings += r.current;
  st.taxes = st.so_sec.current + st.medi.current + st.state.current + st.fed.current + st.other.current;
  for (const auto& r : st.deductions) st.deducted += r.current;
  st.net = cents_of(c.trn.NETAMT);
  st.gross_ytd = ytd.gross;
  st.words = CKWORDS(dollars(st.net));
  return st;
}

const ReportDef& stub_report() { return kStubReport; }

Status read_card(Session& s, std::string_view code, std::optional<MstRec>* card) {
  card->reset();
  s.MST.clear();
  s.MST.CD = code;
  s.MST.get(s.MST.KEY);
  if (s.MST.error() == kRecordNotFound) return Status();
  if (s.MST.error() != kOk) return status_of(s.MST);
  *card = s.MST.rec();
  return Status();
}

Status build_stubs(Session& s, std::string_view date, std::vector<Stub>* out) {
  out->clear();
  // One pass over the year up to the pay date: the year-to-date sums of
  // every employee, and the checks of the pay date on the way.
  std::map<std::string, PaySums> ytd;
  std::vector<CheckSums> checks;
  const int day = date_number(date).value_or(0);
  Status st = for_each_check(s, Period::year_to(date), [&](const CheckSums& c) {
    ytd[c.code].add(c);
    if (c.date == day) checks.push_back(c);
  });
  if (!st.ok()) return st;

  const std::string state = state_tax_name(s);
  std::optional<MstRec> card;
  for (const CheckSums& c : checks) {
    if (st = read_card(s, c.trn.CD.view(), &card); !st.ok()) return st;
    Stub stub = make_stub(c, card ? &*card : nullptr, ytd[c.code], state);
    if (st = deposits_of(s, c, &stub.deposits); !st.ok()) return st;
    out->push_back(std::move(stub));
  }
  return Status();
}

void print_stubs(Report& out, const std::vector<Stub>& stubs, const StubOptions& o) {
  out.open();
  const Stub sample = sample_stub();
  for (int i = 0; i < o.samples; ++i) print_stub(out, sample, o.dot_matrix);
  for (const Stub& stub : stubs) print_stub(out, stub, o.dot_matrix);
  out.print(Line(kLoneCr));
}

Status write_stubs(Session& s, Report& out, std::string_view date, const StubOptions& o) {
  std::vector<Stub> stubs;
  Status st = build_stubs(s, date, &stubs);
  if (!st.ok()) return st;
  print_stubs(out, stubs, o);
  return Status();
}

void STUBRPT(Session& s) {
  s.MEM.STDT = s.MEM.DT;
  Text<1> kind, printer, align;
  printer = "L";

  Window w(s.con, 9, 13, 9, 56, Frame::Single, colours::kWindow, true);
  w.put(2, 14, "Enter The Pay Date");
  w.put(3, 3, "Do you want to print PaySlips or PayChecks S/C ?");
  w.put(5, 5, "Enter Printer Type :");
  w.put(5, 28, "(L)aser  (D)ot Matrix");
  w.put(7, 9, "Do you want to align the printer");
  s.con.hide_cursor();

  enum { kDate, kKind, kPrinter, kAlign };
  int samples = 0;
  std::vector<Field> fields(4);
  fields[kDate] = {2, 33, Picture::date(), "MEMSTDT", bind(s.MEM.STDT), 0, [&](EntryLoop&) {
                     return blank_date(s.MEM.STDT.view()) ? Verdict::stay() : Verdict::next();
                   }};
  fields[kKind] = {3, 52, Picture::text(1), "CHKSLIP", bind(kind), kUpper, [&](EntryLoop&) {
                     if (kind == "S") return Verdict::complete();  // slips ask nothing more
                     return kind == "C" ? Verdict::next() : Verdict::stay();
                   }};
  fields[kPrinter] = {5, 26, Picture::text(1), "LORD", bind(printer), kUpper, [&](EntryLoop& l) {
                        if (printer == "L" || printer == "D") return Verdict::next();
                        printer = "L";
                        l.show(kPrinter);
                        return Verdict::stay();
                      }};
  fields[kAlign] = {7, 42, Picture::text(1), "ALIGNYN", bind(align), kUpper, [&](EntryLoop& l) {
                      if (align == "N") return Verdict::next();
                      if (align != "Y") return Verdict::stay();
                      // One more sample ahead of the checks; then the question again.
                      ++samples;
                      align = "N";
                      l.show(kAlign);
                      return Verdict::go_and_wait(kAlign);
                    }};
  EntryLoop loop(s, w, fields, "STUBRPT");
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    return Verdict::complete();
  });
  if (loop.run() != EntryLoop::End::Completed) return;
  w.close();

  // A file that cannot be read is reported by the report itself.
  bool any = false;
  if (has_checks_on(s, s.MEM.STDT.view(), &any).ok() && !any) {
    no_checks_notice(s);
    return;
  }
  if (kind == "S") {
    PAYSLIP(s);
    return;
  }
  ReportSteps run(s, stub_report());
  run.finish(write_stubs(s, run.report(), s.MEM.STDT.view(), {.dot_matrix = printer == "D", .samples = samples}));
}

}  // namespace pay
