#include "data/payroll_names.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "data/claims.h"
#include "data/files.h"
#include "data/stations.h"

namespace pay {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool is_control_name(std::string_view name) {
  const std::string u = upper(name);
  return u == kNewYearMark || u == kNewYearMarkTemp || u == kNewYearStaging || u == kRestoreMark ||
         u == kRestoreMarkTemp;
}

bool is_closed_year_name(std::string_view name) {
  const std::string u = upper(name);
  const std::string_view prefix = kClosedYearPrefix;
  if (!u.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(u).substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return rest.size() == 4 && all_digits(rest);
  return dash == 4 && all_digits(rest.substr(0, 4)) && all_digits(rest.substr(5));
}

bool is_payroll_file_name(std::string_view name) {
  const std::string u = upper(name);
  if (u == kHelpFileName || u == kPortMapFile || u == Stations::kFileName || u == Claims::kFileName ||
      u == kAuditJournal || u == kAuditJournalTemp)
    return true;
  for (const char* ext : {".DAT", ".IDX", ".LCK", ".JNL"})
    if (u.ends_with(ext)) return true;
  for (const FileDesc& f : file_catalog()) {
    const std::string& n = f.def.file_name;  // "MSTEMP.DAT"
    const std::string stem = n.substr(0, n.find('.'));
    // The key file and the salvage copies of the file.
    if (u == stem + ".IDX" || u == n + ".NEW") return true;
    if (u.starts_with(n + ".OLD")) {
      const std::string_view rest = std::string_view(u).substr(n.size() + 4);
      if (rest.empty() || all_digits(rest)) return true;
    }
  }
  return false;
}

bool holds_payroll(const std::string& dir) {
  struct stat st;
  return ::stat((dir + "/" + kCompanyFileName).c_str(), &st) == 0;
}

int closed_year_of(const std::string& dir) {
  char real[PATH_MAX];
  std::string d = ::realpath(dir.c_str(), real) ? std::string(real) : dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const std::string name = d.substr(d.rfind('/') + 1);  // the whole of a name without a '/'
  // "dir/.." is the directory above as the file system sees it, also for a
  // relative or linked path.
  if (!is_closed_year_name(name) || !holds_payroll(d + "/..")) return 0;
  return std::stoi(name.substr(std::string_view(kClosedYearPrefix).size(), 4));
}

std::string linked_payroll_file(const std::string& dir) {
  for (const FileDesc& f : file_catalog()) {
    const std::string& n = f.def.file_name;
    for (const std::string& name : {n, n.substr(0, n.find('.')) + ".IDX"}) {
      struct stat st;
      if (::lstat((dir + "/" + name).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return name;
    }
  }
  return {};
}

}  // namespace pay
