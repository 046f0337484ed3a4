#include "output/printer_defs.h"

#include <cctype>
#include <cstring>
#include <map>

#include "platform/text.h"

namespace pay {

namespace {

constexpr const char* kAsciiNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

size_t control_width(int n) { return n <= 2 ? 40 : 10; }
size_t control_offset(int n) { return n == 1 ? 0 : n == 2 ? 40 : 80 + size_t(n - 3) * 10; }

// The bytes a control string's value names; false with the reason.
bool parse_bytes(std::string_view v, std::string* out, std::string* why) {
  while (!(v = trim_space(v)).empty()) {
    if (v.front() == '"') {
      size_t end = v.find('"', 1);
      if (end == std::string_view::npos) {
        *why = "a quoted text without its closing quote";
        return false;
      }
      out->append(v.substr(1, end - 1));
      v.remove_prefix(end + 1);
      continue;
    }
    size_t end = 0;
    while (end < v.size() && !std::isspace(static_cast<unsigned char>(v[end])) && v[end] != '"') ++end;
    std::string tok(v.substr(0, end));
    v.remove_prefix(end);
    if (std::isdigit(static_cast<unsigned char>(tok[0]))) {
      int n = 0;
      for (char c : tok) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || (n = n * 10 + (c - '0')) > 255) {
          *why = "not a byte: " + tok;
          return false;
        }
      }
      out->push_back(char(n));
      continue;
    }
    bool found = tok == "DEL";
    if (found) out->push_back(char(127));
    for (int i = 0; i < 32 && !found; ++i)
      if (tok == kAsciiNames[i]) {
        out->push_back(char(i));
        found = true;
      }
    if (!found) {
      *why = "unknown byte name: " + tok;
      return false;
    }
  }
  return true;
}

template <typename F>
Status each_line(std::string_view text, F f) {
  int no = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = trim_space(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++no;
    if (line.empty() || line.front() == '#') continue;
    std::string why;
    if (!f(line, &why)) return Status::Error(kDefinitionRefused, "line " + std::to_string(no) + ": " + why);
  }
  return Status();
}

}  // namespace

const std::array<const char*, 35>& control_field_names() {
  static const std::array<const char*, 35> names = {
      "SETUPX",    "FINISHUPX",  "PICAX",      "ELITEX",    "COND_BEGX", "COND_ENDX", "DBW_BEGX",
      "DBW_ENDX",  "SUPER_BEGX", "SUPER_ENDX", "SUB_BEGX",  "SUB_ENDX",  "ENH_BEGX",  "ENH_ENDX",
      "EMP_BEGX",  "EMP_ENDX",   "ITA_BEGX",   "ITA_ENDX",  "UTLX",      "NLQX",      "HSDX",
      "UND_BEGX",  "UND_ENDX",   "CHR1X",      "CHR2X",     "CHR3X",     "CHR4X",     "USR1_BEGX",
      "USR1_ENDX", "USR2_BEGX",  "USR2_ENDX",  "USR3_BEGX", "USR3_ENDX", "USR4_BEGX", "USR4_ENDX"};
  return names;
}

Status parse_printer_defs(std::string_view text, std::vector<PrinterDef>* defs) {
  defs->clear();
  std::map<std::string, int> seen;
  return each_line(text, [&](std::string_view line, std::string* why) {
    if (line.front() == '[') {
      if (line.back() != ']') {
        *why = "a printer's name ends with ']'";
        return false;
      }
      std::string id(trim_space(line.substr(1, line.size() - 2)));
      if (id.empty() || id.size() > 20) {
        *why = "a printer's name has 1 to 20 characters";
        return false;
      }
      if (seen[id]++) {
        *why = "a second definition of " + id;
        return false;
      }
      defs->push_back({id, {}});
      return true;
    }
    if (defs->empty()) {
      *why = "a control string before the first [PRINTER NAME]";
      return false;
    }
    size_t eq = line.find('=');
    std::string field(trim_space(line.substr(0, eq)));
    const auto& names = control_field_names();
    int n = 0;
    for (int i = 0; i < 35; ++i)
      if (eq != std::string_view::npos && field == names[size_t(i)]) n = i + 1;
    if (n == 0) {
      *why = "expected FIELD = bytes with a control string's field, not: " + field;
      return false;
    }
    std::string bytes;
    if (!parse_bytes(line.substr(eq + 1), &bytes, why)) return false;
    if (bytes.size() > control_width(n)) {
      *why = field + " holds at most " + std::to_string(control_width(n)) + " bytes";
      return false;
    }
    if (!bytes.empty() && bytes.back() == ' ') {
      *why = field + " ends in a blank, which is never sent";
      return false;
    }
    defs->back().controls[size_t(n - 1)] = bytes;
    return true;
  });
}

Status parse_port_names(std::string_view text, std::vector<std::string>* ports) {
  ports->clear();
  return each_line(text, [&](std::string_view line, std::string* why) {
    if (line.size() > 4 || line.find(' ') != std::string_view::npos) {
      *why = "a port name has 1 to 4 characters and no blank";
      return false;
    }
    ports->emplace_back(line);
    return true;
  });
}

void fill_record(const PrinterDef& def, PrnRec* rec) {
  rec->ID = def.id;
  char* base = reinterpret_cast<char*>(rec) + 20;
  for (int n = 1; n <= 35; ++n) {
    char* f = base + control_offset(n);
    std::memset(f, ' ', control_width(n));
    const std::string& c = def.controls[size_t(n - 1)];
    std::memcpy(f, c.data(), c.size());
  }
}

std::string control_string(const PrnRec& rec, int n) { return rec.control(n); }

Status install_reference_data(PrnFile& prn, PorFile& por, const std::vector<PrinterDef>& defs,
                              const std::vector<std::string>& ports) {
  if (prn.records() == 0) {
    for (const PrinterDef& d : defs) {
      prn.clear();
      fill_record(d, &static_cast<PrnRec&>(prn));
      prn.add();
      if (prn.error()) return Status::Error(prn.error(), "QZMPNTR: " + prn.error_text());
    }
  }
  if (por.records() == 0) {
    for (const std::string& p : ports) {
      por.clear();
      por.NAME = p;
      por.add();
      if (por.error()) return Status::Error(por.error(), "QZMPORT: " + por.error_text());
    }
  }
  return Status();
}

}  // namespace pay
