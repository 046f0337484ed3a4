// MTHLYRPT: the salary summary of a period: an entry per employee, the
// company totals and liabilities, and the totals per earning and deduction
// category.
#include <cstring>
#include <set>

#include "data/dates.h"
#include "data/range_cursor.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "output/report_steps.h"
#include "reports/mthlyrpt.h"

namespace pay {

namespace {

using namespace writer;

constexpr std::string_view kDashes = "--------------------------------------------------------------------------------";
constexpr std::string_view kEquals = "================================================================================";
constexpr std::string_view kRule = "-----------";

const LineDef kPageHeader{.rows = 5,
                          .items = {{.row = 1, .col = 1, .name = "CONM", .width = 25},
                                    {.row = 2, .col = 1, .name = "ADD1", .width = 30},
                                    {.row = 3, .col = 1, .name = "CITY", .width = 15},
                                    {.row = 3, .col = 17, .name = "STATE", .width = 2},
                                    {.row = 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
                                    {.row = 5, .col = 18, .text = "Salary Summary for the period"},
                                    {.row = 5, .col = 48, .name = "STDT", .width = 8, .fmt = kDate},
                                    {.row = 5, .col = 57, .text = "to"},
                                    {.row = 5, .col = 61, .name = "ENDDT", .width = 8, .fmt = kDate}}};

const LineDef kColumnHeadings{
    .rows = 5,
    .items = {{.row = 2, .col = 1, .text = kDashes},
              {.row = 3, .col = 15, .text = "Name               Reg. Pay   Other Pay   Deductions    Net Amt"},
              {.row = 4, .col = 24, .text = "SO SEC.   MEDICARE   FED. TAX     STATE TAX    CITY TAX"},
              {.row = 5, .col = 1, .text = kDashes}}};

const LineDef kEmployee{
    .rows = 4,
    .items = {{.row = 2, .col = 1, .name = "NM", .width = 30, .csv = "Name"},
              {.row = 2, .col = 33, .name = "REG", .width = 10, .fmt = kMoney, .csv = "Regular pay"},
              {.row = 2, .col = 45, .name = "OTHER", .width = 10, .fmt = kMoney, .csv = "Other pay"},
              {.row = 2, .col = 58, .name = "DED", .width = 9, .fmt = kMoney, .csv = "Deductions"},
              {.row = 2, .col = 70, .name = "NET", .width = 10, .fmt = kMoney, .csv = "Net pay"},
              {.row = 3, .col = 22, .name = "SOSEC", .width = 10, .fmt = kMoney, .csv = "Social security"},
              {.row = 3, .col = 33, .name = "MEDI", .width = 10, .fmt = kMoney, .csv = "Medicare"},
              {.row = 3, .col = 45, .name = "FED", .width = 10, .fmt = kMoney, .csv = "Federal tax"},
              {.row = 3, .col = 58, .name = "STATE", .width = 9, .fmt = kMoney, .csv = "State tax"},
              {.row = 3, .col = 70, .name = "CITY", .width = 10, .fmt = kMoney, .csv = "City tax"}},
    .csv = {{CsvRole::Row, "Employee"}}};

// The totals block; the "Earnings :" heading that ends it is a line of its
// own (kEarningsHead), kept on one page with the first line it heads.
const LineDef kTotals{
    .rows = 23,
    .items =
        {{.row = 1, .col = 1, .text = kDashes},
         {.row = 2, .col = 17, .text = "Totals   :"},
         {.row = 2, .col = 32, .name = "REG", .width = 10, .fmt = kMoney, .csv = "Regular pay"},
         {.row = 2, .col = 45, .name = "OTHER", .width = 10, .fmt = kMoney, .csv = "Other pay"},
         {.row = 2, .col = 57, .name = "DED", .width = 10, .fmt = kMoney, .csv = "Deductions"},
         {.row = 2, .col = 70, .name = "NET", .width = 10, .fmt = kMoney, .csv = "Net pay"},
         {.row = 3, .col = 20, .name = "SOSEC", .width = 10, .fmt = kMoney, .csv = "Social security"},
         {.row = 3, .col = 32, .name = "MEDI", .width = 10, .fmt = kMoney, .csv = "Medicare"},
         {.row = 3, .col = 45, .name = "FED", .width = 10, .fmt = kMoney, .csv = "Federal tax"},
         {.row = 3, .col = 57, .name = "STATE", .width = 10, .fmt = kMoney, .csv = "State tax"},
         {.row = 3, .col = 70, .name = "LOCAL", .width = 10, .fmt = kMoney, .csv = "City tax"},
         {.row = 4, .col = 1, .text = kEquals},
         {.row = 5, .col = 1, .text = "Total regular wages   ="},
         {.row = 5, .col = 28, .name = "TREG", .width = 10, .fmt = kMoney, .csv = "Total regular wages", .part = 1},
         {.row = 6, .col = 1, .text = "Total other wages     ="},
         {.row = 6, .col = 28, .name = "TOTHER", .width = 10, .fmt = kMoney, .csv = "Total other wages", .part = 1},
         {.row = 7, .col = 1, .text = "Total Wages           ="},
         {.row = 7, .col = 28, .name = "TWAGES", .width = 10, .fmt = kMoney, .csv = "Total wages", .part = 1},
         {.row = 8, .col = 1, .text = "1099 Wages            ="},
         {.row = 8, .col = 28, .name = "T1099", .width = 10, .fmt = kMoney, .csv = "1099 wages", .part = 1},
         {.row = 9, .col = 1, .text = "Taxable Wages         ="},
         {.row = 9, .col = 28, .name = "TTAXABLE", .width = 10, .fmt = kMoney, .csv = "Taxable wages", .part = 1},
         {.row = 11, .col = 1, .text = "Social Security tax withheld"},
         {.row = 11,
          .col = 49,
          .name = "SSWH",
          .width = 9,
          .fmt = kMoney,
          .csv = "Social security tax withheld",
          .part = 1},
         {.row = 12, .col = 1, .text = "Company Social security"},
         {.row = 12, .col = 49, .name = "SSCO", .width = 9, .fmt = kMoney, .csv = "Company social security", .part = 1},
         {.row = 13, .col = 1, .text = "Medicare  tax withheld"},
         {.row = 13, .col = 49, .name = "MEWH", .width = 9, .fmt = kMoney, .csv = "Medicare tax withheld", .part = 1},
         {.row = 14, .col = 1, .text = "Company Medicare"},
         {.row = 14, .col = 49, .name = "MECO", .width = 9, .fmt = kMoney, .csv = "Company Medicare", .part = 1},
         {.row = 15, .col = 1, .text = "Federal Tax Deposit"},
         {.row = 15, .col = 48, .name = "FEDDEP", .width = 10, .fmt = kMoney, .csv = "Federal tax deposit", .part = 1},
         {.row = 16, .col = 48, .text = kRule},
         {.row = 17, .col = 1, .text = "Total Federal tax liability"},
         {.row = 17,
          .col = 48,
          .name = "FEDLIAB",
          .width = 10,
          .fmt = kMoney,
          .csv = "Total federal tax liability",
          .part = 1},
         {.row = 19, .col = 1, .text = "Total State   tax liability"},
         {.row = 19,
          .col = 48,
          .name = "STLIAB",
          .width = 10,
          .fmt = kMoney,
          .csv = "Total state tax liability",
          .part = 1},
         {.row = 20, .col = 1, .text = "Total Disability tax"},
         {.row = 20, .col = 48, .name = "DIS", .width = 10, .fmt = kMoney, .csv = "Total disability tax", .part = 1},
         {.row = 22, .col = 1, .text = "Total Local   tax liability"},
         {.row = 22,
          .col = 48,
          .name = "LOCLIAB",
          .width = 10,
          .fmt = kMoney,
          .csv = "Total local tax liability",
          .part = 1}},
    .csv = {{CsvRole::Row, "Totals"}, {CsvRole::Figures}}};

const LineDef kEarningsHead{
    .rows = 1, .items = {{.col = 1, .text = "Earnings     :"}}, .csv = {{CsvRole::Context, "Earning"}}};

const LineDef kCategory{.rows = 1,
                        .items = {{.col = 5, .name = "NM", .width = 8, .csv = "Name"},
                                  {.col = 24, .name = "AMT", .width = 10, .fmt = kMoney, .csv = "Amount"}},
                        .csv = {{CsvRole::Row}}};

// The earnings total block; its "Deductions :" heading, like the earnings',
// is a line of its own.
const LineDef kEarningsTotal{
    .rows = 4,
    .items = {{.row = 1, .col = 23, .text = kRule},
              {.row = 2, .col = 1, .text = "Total Earnings :"},
              {.row = 2, .col = 24, .name = "SUM", .width = 10, .fmt = kMoney, .csv = "Total earnings"},
              {.row = 3, .col = 23, .text = kRule}},
    .csv = {{CsvRole::Figures}}};

const LineDef kDeductionsHead{
    .rows = 1, .items = {{.col = 1, .text = "Deductions  :"}}, .csv = {{CsvRole::Context, "Deduction"}}};

const LineDef kDeductionsTotal{
    .rows = 3,
    .items = {{.row = 1, .col = 23, .text = kRule},
              {.row = 2, .col = 1, .text = "Total deductions :"},
              {.row = 2, .col = 24, .name = "SUM", .width = 10, .fmt = kMoney, .csv = "Total deductions"},
              {.row = 3, .col = 23, .text = kRule}},
    .csv = {{CsvRole::Figures}}};

const LineDef kPageFooter{.rows = 2,
                          .end = "\f",
                          .items = {{.row = 2, .col = 35, .text = "Page #:"},
                                    {.row = 2, .col = 43, .width = 3, .fmt = kCount, .shows = Shows::Pages}}};

const ReportDef kSummaryReport{.page_length = 53,
                               .header = &kPageHeader,
                               .footer = &kPageFooter,
                               .csv = {"Name", "Regular pay", "Other pay", "Deductions", "Net pay", "Social security",
                                       "Medicare", "Federal tax", "State tax", "City tax", "Amount"}};

}  // namespace

const ReportDef& summary_report() { return kSummaryReport; }

std::string last_day_of_month(std::string_view date) {
  auto d = parse_date(date);
  if (!d) return std::string(8, ' ');
  auto [y, m, day] = *d;
  (void)day;
  return format_date(y, m, days_in_month(y, m));
}

Status build_summary(Session& s, std::string_view start, std::string_view end, SalarySummary* out) {
  SalarySummary& sm = *out;
  sm = SalarySummary{};
  sm.company = s.PRM.CONM.str();
  sm.address = s.PRM.ADD1.str();
  sm.city = s.PRM.CITY.str();
  sm.state = s.PRM.STATE.str();
  sm.zip = s.PRM.ZIP.str();
  sm.start = std::string(start);
  sm.end = std::string(end);

  // The categories, in stored order, each kind in its own table.
  s.ADJ.scan([&](int32_t, const uint8_t* rec) {
    AdjRec a;
    std::memcpy(&a, rec, sizeof a);
    if (a.DEDUCTADD == "E")
      sm.earnings.push_back({a.NM.trimmed()});
    else if (a.DEDUCTADD == "D")
      sm.deductions.push_back({a.NM.trimmed()});
  });
  if (Status st = status_of(s.ADJ); !st.ok()) return st;

  std::map<std::string, PaySums> by;
  if (Status st = sums_by_employee(s, Period::between(start, end), &by); !st.ok()) return st;

  // Every employee card in code order; a code's checks count once, with its
  // first card.
  PaySums company;
  std::set<std::string> seen;
  s.MST.clear();
  auto cards = file_cursor(s.MST, s.MST.KEY);
  while (cards.next()) {
    const std::string code = upper(rtrim(s.MST.CD.view()));
    if (!seen.insert(code).second) continue;
    auto it = by.find(code);
    if (it == by.end()) continue;
    const PaySums& e = it->second;
    if (e.regular != 0) {
      sm.entries.push_back({.name = s.MST.NM.str(),
                            .regular = e.regular,
                            .other = e.other,
                            .deducted = e.deducted,
                            .net = e.net,
                            .so_sec = e.so_sec,
                            .medi = e.medi,
                            .fed = e.fed,
                            .state = e.state,
                            .city = e.local});
    }
    company.add(e);
    if (s.MST.EMPCONT == "C") sm.wages_1099 += e.regular + e.other;
  }
  if (!cards.status().ok()) return cards.status();

  sm.regular = company.regular;
  sm.other = company.other;
  sm.deducted = company.deducted;
  sm.net = company.net;
  sm.so_sec = company.so_sec;
  sm.medi = company.medi;
  sm.fed = company.fed;
  sm.state_tax = company.state;
  sm.local = company.local;
  sm.disability = company.dis;
  sm.wages = company.regular + company.other;
  sm.taxable = sm.wages - sm.wages_1099;
  // The employer pays as much social security and Medicare again.
  sm.so_sec_withheld = sm.so_sec_company = company.so_sec;
  sm.medi_withheld = sm.medi_company = company.medi;
  sm.federal_deposit = company.fed;
  sm.federal_liability = 2 * company.so_sec + company.fed + 2 * company.medi;
  sm.state_liability = company.state;
  sm.local_liability = company.local;

  auto amount_of = [](const std::map<std::string, Cents>& m, const std::string& name) -> Cents {
    auto it = m.find(upper(name));
    return it == m.end() ? 0 : it->second;
  };
  for (SummaryCategory& c : sm.earnings) c.amount = amount_of(company.earnings, c.name);
  for (SummaryCategory& c : sm.deductions) {
    c.amount = amount_of(company.deductions, c.name);
    sm.deductions_total += c.amount;
  }
  sm.earnings_total = company.other;
  return Status();
}

void print_summary(Report& out, const SalarySummary& sm) {
  out.header()
      .set("CONM", sm.company)
      .set("ADD1", sm.address)
      .set("CITY", sm.city)
      .set("STATE", sm.state)
      .set("ZIP", sm.zip)
      .set("STDT", sm.start)
      .set("ENDDT", sm.end);
  out.open();
  out.print(Line(kColumnHeadings));

  for (const SummaryEntry& e : sm.entries) {
    Line entry(kEmployee);
    entry.set("NM", e.name).set("REG", dollars(e.regular)).set("OTHER", dollars(e.other));
    entry.set("DED", dollars(e.deducted)).set("NET", dollars(e.net));
    entry.set("SOSEC", dollars(e.so_sec)).set("MEDI", dollars(e.medi)).set("FED", dollars(e.fed));
    entry.set("STATE", dollars(e.state)).set("CITY", dollars(e.city));
    out.print(entry);
  }

  Line totals(kTotals);
  totals.set("REG", dollars(sm.regular)).set("OTHER", dollars(sm.other)).set("DED", dollars(sm.deducted));
  totals.set("NET", dollars(sm.net));
  totals.set("SOSEC", dollars(sm.so_sec)).set("MEDI", dollars(sm.medi)).set("FED", dollars(sm.fed));
  totals.set("STATE", dollars(sm.state_tax)).set("LOCAL", dollars(sm.local));
  totals.set("TREG", dollars(sm.regular)).set("TOTHER", dollars(sm.other)).set("TWAGES", dollars(sm.wages));
  totals.set("T1099", dollars(sm.wages_1099)).set("TTAXABLE", dollars(sm.taxable));
  totals.set("SSWH", dollars(sm.so_sec_withheld)).set("SSCO", dollars(sm.so_sec_company));
  totals.set("MEWH", dollars(sm.medi_withheld)).set("MECO", dollars(sm.medi_company));
  totals.set("FEDDEP", dollars(sm.federal_deposit)).set("FEDLIAB", dollars(sm.federal_liability));
  totals.set("STLIAB", dollars(sm.state_liability)).set("DIS", dollars(sm.disability));
  totals.set("LOCLIAB", dollars(sm.local_liability));
  out.print(totals);

  // A heading never stands alone at the foot of a page: it goes onto the
  // next one with the first line it heads.
  const Line category_line(kCategory);
  auto heading = [&](const LineDef& head, bool any_category, const LineDef& otherwise) {
    const Line h(head);
    out.need(h.line_count() + (any_category ? category_line.line_count() : Line(otherwise).line_count()));
    out.print(h);
  };
  auto category = [&](const SummaryCategory& c) {
    out.print(Line(kCategory).set("NM", c.name).set("AMT", dollars(c.amount)));
  };
  heading(kEarningsHead, !sm.earnings.empty(), kEarningsTotal);
  for (const SummaryCategory& c : sm.earnings) category(c);
  out.print(Line(kEarningsTotal).set("SUM", dollars(sm.earnings_total)));
  heading(kDeductionsHead, !sm.deductions.empty(), kDeductionsTotal);
  for (const SummaryCategory& c : sm.deductions) category(c);
  out.print(Line(kDeductionsTotal).set("SUM", dollars(sm.deductions_total)));
}

Status write_summary(Session& s, Report& out, std::string_view start, std::string_view end) {
  SalarySummary sm;
  Status st = build_summary(s, start, end, &sm);
  if (!st.ok()) return st;
  print_summary(out, sm);
  return Status();
}

void MTHLYRPT(Session& s) {
  Window w(s.con, 11, 22, 4, 37, Frame::Single, colours::kWindow);
  w.put(2, 3, "Enter the starting date");
  w.put(3, 15, "ending date");
  enum { kStart, kEnd };
  std::vector<Field> fields(2);
  fields[kStart] = {2, 27, Picture::date(), "", bind(s.MEM.STDT), 0, [&](EntryLoop& l) {
                      if (blank_date(s.MEM.STDT.view())) return Verdict::stay();
                      // The end of the start date's month, which may be changed.
                      s.MEM.ENDDT = last_day_of_month(s.MEM.STDT.view());
                      l.show(kEnd);
                      return Verdict::next();
                    }};
  fields[kEnd] = {3, 27, Picture::date(), "", bind(s.MEM.ENDDT), 0, [&](EntryLoop&) {
                    if (blank_date(s.MEM.ENDDT.view())) return Verdict::stay();
                    if (date_number(s.MEM.ENDDT.view()) < date_number(s.MEM.STDT.view())) return Verdict::stay();
                    return Verdict::next();
                  }};
  EntryLoop loop(s, w, fields, "MTHLYRPT");
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    return Verdict::complete();
  });
  if (loop.run() != EntryLoop::End::Completed) return;
  w.close();

  ReportSteps run(s, summary_report());
  run.finish(write_summary(s, run.report(), s.MEM.STDT.view(), s.MEM.ENDDT.view()));
}

}  // namespace pay
