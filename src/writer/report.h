// The report writer: report lines as data, and a report file written line by
// line with page headers and footers.
//
// A report line (LineDef) is a block of `rows` printed lines, each ending in
// CR LF, followed by the bytes of `end` (a form feed, a lone CR). On its rows
// stand items at 1-based row and column, as the report layouts count them:
// fixed texts, and fields of a width and a format (report/format.h). A field
// has a name by which the procedure stores its value; its `text`, if any, is
// the label it shows until the procedure stores something else (and again
// after clear()). A field may instead show the page or line counter. The
// line count of a line, which the paging counts, is the number of line feeds
// it prints: its rows plus those in `end`. A row ends after its last item;
// empty rows print as a bare CR LF.
//
// A number that does not fit its field shows asterisks, unless the field has
// a `reach`: then it may take up to that many more columns to its left, as
// long as they are blank on that row once the other fields are in place and
// one blank stays before it. Its right edge stays where it is, so a column
// of figures keeps its alignment; a short name beside it leaves the room.
//
// A report (ReportDef) has a page length (0: no page breaks), an optional
// page header and an optional page footer line. Paging:
//   - opening the report (or printing into one not yet open) opens the file
//     named by the device: a leading "+" (and the blanks after it) means
//     append to the file, creating it when missing; without "+" the file is
//     written afresh. Then RPTPAGES := 0, RPTLINES := 1, and a page starts.
//   - a page starts: RPTPAGES + 1; the header prints; RPTLINES := the
//     header's line count + 1; the page's line count := 0 (the header does
//     not count).
//   - before a line: when the page length is not 0 and the page's count
//     plus the line's count would pass the page length, the footer step runs
//     (unless the page is already past its length) and a page starts. A page
//     that holds nothing yet is not broken: a line longer than a whole page
//     goes onto it rather than leaving an empty page behind.
//   - after a line: RPTLINES and the page's count grow by its line count.
//     A line that ends in a form feed has ended its sheet: the page counts as
//     full, so the next line that feeds a line starts a new page (with its
//     header) at the top of the next sheet, and that page's footer is left
//     out, since its sheet is already out of the printer.
//   - need(n): when n more lines would not fit on the page (and it holds
//     something), the footer step runs and a page starts now; a heading
//     printed next then stands on the same page as the lines it heads.
//   - footer step: CR, then line feeds up to the page length (none when the
//     page length is 0 or the page is past it), then the footer; RPTLINES
//     and the page's count grow by those line feeds and the footer's count.
//   - closing runs the footer step once more, so the last page ends with its
//     footer (unless a form feed ended it), and closes the file.
//
// Write errors (a full disk, a device that cannot be opened) are values: the
// first one is kept, later prints do nothing and return it, and close()
// returns it, so a procedure may test only the close. A report whose close
// did not return ok is incomplete and must not be routed.
//
// Example (the column headings of a summary, a detail line, a numbered
// footer):
//
//   using namespace pay::writer;
//   const LineDef HEAD{.rows = 2, .items = {
//       {.row = 1, .col = 1, .name = "CONM", .width = 25},
//       {.row = 2, .col = 18, .text = "Salary Summary for the period"},
//       {.row = 2, .col = 48, .name = "STDT", .width = 8, .fmt = kDate}}};
//   const LineDef ENTRY{.rows = 1, .items = {
//       {.row = 1, .col = 1, .name = "NM", .width = 30},
//       {.row = 1, .col = 33, .name = "REG", .width = 10, .fmt = kMoney},
//       {.row = 1, .col = 45, .name = "CITY", .width = 10, .fmt = kMoney.blank_if_zero()}}};
//   const LineDef FOOT{.rows = 2, .end = "\f", .items = {
//       {.row = 2, .col = 35, .text = "Page #:"},
//       {.row = 2, .col = 43, .width = 3, .fmt = kCount, .shows = Shows::Pages}}};
//   const ReportDef SUMMARY{.page_length = 53, .header = &HEAD, .footer = &FOOT};
//
//   Report rpt(SUMMARY, place);           // place: file, counters (below)
//   rpt.header().set("CONM", PRM.CONM).set("STDT", MEM.STDT);
//   Line entry(ENTRY);
//   rpt.open();
//   entry.set("NM", MST.NM).set("REG", 1234.5).set("CITY", 0);
//   rpt.print(entry);                     // "...   1,234.50" and blanks
//   IoStatus st = rpt.close();            // footer of the last page
//
// Procedures do not build the Place themselves: the report steps of the
// report output layer (output/report_steps.h) make it from the session.
//
// The same lines make a CSV of the report's figures (writer/csv.h): a device
// named "*.csv" (any case) takes the CSV instead of the text, and the
// place's `also` names a second file that takes the report beside the
// device, as text or as CSV by its own name. Which items and lines the CSV
// carries, and how, is said by their `csv` members (csv.h describes the
// table). Paging runs the same for both; the CSV leaves out page headers,
// footers and breaks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/field.h"
#include "platform/env.h"
#include "writer/format.h"

namespace pay::writer {

class CsvTable;

// What a field shows when the procedure does not store its value.
enum class Shows { Value, Pages, Lines };  // its value; RPTPAGES; RPTLINES

struct Item {
  int row = 1;                 // 1 = the line's first row
  int col = 1;                 // 1 = the first column
  std::string_view text = {};  // fixed text, or a field's label
  std::string_view name = {};  // a field has a name (or shows a counter)
  int width = 0;               // a field's width; fixed text: cut or filled to it
  Format fmt = kText;
  Shows shows = Shows::Value;
  int reach = 0;  // a number field: columns it may take to its left (above)
  // In the CSV (csv.h): the column its value goes into, or in a part of
  // single figures the figure's label; none: not in the CSV. A fixed text
  // with a column gives its text as the value.
  std::string_view csv = {};
  int part = 0;       // the CSV part of its line (LineDef::csv) it belongs to
  bool date = false;  // a text field that holds a date: ISO 8601 in the CSV (kDate fields are)

  bool is_field() const { return !name.empty() || shows != Shows::Value; }
};

// What a part of a line gives the CSV (csv.h).
enum class CsvRole {
  Row,      // one row: its kind first, its items' values in their columns
  Context,  // no row of its own: its values lead the rows that follow
  Figures,  // a row per item: its label first, the value last, the context leading
  Summary,  // as Figures, the report's own figures: no context
};
struct CsvPart {
  CsvRole role = CsvRole::Row;
  // Row: the row's first column (none: the kind of the context). Context:
  // the kind of the rows that follow without one of their own.
  std::string_view kind = {};
  // Row: left out when none of its fields holds anything (blank texts, zero
  // figures): the unused places of a stub's row. A part without items makes
  // no row.
  bool skip_empty = false;
};

struct LineDef {
  int rows = 1;               // rows printed, each ending in CR LF
  std::string_view end = {};  // bytes after the last row: "\f", "\r" ...
  std::vector<Item> items = {};
  std::vector<CsvPart> csv = {};  // none: the line is not in the CSV
};

// A report line with the values of its fields. Built from its definition;
// throws std::invalid_argument when the definition is not a sound layout (an
// item outside the rows or columns 1-2000, a field without a width, two fields
// of one name, control characters in a text) and when set() names a field the
// line does not have: both are faults of the program's own tables, found by
// the first test that prints the line.
class Line {
 public:
  explicit Line(const LineDef& def);

  Line& set(std::string_view field, double v);
  template <typename N>
  requires std::is_arithmetic_v<N> Line& set(std::string_view field, N v) { return set(field, static_cast<double>(v)); }
  Line& set(std::string_view field, std::string_view v);
  Line& set(std::string_view field, const char* v) { return set(field, std::string_view(v)); }
  Line& set(std::string_view field, const std::string& v) { return set(field, std::string_view(v)); }
  template <size_t N>
  Line& set(std::string_view field, const Text<N>& v) {
    return set(field, v.view());
  }
  // Every field back to its label (or blank, or 0).
  void clear();

  int line_count() const { return line_count_; }
  // The line's bytes end in a form feed.
  bool ends_sheet() const { return !end_.empty() && end_.back() == '\f'; }
  // Appends the line's bytes, the counters filling the fields that show them.
  void render(std::string& out, int pages, int lines) const;
  std::string text(int pages = 0, int lines = 0) const;

 private:
  friend class CsvTable;
  struct Slot {
    int row, col, width;  // row 0-based, col 0-based
    Format fmt;
    Shows shows;
    int reach;
    std::string name;
    std::string label;
    std::variant<double, std::string> value;
    size_t at = 0;  // offset in the line's bytes
  };
  Slot& slot(std::string_view name);
  std::string shown(const Slot& s, int width, int pages, int lines) const;
  void place_reaching(std::string& out, size_t start, const Slot& s, int pages, int lines) const;

  // An item the CSV carries: a field (slot) or a fixed text.
  struct CsvCell {
    std::string column;
    int part;
    bool date;
    int slot;          // index into slots_; -1: the fixed text
    std::string text;  // the fixed text, cut to its width
  };

  int line_count_ = 0;
  std::string fixed_;  // the line's bytes with every field blank
  std::vector<Slot> slots_;
  std::string end_;
  std::vector<CsvPart> parts_;
  std::vector<CsvCell> cells_;
};

struct ReportDef {
  int page_length = 0;              // lines per page; 0 = no page breaks
  const LineDef* header = nullptr;  // printed at the start of every page
  const LineDef* footer = nullptr;  // printed at the bottom of every page
  // The CSV's columns between its first (a row's kind, a figure's label)
  // and its last (a single figure's value): every column the report's
  // rows and contexts fill, contexts first.
  std::vector<std::string_view> csv = {};
};

// Where a report is written and the counters it keeps.
struct Place {
  Env* env = nullptr;                   // nullptr: the real file system
  std::string dir;                      // base of a relative device name
  std::function<std::string()> device;  // read at open: "device.prn", "+device.prn", "figures.csv"
  Short* lines = nullptr;               // MEM.RPTLINES, kept when given
  Short* pages = nullptr;               // MEM.RPTPAGES, kept when given
  // Read at open: a second file, by the same rules, that takes the report
  // as well ("+device.csv": the CSV beside the text); empty or none: no
  // second file.
  std::function<std::string()> also = {};
};

class Report {
 public:
  Report(const ReportDef& def, Place place);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The header's and footer's values (set them before the first page
  // starts). Throws std::logic_error when the report has none.
  Line& header();
  Line& footer();

  // Opens the file unless it is open, and starts the first page.
  IoStatus open();
  // Prints one line with paging; opens the report first when needed.
  IoStatus print(const Line& line);
  // Starts a new page now unless `lines` more lines fit on this one (a
  // heading and the first of its lines); opens the report first when needed.
  IoStatus need(int lines);
  // Prints the last footer and closes the file. A report never opened is
  // opened first, so it holds its header and footer.
  IoStatus close();

  // Stops the report where it is: what was printed so far is written (when
  // it can be), nothing more, no footer.
  void abandon();

  bool is_open() const { return out_[0].file != nullptr; }
  // The first error so far (ok when none).
  const IoStatus& status() const { return status_; }
  // The file being written (empty before the first open).
  const std::string& path() const { return out_[0].path; }
  // The second file (Place::also; empty when there is none).
  const std::string& also_path() const { return out_[1].path; }
  int pages() const { return pages_; }
  int lines() const { return lines_; }

 private:
  // A file the report goes into, as text or as CSV.
  struct Output {
    std::unique_ptr<EnvFile> file;
    std::string path;
    std::string buf;
    uint64_t offset = 0;
    bool csv = false;
  };
  IoStatus open_output(const std::string& device, Output& out);
  bool ready();
  void break_unless_fits(int lines);
  void new_page();
  void footer_step();
  // A line of the report; a page's header or footer (`page_part`) is not in
  // the CSV.
  void emit(const Line& line, bool page_part = false);
  void flush();
  void set_lines(int v);
  void set_pages(int v);

  ReportDef def_;
  Place place_;
  std::optional<Line> header_, footer_;
  Output out_[2];  // the device and the second file
  std::unique_ptr<CsvTable> csv_;
  std::string rows_;  // CSV rows of the line being emitted
  IoStatus status_;
  int pages_ = 0;
  int lines_ = 0;
  int page_count_ = 0;      // lines on the page, the header not counted
  bool sheet_out_ = false;  // a form feed ended the page
};

}  // namespace pay::writer
