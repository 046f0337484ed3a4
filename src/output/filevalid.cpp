// FILEVALID: whether a typed name can take a copy of the report. Names are
// compared as the file system sees them (the real folder, the file a link
// leads to, the same file under another name), so no spelling reaches the
// report file or a file of any payroll: this one, its closed years, the live
// payroll seen from a closed year, or another company's directory.
#include <limits.h>

#include <vector>

#include "data/payroll_names.h"
#include "output/output.h"
#include "output/report_file.h"
#include "platform/text.h"

namespace pay {

namespace {

// The path with its links resolved; empty when it leads nowhere.
std::string real(Env& env, const std::string& path) {
  std::string r;
  return env.real_path(path, &r).ok() ? r : std::string();
}

bool same_file(Env& env, const FileInfo& a, const std::string& path) {
  FileInfo b;
  return env.stat(path, &b).ok() && a.same_file(b);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The names of the files a payroll keeps in its data directory.
std::vector<std::string> program_files() {
  std::vector<std::string> names = {kHelpFileName, kPortMapFile, Stations::kFileName, Claims::kFileName};
  for (const FileDesc& f : file_catalog()) {
    const std::string& n = f.def.file_name;
    names.push_back(n);
    names.push_back(n.substr(0, n.find('.')) + ".IDX");
  }
  return names;
}

// The directories whose payroll files the data directory knows by inode: its
// own, the live payroll's when it is a closed year, and its closed years.
std::vector<std::string> payroll_dirs(Env& env, const std::string& data_dir) {
  std::vector<std::string> dirs = {data_dir};
  const std::string parent = folder_of(data_dir);
  if (is_closed_year_name(base_of(data_dir)) && holds_payroll(parent)) dirs.push_back(parent);
  std::vector<DirEntry> entries;
  if (env.list_dir(data_dir, &entries).ok())
    for (const DirEntry& e : entries)
      if (e.is_dir && is_closed_year_name(e.name)) dirs.push_back(data_dir + "/" + e.name);
  return dirs;
}

// Whether the file at `target` (a real path: the file, or where a new one
// would be made) belongs to a payroll: a control name of the program
// anywhere; a payroll's file name in a directory that holds a payroll or
// inside the data directory; anything in a payroll's closed-year or backup
// folder.
bool payroll_target(const std::string& target, const std::string& data_dir) {
  const std::string folder = folder_of(target);
  const std::string base = base_of(target);
  if (is_control_name(base)) return true;
  for (size_t from = 1; from < folder.size();) {
    size_t to = folder.find('/', from);
    if (to == std::string::npos) to = folder.size();
    if (is_control_name(folder.substr(from, to - from))) return true;
    from = to + 1;
  }
  if (is_payroll_file_name(base) && (holds_payroll(folder) || folder == data_dir || folder.starts_with(data_dir + "/")))
    return true;
  const std::string folder_name = upper(base_of(folder));
  return (is_closed_year_name(folder_name) || folder_name == kBackupFolder) && folder != "/" &&
         holds_payroll(folder_of(folder));
}

Status refused(std::string why) { return Status::Error(kNameRefused, std::move(why)); }

}  // namespace

Status FILEVALID(const Session& s, std::string* typed) {
  Env& env = *s.env;
  *typed = std::string(trim_blanks(*typed));
  const std::string& name = *typed;
  if (name.empty()) {
    return refused("Type the name of a file");
  }
  for (unsigned char c : name)
    if (c < 32 || c == 127) {
      return refused("Not a usable file name");
    }
  if (name.back() == '/') {
    return refused("That is a folder, not a file");
  }
  const std::string path = report_path(s, name);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = path.substr(slash + 1);
  if (base == "." || base == "..") {
    return refused("That is a folder, not a file");
  }
  if (base.size() > NAME_MAX) {
    return refused("The file name is too long");
  }
  const std::string real_folder = real(env, folder);
  FileInfo fst;
  if (real_folder.empty() || !env.stat(real_folder, &fst).ok() || !fst.is_dir) {
    return refused("No such folder: " + folder);
  }

  // Where the name leads: through a link to the file behind it.
  std::string target = real_folder + "/" + base;
  FileInfo st;
  const bool exists = env.stat(path, &st).ok();
  if (exists) {
    target = real(env, path);
    if (st.is_dir) {
      return refused("That is a folder, not a file");
    }
    if (!st.is_file) {
      return refused("Not a plain file: choose another name");
    }
  } else if (env.lstat(path, &st).ok()) {
    return refused("The name leads nowhere (a broken link)");
  }

  // The report file and its CSV beside it.
  const std::string report_file = report_path(s, s.MEM.DEVICE.view());
  for (const std::string& report : {report_file, csv_beside(report_file)}) {
    const std::string real_report = real(env, report);
    if ((exists && same_file(env, st, report)) || target == real_report || target == report) {
      return refused("That is the report file itself");
    }
  }
  const std::string data_dir = real(env, s.dir);
  // The report file's own name in the data directory, where a station that
  // has no directory of its own writes its reports.
  if ((upper(base) == "DEVICE.PRN" || upper(base) == "DEVICE.CSV") && real_folder == data_dir) {
    return refused("The name of the report file: choose another");
  }
  bool payroll = payroll_target(target, data_dir);
  if (exists)
    for (const std::string& d : payroll_dirs(env, data_dir))
      for (const std::string& f : program_files())
        if (same_file(env, st, d + "/" + f)) payroll = true;
  if (payroll) {
    return refused("A file of a payroll: choose another");
  }

  if (exists ? !env.may_write(path, false) : !env.may_write(real_folder, true)) {
    return refused(exists ? "The file cannot be written" : "No file can be made in " + folder);
  }
  return Status();
}

}  // namespace pay
