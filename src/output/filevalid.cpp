// FILEVALID: whether a typed name can take a copy of the report. Names are
// compared as the file system sees them (the real folder, the file a link
// leads to, the same file under another name), so no spelling reaches the
// report file or the payroll's own files.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output/output.h"
#include "output/report_file.h"

namespace pay {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string real(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool same_file(const struct stat& a, const std::string& path) {
  struct stat b;
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names of the files the payroll keeps in its data directory.
std::vector<std::string> program_files() {
  std::vector<std::string> names = {"PAY.HLP", kPortMapFile};
  for (const FileDesc& f : file_catalog()) {
    const std::string& n = f.def.file_name;
    names.push_back(n);
    names.push_back(n.substr(0, n.find('.')) + ".IDX");
  }
  return names;
}

}  // namespace

std::string FILEVALID(const Session& s, const std::string& typed, std::string* error) {
  error->clear();
  std::string name = typed;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  size_t lead = name.find_first_not_of(' ');
  name = lead == std::string::npos ? std::string() : name.substr(lead);
  if (name.empty()) {
    *error = "Type the name of a file";
    return name;
  }
  for (unsigned char c : name)
    if (c < 32 || c == 127) {
      *error = "Not a usable file name";
      return name;
    }
  if (name.back() == '/') {
    *error = "That is a folder, not a file";
    return name;
  }
  const std::string path = report_path(s, name);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = path.substr(slash + 1);
  if (base == "." || base == "..") {
    *error = "That is a folder, not a file";
    return name;
  }
  if (base.size() > NAME_MAX) {
    *error = "The file name is too long";
    return name;
  }
  const std::string real_folder = real(folder);
  struct stat fst;
  if (real_folder.empty() || ::stat(real_folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode)) {
    *error = "No such folder: " + folder;
    return name;
  }

  // Where the name leads: through a link to the file behind it.
  std::string target = real_folder + "/" + base;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    target = real(path);
    if (S_ISDIR(st.st_mode)) {
      *error = "That is a folder, not a file";
      return name;
    }
    if (!S_ISREG(st.st_mode)) {
      *error = "Not a plain file: choose another name";
      return name;
    }
  } else if (::lstat(path.c_str(), &st) == 0) {
    *error = "The name leads nowhere (a broken link)";
    return name;
  }

  const std::string report = report_path(s, s.MEM.DEVICE.view());
  const std::string real_report = real(report);
  if ((exists && same_file(st, report)) || target == real_report || target == report) {
    *error = "That is the report file itself";
    return name;
  }
  const std::string data_dir = real(s.dir);
  const size_t tslash = target.rfind('/');
  const std::string target_folder = tslash == 0 ? "/" : target.substr(0, tslash);
  const std::string target_base = upper(target.substr(tslash + 1));
  bool payroll = false;
  for (const std::string& f : program_files()) {
    if (target_folder == data_dir && target_base == f) payroll = true;
    if (exists && same_file(st, s.dir + "/" + f)) payroll = true;
  }
  // The kinds of file the payroll keeps, here and in the folders inside the
  // data directory (a closed year's copy is a data directory of its own).
  if (target_folder == data_dir || target_folder.starts_with(data_dir + "/")) {
    for (const char* ext : {".DAT", ".IDX", ".HLP", ".LCK"})
      if (target_base.ends_with(ext)) payroll = true;
  }
  if (payroll) {
    *error = "A file of the payroll data: choose another";
    return name;
  }

  if (exists ? ::access(path.c_str(), W_OK) != 0 : ::access(real_folder.c_str(), W_OK | X_OK) != 0) {
    *error = exists ? "The file cannot be written" : "No file can be made in " + folder;
    return name;
  }
  return name;
}

}  // namespace pay
