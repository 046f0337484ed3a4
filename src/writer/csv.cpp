#include "writer/csv.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "data/dates.h"
#include "data/field.h"
#include "platform/cp437.h"

namespace pay::writer {

namespace {

bool is_number_kind(Kind k) { return k == Kind::Amount || k == Kind::Rate || k == Kind::Count; }

std::string_view trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A number with the format's decimals and nothing else: "-1234.50",
// "0.0620", "3". Empty for a value that is no number the field could hold.
std::string plain_number(double v, const Format& f) {
  const int d = f.kind == Kind::Count ? 0 : std::clamp(f.decimals, 0, 9);
  const std::optional<int64_t> units = round_units(v, d);
  if (!units) return {};
  const bool neg = *units < 0;
  const uint64_t magnitude = neg ? 0 - static_cast<uint64_t>(*units) : static_cast<uint64_t>(*units);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < static_cast<size_t>(d) + 1) digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
  std::string s = neg ? "-" : "";
  s += digits.substr(0, digits.size() - static_cast<size_t>(d));
  if (d > 0) s += '.' + digits.substr(digits.size() - static_cast<size_t>(d));
  return s;
}

// A number field's text read as the printed field reads it (blank is 0); a
// text that is no number stays as it is.
std::string number_from_text(std::string_view v, const Format& f) {
  std::string_view t = trim(v);
  if (t.empty()) return plain_number(0, f);
  std::string_view n = t.front() == '+' ? t.substr(1) : t;
  double x = 0;
  auto res = std::from_chars(n.data(), n.data() + n.size(), x);
  if (res.ec != std::errc() || res.ptr != n.data() + n.size()) return std::string(t);
  return plain_number(x, f);
}

std::string iso_date(std::string_view text) {
  if (blank_date(text)) return {};
  const auto d = parse_date(text);
  if (!d) return std::string(trim(text));
  const auto [y, m, day] = *d;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
  return buf;
}

// Whether a value holds anything: a figure other than zero, a text.
bool holds(const std::string& v, bool number) {
  if (!number) return !v.empty();
  return std::any_of(v.begin(), v.end(), [](char c) { return c >= '1' && c <= '9'; });
}

}  // namespace

std::string csv_field(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string q = "\"";
  for (char c : field) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

bool is_csv_name(std::string_view name) {
  if (name.size() < 4) return false;
  std::string e(name.substr(name.size() - 4));
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ".csv";
}

CsvTable::CsvTable(const std::vector<std::string_view>& columns)
    : columns_(columns.begin(), columns.end()), context_(columns.size()) {}

void CsvTable::header(std::string& out) const {
  std::vector<std::string> cells;
  cells.reserve(columns_.size() + 2);
  cells.push_back("Row");
  for (const std::string& c : columns_) cells.push_back(cp437_to_utf8(c));
  cells.push_back("Value");
  row(cells, out);
}

size_t CsvTable::column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) return i;
  }
  throw std::invalid_argument("report CSV: the report has no column " + std::string(name));
}

void CsvTable::row(const std::vector<std::string>& cells, std::string& out) const {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_field(cells[i]);
  }
  out += "\r\n";
}

void CsvTable::rows(const Line& line, std::string& out) {
  if (line.parts_.empty()) return;
  // The CSV value of a cell (UTF-8), and whether it is a figure.
  auto value = [&line](const Line::CsvCell& c, bool* number) {
    *number = false;
    if (c.slot < 0) return cp437_to_utf8(trim(c.text));
    const Line::Slot& s = line.slots_[static_cast<size_t>(c.slot)];
    const double* d = std::get_if<double>(&s.value);
    const std::string* t = std::get_if<std::string>(&s.value);
    std::string v;
    if (is_number_kind(s.fmt.kind)) {
      *number = true;
      v = d ? plain_number(*d, s.fmt) : number_from_text(*t, s.fmt);
    } else if ((c.date || s.fmt.kind == Kind::Date) && t) {
      // Its control characters blank, as the text prints them.
      v = iso_date(format_text(*t, kText, static_cast<int>(t->size())));
    } else {
      v = std::string(trim(d ? format_number(*d, s.fmt, s.width) : format_text(*t, s.fmt, s.width)));
    }
    return cp437_to_utf8(v);
  };
  const size_t n = columns_.size();
  // The contexts first, so the rows of the same line follow them.
  for (size_t p = 0; p < line.parts_.size(); ++p) {
    if (line.parts_[p].role != CsvRole::Context) continue;
    for (const Line::CsvCell& c : line.cells_) {
      bool number = false;
      if (c.part == static_cast<int>(p)) context_[column(c.column)] = value(c, &number);
    }
    if (!line.parts_[p].kind.empty()) kind_ = std::string(line.parts_[p].kind);
  }
  for (size_t p = 0; p < line.parts_.size(); ++p) {
    const CsvPart& part = line.parts_[p];
    if (part.role == CsvRole::Context) continue;
    if (part.role == CsvRole::Row) {
      std::vector<std::string> cells(n + 2);
      std::vector<bool> own(n, false);
      cells[0] = part.kind.empty() ? kind_ : std::string(part.kind);
      bool any = false, items = false;
      for (const Line::CsvCell& c : line.cells_) {
        if (c.part != static_cast<int>(p)) continue;
        items = true;
        bool number = false;
        const size_t at = column(c.column);
        cells[1 + at] = value(c, &number);
        own[at] = true;
        any = any || holds(cells[1 + at], number);
      }
      if (!items || (part.skip_empty && !any)) continue;
      for (size_t i = 0; i < n; ++i) {
        if (!own[i]) cells[1 + i] = context_[i];
      }
      row(cells, out);
      continue;
    }
    // A row per figure.
    for (const Line::CsvCell& c : line.cells_) {
      if (c.part != static_cast<int>(p)) continue;
      std::vector<std::string> cells(n + 2);
      cells[0] = cp437_to_utf8(c.column);
      if (part.role == CsvRole::Figures) std::copy(context_.begin(), context_.end(), cells.begin() + 1);
      bool number = false;
      cells[n + 1] = value(c, &number);
      row(cells, out);
    }
  }
}

}  // namespace pay::writer
