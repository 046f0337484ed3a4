// The CSV of a report: its figures as a table for a spreadsheet, made from
// the same lines, values and formats that print the text, so the two never
// disagree.
//
// The table is one rectangle (RFC 4180: UTF-8, comma-separated, every row
// ending in CR LF, a field quoted when it holds a comma, a quote (doubled),
// CR or LF):
//
//   Row,<the report's columns (ReportDef::csv)>,Value
//
// "Row" names what the row is; "Value" holds a single figure. A line's items
// go into the CSV by the parts of their line (LineDef::csv, Item::part):
//   - a Row part makes one row: its kind (or, without one, the kind of the
//     context) under "Row", each item's value in its column (Item::csv). A
//     line may hold several: a stub's printed row holds an earning, a tax
//     and a deduction, each a row of its own, left out where the stub's
//     place is unused (CsvPart::skip_empty);
//   - a Context part makes no row: its values fill their columns in the
//     rows that follow, until set again (a stub's employee and date before
//     its pay lines), where those rows leave them empty; its kind becomes
//     the kind of the rows that follow without one;
//   - a Figures part makes a row per item: the item's label (Item::csv)
//     under "Row", the context's columns, and the figure under "Value" (a
//     stub's totals, a 941's lines);
//   - a Summary part does the same without the context (the W-3 after the
//     W-2s).
// A line without parts, and every page header and footer, is not in the CSV.
// The header row starts the file, unless the report is appended ("+name.csv")
// to a file that holds something already.
//
//   Row,SSN,Name,...,Federal income tax withheld,"Wages, tips, other compensation",...,Value
//   W-2,123-45-6789,"DOE, JANE",...,123.45,1234.50,...,
//   Employer name,,,...,,,...,ACME TOOL AND DIE
//   "Total wages, tips, other compensation",,,...,,,...,98765.43
//
// Values: a figure is a plain number (no thousands separators, a point for
// decimals, a minus for negatives), with its format's decimals (money 2, a
// rate 4, a count none) and rounded as the text rounds it, and never cut to
// its field's width; a date is ISO 8601 (2026-03-31; two-digit years as
// data/dates.h reads them, a blank date empty); texts (code page 437,
// converted to UTF-8) show what their field prints, blanks trimmed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "writer/report.h"

namespace pay::writer {

// `field` (UTF-8) as a CSV field: quoted when it holds a comma, a quote,
// CR or LF, its quotes doubled.
std::string csv_field(std::string_view field);

// A name that makes the report a CSV: ending in ".csv", any case.
bool is_csv_name(std::string_view name);

// The rows of one report's CSV, line by line, with the context so far.
class CsvTable {
 public:
  explicit CsvTable(const std::vector<std::string_view>& columns);

  // Appends the header row.
  void header(std::string& out) const;
  // Appends the rows of `line` (none for a line not in the CSV). Throws
  // std::invalid_argument when the line fills a column that the report
  // does not have: a fault of the program's own tables.
  void rows(const Line& line, std::string& out);

 private:
  size_t column(std::string_view name) const;
  void row(const std::vector<std::string>& cells, std::string& out) const;

  std::vector<std::string> columns_;  // between "Row" and "Value"
  std::vector<std::string> context_;  // a value per column, "" where none
  std::string kind_;                  // of the rows without their own
};

}  // namespace pay::writer
