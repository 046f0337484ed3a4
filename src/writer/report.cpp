#include "writer/report.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "writer/csv.h"

namespace pay::writer {

namespace {

constexpr int kMaxCol = 2000;
constexpr int kMaxRows = 10000;
constexpr size_t kFlushAt = 64 * 1024;

[[noreturn]] void bad_layout(const std::string& what) { throw std::invalid_argument("report line: " + what); }

bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

std::string item_name(const Item& it) {
  return "item at row " + std::to_string(it.row) + ", column " + std::to_string(it.col);
}

}  // namespace

Line::Line(const LineDef& def) : end_(def.end), parts_(def.csv) {
  if (def.rows < 0 || def.rows > kMaxRows) bad_layout("rows out of range");
  std::vector<std::string> rows(static_cast<size_t>(def.rows));
  for (const Item& it : def.items) {
    if (it.row < 1 || it.row > def.rows) bad_layout(item_name(it) + " is outside the line's rows");
    if (it.col < 1 || it.col > kMaxCol) bad_layout(item_name(it) + " is outside the columns");
    if (has_control(it.text)) bad_layout(item_name(it) + " has control characters in its text");
    std::string& row = rows[static_cast<size_t>(it.row - 1)];
    const size_t at = static_cast<size_t>(it.col - 1);
    if (!it.csv.empty()) {
      if (it.part < 0 || static_cast<size_t>(it.part) >= parts_.size())
        bad_layout(item_name(it) + " is in a CSV part its line does not have");
      if (it.shows != Shows::Value) bad_layout(item_name(it) + " shows a counter, which is not in the CSV");
      const CsvRole role = parts_[static_cast<size_t>(it.part)].role;
      if (role == CsvRole::Row || role == CsvRole::Context) {
        for (const CsvCell& c : cells_) {
          if (c.part == it.part && c.column == it.csv)
            bad_layout("two items of one CSV row fill " + std::string(it.csv));
        }
      }
      CsvCell c{.column = std::string(it.csv), .part = it.part, .date = it.date, .slot = -1, .text = {}};
      if (it.is_field()) {
        c.slot = static_cast<int>(slots_.size());
      } else {
        c.text = std::string(it.text);
        if (it.width > 0) c.text.resize(static_cast<size_t>(it.width), ' ');
      }
      cells_.push_back(std::move(c));
    }
    if (it.is_field()) {
      if (it.width < 1 || it.width > kMaxCol) bad_layout(item_name(it) + " is a field without a width");
      if (!it.name.empty()) {
        for (const Slot& s : slots_) {
          if (s.name == it.name) bad_layout("two fields named " + std::string(it.name));
        }
      }
      if (it.reach < 0 || it.reach >= it.col) bad_layout(item_name(it) + " reaches past column 1");
      if (row.size() < at + static_cast<size_t>(it.width)) row.resize(at + static_cast<size_t>(it.width), ' ');
      Slot s{.row = it.row - 1,
             .col = it.col - 1,
             .width = it.width,
             .fmt = it.fmt,
             .shows = it.shows,
             .reach = it.reach,
             .name = std::string(it.name),
             .label = std::string(it.text),
             .value = 0.0};
      slots_.push_back(std::move(s));
    } else {
      std::string t(it.text);
      if (it.width > 0) t.resize(static_cast<size_t>(it.width), ' ');
      if (row.size() < at + t.size()) row.resize(at + t.size(), ' ');
      row.replace(at, t.size(), t);
    }
  }
  // The fixed text of the whole line and where each field lands in it.
  std::vector<size_t> row_at(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    row_at[r] = fixed_.size();
    fixed_ += rows[r];
    fixed_ += "\r\n";
  }
  fixed_ += end_;
  for (Slot& s : slots_) s.at = row_at[static_cast<size_t>(s.row)] + static_cast<size_t>(s.col);
  line_count_ = static_cast<int>(std::count(fixed_.begin(), fixed_.end(), '\n'));
  clear();
}

Line::Slot& Line::slot(std::string_view name) {
  for (Slot& s : slots_) {
    if (s.name == name) return s;
  }
  throw std::invalid_argument("report line: no field named " + std::string(name));
}

Line& Line::set(std::string_view field, double v) {
  slot(field).value = v;
  return *this;
}

Line& Line::set(std::string_view field, std::string_view v) {
  slot(field).value = std::string(v);
  return *this;
}

void Line::clear() {
  for (Slot& s : slots_) {
    bool numeric = s.fmt.kind == Kind::Amount || s.fmt.kind == Kind::Rate || s.fmt.kind == Kind::Count;
    if (numeric && s.label.empty()) {
      s.value = 0.0;
    } else {
      s.value = s.label;
    }
  }
}

std::string Line::shown(const Slot& s, int width, int pages, int lines) const {
  switch (s.shows) {
    case Shows::Pages: return format_number(pages, s.fmt, width);
    case Shows::Lines: return format_number(lines, s.fmt, width);
    case Shows::Value: break;
  }
  if (const double* d = std::get_if<double>(&s.value)) return format_number(*d, s.fmt, width);
  return format_text(std::get<std::string>(s.value), s.fmt, width);
}

// A field with a reach whose number is too wide: into the blank columns to
// its left when there are enough of them, one more staying blank; else the
// asterisks of its own width.
void Line::place_reaching(std::string& out, size_t start, const Slot& s, int pages, int lines) const {
  const size_t at = start + s.at;
  std::string text = shown(s, s.width, pages, lines);
  for (int extra = 1; extra <= s.reach && text.find_first_not_of('*') == std::string::npos; ++extra) {
    std::string wider = shown(s, s.width + extra, pages, lines);
    if (wider.find_first_not_of('*') == std::string::npos) continue;
    // The columns it takes and the blank before them (none before column 1).
    const size_t room = static_cast<size_t>(extra) + (s.col > extra ? 1 : 0);
    if (out.compare(at - room, room, std::string(room, ' ')) != 0) break;
    out.replace(at - static_cast<size_t>(extra), wider.size(), wider);
    return;
  }
  out.replace(at, static_cast<size_t>(s.width), text);
}

void Line::render(std::string& out, int pages, int lines) const {
  const size_t start = out.size();
  out += fixed_;
  // Fields that may reach left come last, onto the row as the others left it.
  for (const Slot& s : slots_) {
    if (s.reach == 0) out.replace(start + s.at, static_cast<size_t>(s.width), shown(s, s.width, pages, lines));
  }
  for (const Slot& s : slots_) {
    if (s.reach > 0) place_reaching(out, start, s, pages, lines);
  }
}

std::string Line::text(int pages, int lines) const {
  std::string out;
  render(out, pages, lines);
  return out;
}

Report::Report(const ReportDef& def, Place place) : def_(def), place_(std::move(place)) {
  if (def_.header) header_.emplace(*def_.header);
  if (def_.footer) footer_.emplace(*def_.footer);
}

Report::~Report() { abandon(); }

void Report::abandon() {
  if (is_open()) flush();
  for (Output& o : out_) {
    o.file.reset();
    o.buf.clear();
  }
}

Line& Report::header() {
  if (!header_) throw std::logic_error("report without a page header");
  return *header_;
}

Line& Report::footer() {
  if (!footer_) throw std::logic_error("report without a page footer");
  return *footer_;
}

// Opens the file `device` names: "+name" appends to it, "name" writes it
// afresh; a name ending in .csv takes the CSV, which begins with its header
// row unless it is appended to a file that holds something already.
IoStatus Report::open_output(const std::string& device, Output& out) {
  std::string name(rtrim(device));
  bool append = false;
  if (!name.empty() && name.front() == '+') {
    append = true;
    size_t b = name.find_first_not_of(' ', 1);
    name = b == std::string::npos ? std::string() : name.substr(b);
  }
  if (name.empty()) return IoStatus{EINVAL, "no report file name"};
  out.path = (name.front() == '/' || place_.dir.empty()) ? name : place_.dir + "/" + name;
  Env* env = place_.env ? place_.env : posix_env();
  std::unique_ptr<EnvFile> f;
  IoStatus st = env->open_or_create(out.path, &f);
  out.offset = 0;
  if (st.ok()) st = append ? f->size(&out.offset) : f->truncate(0);
  if (!st.ok()) return st;
  out.file = std::move(f);
  out.csv = is_csv_name(name);
  if (out.csv) {
    if (!csv_) csv_ = std::make_unique<CsvTable>(def_.csv);
    if (out.offset == 0) csv_->header(out.buf);
  }
  return IoStatus{};
}

IoStatus Report::open() {
  if (is_open() || !status_.ok()) return status_;
  status_ = open_output(place_.device ? place_.device() : std::string(), out_[0]);
  const std::string also = place_.also ? place_.also() : std::string();
  if (status_.ok() && !rtrim(also).empty()) status_ = open_output(also, out_[1]);
  if (!status_.ok()) {
    out_[0].file.reset();
    out_[1].file.reset();
    return status_;
  }
  page_count_ = 0;
  sheet_out_ = false;
  set_pages(0);
  set_lines(1);
  new_page();
  return status_;
}

bool Report::ready() {
  if (!is_open() && !open().ok()) return false;
  return status_.ok();
}

void Report::break_unless_fits(int lines) {
  const int len = def_.page_length;
  if (len != 0 && page_count_ > 0 && page_count_ + lines > len) {
    if (page_count_ <= len && !sheet_out_) footer_step();
    new_page();
  }
}

IoStatus Report::print(const Line& line) {
  if (!ready()) return status_;
  const int n = line.line_count();
  break_unless_fits(n);
  emit(line);
  page_count_ += n;
  set_lines(lines_ + n);
  // The report's own form feed has ended the sheet.
  const int len = def_.page_length;
  if (len != 0 && line.ends_sheet()) {
    page_count_ = std::max(page_count_, len);
    sheet_out_ = true;
  }
  return status_;
}

IoStatus Report::need(int lines) {
  if (!ready()) return status_;
  break_unless_fits(lines);
  return status_;
}

IoStatus Report::close() {
  if (!is_open() && !open().ok()) return status_;
  if (!sheet_out_) footer_step();
  flush();
  for (Output& o : out_) {
    if (!o.file) continue;
    if (status_.ok()) {
      IoStatus st = o.file->sync();
      if (!st.ok()) status_ = st;
    }
    o.file.reset();
  }
  return status_;
}

void Report::new_page() {
  set_pages(pages_ + 1);
  set_lines(1);
  if (header_) {
    emit(*header_, true);
    set_lines(header_->line_count() + 1);
  }
  page_count_ = 0;
  sheet_out_ = false;
}

void Report::footer_step() {
  if (!footer_) return;
  const int len = def_.page_length;
  const int fill = (len != 0 && page_count_ <= len) ? len - page_count_ : 0;
  for (Output& o : out_) {
    if (!o.file || o.csv) continue;
    o.buf += '\r';
    o.buf.append(static_cast<size_t>(fill), '\n');
  }
  emit(*footer_, true);
  const int grow = fill + footer_->line_count();
  page_count_ += grow;
  set_lines(lines_ + grow);
}

void Report::emit(const Line& line, bool page_part) {
  bool full = false;
  bool csv_rows = false;
  for (Output& o : out_) {
    if (!o.file) continue;
    if (!o.csv) {
      line.render(o.buf, pages_, lines_);
    } else if (!page_part) {
      // The rows once, however many files take them.
      if (!csv_rows) {
        rows_.clear();
        csv_->rows(line, rows_);
        csv_rows = true;
      }
      o.buf += rows_;
    }
    full = full || o.buf.size() >= kFlushAt;
  }
  if (full) flush();
}

void Report::flush() {
  for (Output& o : out_) {
    if (o.buf.empty()) continue;
    if (status_.ok() && o.file) {
      IoStatus st = o.file->write(o.offset, o.buf.data(), o.buf.size());
      if (st.ok()) {
        o.offset += o.buf.size();
      } else {
        status_ = st;
      }
    }
    o.buf.clear();
  }
}

void Report::set_lines(int v) {
  lines_ = v;
  if (place_.lines) *place_.lines = v;
}

void Report::set_pages(int v) {
  pages_ = v;
  if (place_.pages) *place_.pages = v;
}

}  // namespace pay::writer
