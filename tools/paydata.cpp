// paydata: looks into the payroll data files.
//
//   paydata [-d DIR] dump  FILE    every record, field by field
//   paydata [-d DIR] check FILE    compare the keys with the records
//   paydata [-d DIR] build FILE    rebuild the keys from the records
//   paydata [-d DIR] salvage FILE  copy every readable record into a new file,
//                                  name each damaged slot, keep the old file
//   paydata list                   the files and their keys
//
// FILE is a prefix (MST) or a file name (MSTEMP.DAT), in any case; "all" means
// every file, and `check all` also checks the payroll's own rules across the
// files (data/payroll_check.h): pay lines that belong to no stored check,
// checks whose lines do not add up to their totals, year-to-date gross that
// is not the sum of the employee's checks. Exit status: 0 success, 1 a problem found or an error, 2 usage.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/files.h"
#include "data/payroll_check.h"

using namespace pay;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: paydata [-d DIR] dump|check|build|salvage FILE\n"
               "       paydata list\n"
               "FILE is a prefix such as MST or a file name such as MSTEMP.DAT, or \"all\".\n");
  return 2;
}

// Payroll data holds wages and social security numbers: a file that every
// account of the machine can read is worth a warning.
void warn_if_others_can_read(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 0007) == 0) return;
  auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::printf("%s: warning: other accounts of this machine can %s it (mode %03o); chmod o-rwx %s\n", name.c_str(),
              (st.st_mode & 0002) ? "read and change" : "read", unsigned(st.st_mode & 0777), name.c_str());
}

int run(const std::string& cmd, const FileDesc& fd, const std::string& dir) {
  std::vector<uint8_t> buf(fd.def.record_length, ' ');
  DataFile f(fd.def, buf.data());
  FileOptions o;
  o.dir = dir;
  f.set_options(o);
  if (cmd == "salvage") {
    std::vector<int32_t> damaged;
    std::string kept;
    f.salvage(&damaged, &kept);
    for (int32_t rn : damaged) std::printf("%s: record %d is damaged; not copied\n", fd.def.file_name.c_str(), rn);
    if (f.error()) {
      std::fprintf(stderr, "%s: %s\n", fd.def.file_name.c_str(), f.error_text().c_str());
      return 1;
    }
    f.open();
    std::printf("%s: %lld records copied, %zu damaged; the old file is %s\n", fd.def.file_name.c_str(),
                static_cast<long long>(f.records()), damaged.size(), kept.c_str());
    f.close();
    return 0;
  }
  if (cmd == "build") {
    f.build();
    if (f.error()) {
      std::fprintf(stderr, "%s: %s\n", fd.def.file_name.c_str(), f.error_text().c_str());
      return 1;
    }
    std::printf("%s: keys rebuilt\n", fd.def.file_name.c_str());
    return 0;
  }
  f.open();
  if (f.error()) {
    std::fprintf(stderr, "%s: %s (error %d)\n", fd.def.file_name.c_str(), f.error_text().c_str(), f.error());
    return 1;
  }
  if (cmd == "dump") {
    std::printf("# %s: %lld records\n", fd.def.file_name.c_str(), static_cast<long long>(f.records()));
    f.scan([&](int32_t recno, const uint8_t* rec) {
      std::printf("record %d\n", recno);
      for (const auto& fl : fd.fields) {
        std::string v = field_value(fl, rec);
        if (fl.type == FieldDesc::Text || fl.type == FieldDesc::Group)
          std::printf("  %-16s \"%s\"\n", fl.name, v.c_str());
        else
          std::printf("  %-16s %s\n", fl.name, v.c_str());
      }
    });
  } else {
    warn_if_others_can_read(f.path());
    warn_if_others_can_read(f.key_path());
    auto problems = f.check();
    for (const auto& p : problems) std::printf("%s: %s\n", fd.def.file_name.c_str(), p.c_str());
    if (problems.empty()) std::printf("%s: ok, %lld records\n", fd.def.file_name.c_str(), static_cast<long long>(f.records()));
    f.close();
    return problems.empty() ? 0 : 1;
  }
  int err = f.error();
  if (err) std::fprintf(stderr, "%s: %s\n", fd.def.file_name.c_str(), f.error_text().c_str());
  f.close();
  return err ? 1 : 0;
}

// The payroll's rules across the pay checks, pay lines and cards.
int check_payroll_rules(const std::string& dir) {
  PayrollFindings f = check_payroll(dir);
  for (const auto& p : f.problems) std::printf("%s\n", p.c_str());
  if (!f.error.empty()) {
    std::fprintf(stderr, "payroll: %s\n", f.error.c_str());
    return 1;
  }
  if (f.problems.empty())
    std::printf("payroll: ok, %d checks, %d pay lines, %d cards\n", f.checks, f.lines, f.cards);
  return f.problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "-d") == 0) {
    dir = argv[i + 1];
    i += 2;
  }
  if (i < argc && std::strcmp(argv[i], "list") == 0) {
    for (const auto& f : file_catalog()) {
      std::printf("%s %s record %u bytes\n", f.def.prefix.c_str(), f.def.file_name.c_str(), f.def.record_length);
      for (const auto& k : f.def.keys)
        std::printf("  key %s%s%s\n", k.name.c_str(), k.unique ? " unique" : " duplicates",
                    k.all_records ? "" : " blank-excluded");
    }
    return 0;
  }
  if (argc - i != 2) return usage();
  std::string cmd = argv[i], name = argv[i + 1];
  if (cmd != "dump" && cmd != "check" && cmd != "build" && cmd != "salvage") return usage();
  if (name == "all" || name == "ALL") {
    if (cmd == "salvage") return usage();  // one file at a time, on purpose
    int rc = 0;
    for (const auto& f : file_catalog()) rc |= run(cmd, f, dir);
    if (cmd == "check") rc |= check_payroll_rules(dir);
    return rc;
  }
  const FileDesc* fd = find_file(name);
  if (!fd) {
    std::fprintf(stderr, "paydata: unknown file \"%s\" (try: paydata list)\n", name.c_str());
    return 1;
  }
  return run(cmd, *fd, dir);
}
