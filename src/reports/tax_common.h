// What the tax report procedures share beside their sums: the quarter window
// of the three quarterly reports, the steps every tax report takes around
// its sums, the employer block of the year-end forms, and the one printer of
// the year-end statements (W-2 with W-3, 1099 with 1093).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/taxsums.h"
#include "session/session.h"
#include "writer/report.h"

namespace pay {

// "Enter the quarter for the report": a window of 3 rows by 40 columns at the
// given place. The quarter 1 to 4, or nothing when the operator left (Esc,
// Ctrl-Esc). Sets REQUEST to 0 when a quarter was taken. With `year_too`
// the window asks "Enter the quarter, 0 for the year" and takes 0 (the whole
// year) as well, with the help topic RECONQTR.
std::optional<int> ask_quarter(Session& s, int row, int col, bool year_too = false);

// The year-end forms' employer block, rows `first` to `first` + 6: the
// heading, the company's name, address, city, state and zip, its
// identification number. Field names CONM, ADD1, CITY, STATE, ZIP, EMPIDNO.
std::vector<writer::Item> employer_block(int first);
// Stores the company record into those fields.
void set_employer(writer::Line& line, const PrmRec& prm);

// The head of a year-end statement (W-2, 1099), 18 rows: `title` at row 1,
// the employer block from row 3, then the person's social security number,
// name and address under their labels. Field names SSNO, NM, MADD1, MCITY,
// MSTATE, MZIP. The texts are the report's own literals (a line keeps views
// of them). In the CSV the person leads the statement's row.
struct StatementTexts {
  std::string_view title, ssno, name, address;
};
writer::LineDef statement_head(const StatementTexts& t);
// Stores the card into the person's fields of that head.
void set_person(writer::Line& line, const MstRec& card);

// The company record as it is now: another station may have changed the
// rates or the address since this one read it. Fails with the record layer's
// error when the record is there but cannot be read (held past the wait,
// damaged); a company never set up has no record, which is no failure.
Status read_company(Session& s);

// --- The steps of a tax report -------------------------------------------
//
// Every tax report reads the company as it is now and the year of the
// reports, computes its sums, makes its figures of them and prints those;
// nothing is printed unless the sums were read in full, and the Status says
// why (ReportSteps::finish shows it).

// The company record as it is now and the year of the reports
// (report_year, taxsums.h).
Status read_company_and_year(Session& s, std::string* year);

// Figures that are the sums as they were summed (the WRS-2 prints its lines).
inline constexpr auto kSumsAsFigures = [](const auto& sums, const PrmRec&) -> const auto& { return sums; };

// Sums, then figures, then print: `print(figures(sums, company))` runs only
// when `sums.status` is OK; otherwise that status is the report's.
template <class Sums, class FiguresOf, class Print>
Status print_figures(Session& s, const Sums& sums, FiguresOf figures, Print print) {
  if (!sums.status.ok()) return sums.status;
  print(figures(sums, s.PRM));
  return {};
}

// A quarterly report (941, WRS-2, unemployment): the company and the year,
// the quarter's dates into MEM:STDT and MEM:ENDDT (where the next report
// finds them), then `sums(s, quarter)`, its figures and the print.
template <class SumsOf, class FiguresOf, class Print>
Status print_quarterly(Session& s, int q, SumsOf sums, FiguresOf figures, Print print) {
  std::string year;
  if (Status st = read_company_and_year(s, &year); !st.ok()) return st;
  const Quarter quarter = quarter_of(q, year);
  s.MEM.STDT = quarter.start;
  s.MEM.ENDDT = quarter.end;
  return print_figures(s, sums(s, quarter), figures, print);
}

// A report of the year (940, W-2, 1099): the company and the year, then
// `sums(s, year)`, its figures and the print.
template <class SumsOf, class FiguresOf, class Print>
Status print_annual(Session& s, SumsOf sums, FiguresOf figures, Print print) {
  std::string year;
  if (Status st = read_company_and_year(s, &year); !st.ok()) return st;
  return print_figures(s, sums(s, year), figures, print);
}

// The procedures around the printing: the quarter asked in its window at
// (row, col) (nothing happens when the operator leaves it), the report's
// steps, and its end with the printing's Status. run_annual is true when the
// report was written in full and routed.
void run_quarterly(Session& s, const writer::ReportDef& def, int row, int col,
                   Status (*print)(Session&, writer::Report&, int quarter));
bool run_annual(Session& s, const writer::ReportDef& def, Status (*print)(Session&, writer::Report&));

// --- The year-end statements ----------------------------------------------
//
// One statement for every card of the form's kind, in code order, each on a
// sheet of its own (the head, then the amounts and a form feed), and the
// summary of them all on the next sheet: the form's title at row 1, the
// employer block from row 3, the totals under it. The W-2 and the 1099 differ
// only in this data.

// The figures a statement or its summary shows: one person's sums, or all.
// SoSecWages and MediWages are the W-2's social security and Medicare wages.
enum class Box { Fed, Wages, SoSec, Medi, StateTax, SoSecWages, MediWages };
// A figure's label at column 1 and its amount at `col`, on `row`.
struct BoxAt {
  Box box;
  int row;
  std::string_view label;
  int col;
};
struct Boxes {
  int rows;   // the rows of the line that holds them
  int width;  // of each amount
  std::vector<BoxAt> boxes;
};
struct StatementForm {
  std::string_view kind;           // the cards that get a statement: "E" or "C"
  StatementTexts head;             // see statement_head
  Boxes amounts;                   // under the head
  std::string_view summary_title;  // "(W3) Wage And Tax Statement"
  Boxes summary;                   // rows counted from the summary's first
  std::string_view csv_kind;       // a statement's row in the CSV: "W-2"
};
// The CSV's columns of the statements (ReportDef::csv): the person's, then
// the boxes of a statement. The summary's figures are rows of their own.
std::vector<std::string_view> statement_columns(const StatementForm& form);
// The statements and the summary of the report year (sums_people).
Status print_statements(Session& s, writer::Report& rpt, const StatementForm& form);
// The edges of every statement sheet: a carriage return at its top and at
// its foot (the report's header and footer).
extern const writer::LineDef kStatementEdge;

}  // namespace pay
