// STUBRPT: pay stubs with checks for one pay date, on laser or dot-matrix
// printers, with alignment samples; or, for slips, PAYSLIP.
#include <set>

#include "data/dates.h"
#include "frame/procedures.h"
#include "frame/report_steps.h"
#include "frame/shapes/entry.h"
#include "reports/ckwords.h"
#include "reports/report_end.h"
#include "reports/stubs.h"

namespace pay {

namespace {

using namespace report;

constexpr std::string_view kDashes =
    "--------------------------------------------------------------------------------";
constexpr Format kCurrent = kAmount.blank_if_zero();
constexpr int kWordsWidth = 70;

// Layout A: the heading of a stub.
const LineDef kHeading{.rows = 7, .items = {
    {.row = 1, .col = 1, .text = "SOC. SEC. NO.                     EMPLOYEE NAME                        DATE"},
    {.row = 2, .col = 2, .name = "SSNO", .width = 11},
    {.row = 2, .col = 27, .name = "NM", .width = 30},
    {.row = 2, .col = 70, .name = "DT", .width = 8},
    {.row = 3, .col = 1, .text = kDashes},
    {.row = 4, .col = 13, .text = "EARNINGS           |          TAXES         |     MISC. DEDUCTIONS"},
    {.row = 5, .col = 1, .text = kDashes},
    {.row = 6, .col = 2, .text = "TYPE  - HOURS - RATE - AMOUNT |  TYPE - CURRENT -  YTD |  TYPE - CURRENT - YTD"},
    {.row = 7, .col = 1, .text = kDashes}}};

// Layout B, row 1: the regular pay, social security, deduction 1.
const LineDef kRow1{.rows = 1, .items = {
    {.col = 1, .text = "REG. PAY"},
    {.col = 11, .name = "HRS", .width = 6, .fmt = kCurrent},
    {.col = 18, .name = "RATE", .width = 5, .fmt = kCurrent},
    {.col = 24, .name = "AMT", .width = 8, .fmt = kAmount},
    {.col = 33, .text = "SO SEC"},
    {.col = 40, .name = "TAXCUR", .width = 8, .fmt = kAmount},
    {.col = 49, .name = "TAXYTD", .width = 8, .fmt = kAmount},
    {.col = 58, .name = "DEDNM", .width = 8},
    {.col = 67, .name = "DEDCUR", .width = 7, .fmt = kCurrent},
    {.col = 74, .name = "DEDYTD", .width = 7, .fmt = kCurrent}}};

// Layout B, row 2: addition 1, Medicare, deduction 2.
const LineDef kRow2{.rows = 1, .items = {
    {.col = 1, .name = "ADDNM", .width = 8},
    {.col = 23, .name = "ADDAMT", .width = 9, .fmt = kCurrent},
    {.col = 33, .text = "MEDI"},
    {.col = 40, .name = "TAXCUR", .width = 8, .fmt = kAmount},
    {.col = 49, .name = "TAXYTD", .width = 8, .fmt = kAmount},
    {.col = 58, .name = "DEDNM", .width = 8},
    {.col = 67, .name = "DEDCUR", .width = 7, .fmt = kCurrent},
    {.col = 74, .name = "DEDYTD", .width = 7, .fmt = kCurrent}}};

// Layout B, rows 3 and 4: additions 2 and 3, the state tax and FED,
// deductions 3 and 4.
const LineDef kRow34{.rows = 1, .items = {
    {.col = 1, .name = "ADDNM", .width = 8},
    {.col = 23, .name = "ADDAMT", .width = 9, .fmt = kCurrent},
    {.col = 33, .name = "TAXNM", .width = 6},
    {.col = 40, .name = "TAXCUR", .width = 8, .fmt = kCurrent},
    {.col = 49, .name = "TAXYTD", .width = 8, .fmt = kCurrent},
    {.col = 58, .name = "DEDNM", .width = 8},
    {.col = 67, .name = "DEDCUR", .width = 7, .fmt = kCurrent},
    {.col = 74, .name = "DEDYTD", .width = 7, .fmt = kCurrent}}};

// Layout C: row 5, the other tax, and the captions of the totals.
const LineDef kRow5{.rows = 3, .items = {
    {.row = 1, .col = 33, .name = "TAXNM", .width = 6},
    {.row = 1, .col = 40, .name = "TAXCUR", .width = 8, .fmt = kCurrent},
    {.row = 1, .col = 49, .name = "TAXYTD", .width = 8, .fmt = kCurrent},
    {.row = 3, .col = 12, .text = "HOURS        AMOUNT             TAXES              MISC.DED   NET PAY"}}};

// Layout D: the totals.
const LineDef kTotals{.rows = 1, .items = {
    {.col = 1, .text = "TOTALS:"},
    {.col = 12, .name = "HRS", .width = 5, .fmt = kAmount},
    {.col = 23, .name = "EARN", .width = 9, .fmt = kAmount},
    {.col = 41, .name = "TAX", .width = 8, .fmt = kAmount},
    {.col = 63, .name = "DED", .width = 7, .fmt = kAmount},
    {.col = 71, .name = "NET", .width = 10, .fmt = kAmount}}};

// Layout E: the gross year to date.
const LineDef kGrossYtd{.rows = 3, .items = {
    {.row = 1, .col = 1, .text = "GROSS YTD:"},
    {.row = 1, .col = 22, .name = "GROSS", .width = 10, .fmt = kAmount}}};

// Layout F: the check. The words continue on the line below the words line
// when they do not fit its 70 columns. The amount ends at column 78 as a
// field of 11 at column 68 does; it may start two columns earlier, so a
// net of a million or more ("$9,999,999.99") is printed whole.
const LineDef kCheck{.rows = 21, .items = {
    {.row = 12, .col = 52, .name = "DT", .width = 8},
    {.row = 12, .col = 66, .name = "AMT", .width = 13, .fmt = kMoney.with_dollar()},
    {.row = 13, .col = 9, .name = "NM", .width = 30},
    {.row = 15, .col = 9, .name = "WORDS", .width = kWordsWidth},
    {.row = 16, .col = 9, .name = "WORDS2", .width = kWordsWidth}}};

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
  StubRow other{"OTHER", 0, 0};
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
    l.set("DEDNM", d.name).set("DEDCUR", d.current).set("DEDYTD", d.current == 0 ? 0.0 : d.ytd);
  };
  Line r1(kRow1);
  r1.set("HRS", st.regular.hours).set("RATE", st.regular.hours == 0 ? 0.0 : st.regular.rate);
  r1.set("AMT", st.regular.amount).set("TAXCUR", st.so_sec.current).set("TAXYTD", st.so_sec.ytd);
  deduction(r1, 0);
  out.print(r1);

  Line r2(kRow2);
  const StubRow a1 = row_of(st.additions, 0);
  r2.set("ADDNM", a1.name).set("ADDAMT", a1.current).set("TAXCUR", st.medi.current).set("TAXYTD", st.medi.ytd);
  deduction(r2, 1);
  out.print(r2);

  for (int i = 0; i < 2; ++i) {
    const StubRow& tax = i == 0 ? st.state : st.fed;
    const StubRow add = row_of(st.additions, 1 + i);
    Line r(kRow34);
    r.set("ADDNM", add.name).set("ADDAMT", add.current);
    r.set("TAXNM", tax.name).set("TAXCUR", tax.current).set("TAXYTD", tax.ytd);
    deduction(r, 2 + i);
    out.print(r);
  }

  Line c(kRow5);
  if (st.other_tax) c.set("TAXNM", st.other.name).set("TAXCUR", st.other.current).set("TAXYTD", st.other.ytd);
  out.print(c);

  Line d(kTotals);
  d.set("HRS", st.hours).set("EARN", st.earnings).set("TAX", st.taxes).set("DED", st.deducted).set("NET", st.net);
  out.print(d);

  Line e(kGrossYtd);
  e.set("GROSS", st.gross_ytd);
  out.print(e);

  Line f(kCheck);
  const auto words = wrap_words(st.words, kWordsWidth);
  f.set("DT", st.date).set("AMT", st.net).set("NM", st.payee);
  f.set("WORDS", words.size() > 0 ? words[0] : std::string());
  f.set("WORDS2", words.size() > 1 ? words[1] : std::string());
  out.print(f);

  if (!dot_matrix) out.print(Line(kFormFeed));
}

// The alignment sample: a stub and check of X's and zeros.
Stub sample_stub() {
  Stub st;
  st.ssno = "XXXXXXXXXXX";
  st.name = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  st.date = "XX/XX/XX";
  st.additions.assign(3, StubRow{"XXXX", 0, 0});
  st.deductions.assign(4, StubRow{"XXXX", 0, 0});
  st.so_sec.name = "SO SEC";
  st.medi.name = "MEDI";
  st.state.name = "XXX";
  st.fed.name = "XXX";
  st.payee = "XXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  st.words = "XXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  return st;
}

}  // namespace

RegularPay regular_pay(const CheckSums& c, const MstRec* card) {
  RegularPay r;
  r.amount = round_to(c.base(), 2);
  if (card && card->MTHHRLY == "H") {
    r.hours = c.trn.HRSWRKD.value();
    r.rate = card->GROSS.value();
    if (r.hours != 0 && round_to(r.rate * r.hours, 2) != r.amount) r.rate = round_to(r.amount / r.hours, 2);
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
  auto named = [&](const char* name, double current) { return StubRow{name, current, ytd.line(name)}; };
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
  st.net = c.trn.NETAMT.value();
  st.gross_ytd = ytd.gross;
  st.words = CKWORDS(st.net);
  return st;
}

const ReportDef& stub_report() { return kStubReport; }

ReadStatus write_stubs(Session& s, Report& out, std::string_view date, const StubOptions& o) {
  out.open();
  const Stub sample = sample_stub();
  for (int i = 0; i < o.samples; ++i) print_stub(out, sample, o.dot_matrix);

  // One pass over the year up to the pay date: the year-to-date sums of
  // every employee, and the checks of the pay date on the way.
  std::map<std::string, PaySums> ytd;
  std::vector<CheckSums> checks;
  const int day = date_number(date).value_or(0);
  ReadStatus st = for_each_check(s, Period::year_to(date), [&](const CheckSums& c) {
    ytd[c.code].add(c);
    if (c.date == day) checks.push_back(c);
  });
  if (!st) return st;

  const std::string state = state_tax_name(s);
  for (const CheckSums& c : checks) {
    s.MST.clear();
    s.MST.CD = c.trn.CD;
    s.MST.get(s.MST.KEY);
    const bool have_card = s.MST.error() == 0;
    const MstRec card = s.MST.rec();
    print_stub(out, make_stub(c, have_card ? &card : nullptr, ytd[c.code], state), o.dot_matrix);
  }
  out.print(Line(kLoneCr));
  return st;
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

  if (kind == "S") {
    PAYSLIP(s);
    return;
  }
  ReportSteps run(s, stub_report());
  finish_report(s, run, write_stubs(s, run.report(), s.MEM.STDT.view(), {.dot_matrix = printer == "D", .samples = samples}));
}

}  // namespace pay
