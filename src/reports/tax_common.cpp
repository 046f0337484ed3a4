#include "reports/tax_common.h"

#include "data/range_cursor.h"
#include "frame/shapes/entry.h"
#include "output/report_steps.h"

namespace pay {

std::optional<int> ask_quarter(Session& s, int row, int col, bool year_too) {
  Short quarter;
  quarter = 0;
  Window w(s.con, row, col, 3, 40, Frame::Single, colours::kWindow, true);
  w.put(2, 3, year_too ? "Enter the quarter, 0 for the year" : "Enter the quarter for the report");
  const int lowest = year_too ? 0 : 1;
  std::vector<Field> fields = {
      {.row = 2,
       .col = 36,
       .pic = Picture::number("##"),
       .help = year_too ? "RECONQTR" : "QUARTER",
       .value = bind(quarter),
       .check =
           [&](EntryLoop&) {
             return quarter.value() >= lowest && quarter.value() <= 4 ? Verdict::next() : Verdict::stay();
           }},
  };
  EntryLoop loop(s, w, fields, year_too ? "RECONQTR" : "QUARTER");
  bool taken = false;
  loop.on_complete([&](EntryLoop&) {
    s.REQUEST = 0;
    taken = true;
    return Verdict::complete();
  });
  loop.run();
  s.con.hide_cursor();
  if (!taken) return std::nullopt;
  return quarter.value();
}

std::vector<writer::Item> employer_block(int first) {
  using namespace writer;
  return {
      {.row = first, .col = 1, .text = "Employer's Name, Address, & ZIP code :"},
      {.row = first + 1, .col = 1, .name = "CONM", .width = 25},
      {.row = first + 2, .col = 1, .name = "ADD1", .width = 30},
      {.row = first + 3, .col = 1, .name = "CITY", .width = 15},
      {.row = first + 3, .col = 17, .name = "STATE", .width = 2},
      {.row = first + 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
      {.row = first + 5, .col = 1, .text = "Employer's Identification No :"},
      {.row = first + 6, .col = 1, .name = "EMPIDNO", .width = 10, .fmt = kEin},
  };
}

void set_employer(writer::Line& line, const PrmRec& prm) {
  line.set("CONM", prm.CONM).set("ADD1", prm.ADD1).set("CITY", prm.CITY).set("STATE", prm.STATE);
  line.set("ZIP", prm.ZIP).set("EMPIDNO", prm.EMPIDNO);
}

writer::LineDef statement_head(const StatementTexts& t) {
  using namespace writer;
  LineDef l{.rows = 18, .items = {{.row = 1, .col = 28, .text = t.title}}};
  for (const Item& i : employer_block(3)) l.items.push_back(i);
  l.items.insert(l.items.end(), {
                                    {.row = 11, .col = 1, .text = t.ssno},
                                    {.row = 12, .col = 1, .name = "SSNO", .width = 11, .fmt = kSsn, .csv = "SSN"},
                                    {.row = 14, .col = 1, .text = t.name},
                                    {.row = 15, .col = 1, .name = "NM", .width = 30, .csv = "Name"},
                                    {.row = 16, .col = 1, .text = t.address},
                                    {.row = 17, .col = 1, .name = "MADD1", .width = 30, .csv = "Address"},
                                    {.row = 18, .col = 1, .name = "MCITY", .width = 15, .csv = "City"},
                                    {.row = 18, .col = 17, .name = "MSTATE", .width = 2, .csv = "State"},
                                    {.row = 18, .col = 20, .name = "MZIP", .width = 10, .fmt = kZip, .csv = "ZIP"},
                                });
  l.csv = {{CsvRole::Context}};
  return l;
}

void set_person(writer::Line& line, const MstRec& card) {
  line.set("SSNO", card.SSNO).set("NM", card.NM).set("MADD1", card.ADD1).set("MCITY", card.CITY);
  line.set("MSTATE", card.MSTSTATE).set("MZIP", card.MSTZIP);
}

Status read_company(Session& s) {
  s.PRM.get(1);
  // No company record yet (the company was never set up): the reports print
  // from the buffer as it is, blank fields and zero rates.
  if (s.PRM.error() == kRecordNotFound) return {};
  return status_of(s.PRM);
}

Status read_company_and_year(Session& s, std::string* year) {
  if (Status st = read_company(s); !st.ok()) return st;
  return report_year(s, year);
}

void run_quarterly(Session& s, const writer::ReportDef& def, int row, int col,
                   Status (*print)(Session&, writer::Report&, int quarter)) {
  const std::optional<int> q = ask_quarter(s, row, col);
  if (!q) return;
  ReportSteps run(s, def);
  run.finish(print(s, run.report(), *q));
}

bool run_annual(Session& s, const writer::ReportDef& def, Status (*print)(Session&, writer::Report&)) {
  ReportSteps run(s, def);
  return run.finish(print(s, run.report()));
}

// --- The year-end statements ----------------------------------------------

const writer::LineDef kStatementEdge{.rows = 0, .end = "\r"};

namespace {

std::string_view box_name(Box b) {
  switch (b) {
    case Box::Fed: return "FED";
    case Box::Wages: return "WAGES";
    case Box::SoSec: return "SOSEC";
    case Box::Medi: return "MEDI";
    case Box::StateTax: return "STATETAX";
    case Box::SoSecWages: return "SOSECWAGES";
    case Box::MediWages: return "MEDIWAGES";
  }
  return "";
}

// A box's column in the CSV, and its total's label.
std::string_view box_csv(Box b, bool total) {
  switch (b) {
    case Box::Fed: return total ? "Total federal income tax withheld" : "Federal income tax withheld";
    case Box::Wages: return total ? "Total wages, tips, other compensation" : "Wages, tips, other compensation";
    case Box::SoSec: return total ? "Total social security tax withheld" : "Social security tax withheld";
    case Box::Medi: return total ? "Total Medicare tax withheld" : "Medicare tax withheld";
    case Box::StateTax: return total ? "Total state income tax" : "State income tax";
    case Box::SoSecWages: return total ? "Total social security wages" : "Social security wages";
    case Box::MediWages: return total ? "Total Medicare wages and tips" : "Medicare wages and tips";
  }
  return "";
}

// The employer block's figures in the CSV.
std::string_view employer_csv(std::string_view field) {
  static const std::pair<std::string_view, std::string_view> kLabels[] = {
      {"CONM", "Employer name"},   {"ADD1", "Employer address"}, {"CITY", "Employer city"},
      {"STATE", "Employer state"}, {"ZIP", "Employer ZIP"},      {"EMPIDNO", "Employer identification number"}};
  for (const auto& [name, label] : kLabels) {
    if (name == field) return label;
  }
  return {};
}

// One person's figure or the total of them all (both have the same sums).
template <class Sums>
Cents box_value(const Sums& sums, Box b) {
  switch (b) {
    case Box::Fed: return sums.fed;
    case Box::Wages: return sums.wages;
    case Box::SoSec: return sums.so_sec;
    case Box::Medi: return sums.medi;
    case Box::StateTax: return sums.state;
    case Box::SoSecWages: return sums.so_sec_wages;
    case Box::MediWages: return sums.medi_wages;
  }
  return 0;
}

// The boxes' labels and amounts added to `l`: a statement's, or the totals
// of the summary.
writer::LineDef with_boxes(writer::LineDef l, const Boxes& b, bool totals) {
  for (const BoxAt& box : b.boxes) {
    l.items.push_back({.row = box.row, .col = 1, .text = box.label});
    l.items.push_back({.row = box.row,
                       .col = box.col,
                       .name = box_name(box.box),
                       .width = b.width,
                       .fmt = writer::kMoney,
                       .csv = box_csv(box.box, totals)});
  }
  return l;
}

template <class Sums>
void set_boxes(writer::Line& line, const Boxes& b, const Sums& sums) {
  for (const BoxAt& box : b.boxes) line.set(box_name(box.box), dollars(box_value(sums, box.box)));
}

}  // namespace

std::vector<std::string_view> statement_columns(const StatementForm& form) {
  std::vector<std::string_view> columns = {"SSN", "Name", "Address", "City", "State", "ZIP"};
  for (const BoxAt& box : form.amounts.boxes) columns.push_back(box_csv(box.box, false));
  return columns;
}

Status print_statements(Session& s, writer::Report& rpt, const StatementForm& form) {
  using namespace writer;
  auto people = [&](Session& session, std::string_view year) { return sums_people(session, form.kind, year); };
  return print_annual(s, people, kSumsAsFigures, [&](const SumsPeople& sums) {
    const LineDef head_def = statement_head(form.head);
    const LineDef amounts_def = with_boxes(
        {.rows = form.amounts.rows, .end = "\f", .csv = {{CsvRole::Row, form.csv_kind}}}, form.amounts, false);
    LineDef summary_def{.rows = form.summary.rows,
                        .items = {{.row = 1, .col = 28, .text = form.summary_title}},
                        .csv = {{CsvRole::Summary}}};
    for (Item i : employer_block(3)) {
      i.csv = employer_csv(i.name);
      summary_def.items.push_back(i);
    }
    summary_def = with_boxes(std::move(summary_def), form.summary, true);

    rpt.open();
    Line head(head_def), amounts(amounts_def);
    set_employer(head, s.PRM);
    for (const PersonSums& p : sums.people) {
      set_person(head, p.card);
      rpt.print(head);
      set_boxes(amounts, form.amounts, p);
      rpt.print(amounts);
    }
    Line summary(summary_def);
    set_employer(summary, s.PRM);
    set_boxes(summary, form.summary, sums);
    rpt.print(summary);
  });
}

}  // namespace pay
