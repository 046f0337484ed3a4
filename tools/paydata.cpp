// paydata: looks into the payroll data files.
//
//   paydata [-d DIR] dump  FILE    every record, field by field (bank account
//                                  numbers masked: their last four characters)
//   paydata [-d DIR] check FILE    compare the keys with the records
//   paydata [-d DIR] build FILE    rebuild the keys from the records
//   paydata [-d DIR] salvage FILE  copy every readable record into a new file,
//                                  name each damaged slot, keep the old file
//   paydata list                   the files and their keys
//   paydata [-d DIR] tables export FILE
//                                  the tax tables as text (data/tax_tables_text.h)
//   paydata [-d DIR] tables import FILE
//                                  checks the text whole, then replaces the tax
//                                  names of the file with what it says; nothing
//                                  changes when a line is wrong (its number and
//                                  reason are said)
//   paydata [-d DIR] audit verify  checks the chain of the audit journal
//                                  (data/journal.h) and says each place it
//                                  breaks: the line, the entry and why
//   paydata [-d DIR] station COMMAND [ARG...]
//                                  runs COMMAND as a station signed on to DIR
//                                  (a seat and the shared lock of STATIONS.LCK);
//                                  refused while a new year or a restore runs
//   paydata [-d DIR] alone COMMAND [ARG...]
//                                  runs COMMAND while no other station is signed
//                                  on to DIR or to one of its closed-year folders
//                                  (the stations lock held exclusively, as a new
//                                  year holds it); refused with their count
//
// FILE is a prefix (MST) or a file name (MSTEMP.DAT), in any case; "all" means
// every file, and `check all` also checks the payroll's own rules across the
// files (data/payroll_check.h): pay lines that belong to no stored check,
// checks whose lines do not add up to their totals, year-to-date gross that
// is not the sum of the employee's checks, and the audit journal's chain.
// Exit status: 0 success, 1 a problem found or an error, 2 usage;
// station and alone return COMMAND's status, or 3 when refused.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "data/files.h"
#include "data/journal.h"
#include "data/payroll_check.h"
#include "data/payroll_names.h"
#include "data/stations.h"
#include "data/tax_tables_text.h"
#include "reports/deposit.h"

using namespace pay;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: paydata [-d DIR] dump|check|build|salvage FILE\n"
               "       paydata list\n"
               "       paydata [-d DIR] tables export|import FILE\n"
               "       paydata [-d DIR] audit verify\n"
               "       paydata [-d DIR] station|alone COMMAND [ARG...]\n"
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

// Bank account numbers are dumped masked as everywhere but the screens that
// change them: a dump gets copied into mails and tickets.
bool is_account_number(const FieldDesc& f) {
  const std::string_view n = f.name;
  return n == "DDA:ACCT1" || n == "DDA:ACCT2" || n == "BNK:BALACCT";
}

// paydata audit verify: 0 when the chain holds (or there is no journal yet).
int verify_audit(const std::string& dir) {
  Journal j(nullptr, dir, kAuditJournal);
  std::vector<JournalBreak> breaks;
  int64_t entries = 0;
  if (Status st = j.verify(&breaks, &entries); !st.ok()) {
    std::printf("%s: %s\n", kAuditJournal, st.text().c_str());
    return 1;
  }
  for (const JournalBreak& b : breaks)
    std::printf("%s: line %lld: %s\n", kAuditJournal, (long long)b.line, b.why.c_str());
  if (breaks.empty()) std::printf("%s: %lld entries, the chain holds\n", kAuditJournal, (long long)entries);
  warn_if_others_can_read(dir + "/" + kAuditJournal);
  return breaks.empty() ? 0 : 1;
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
        if (is_account_number(fl)) v = masked_account(v);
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
    if (problems.empty())
      std::printf("%s: ok, %lld records\n", fd.def.file_name.c_str(), static_cast<long long>(f.records()));
    f.close();
    return problems.empty() ? 0 : 1;
  }
  int err = f.error();
  if (err) std::fprintf(stderr, "%s: %s\n", fd.def.file_name.c_str(), f.error_text().c_str());
  f.close();
  return err ? 1 : 0;
}

// `paydata tables export|import FILE`. The tax names and brackets must be
// there; the files of the annual percentage method are created when missing,
// as the program's start-up creates them.
int tables(const std::string& dir, const std::string& cmd, const std::string& path) {
  TxpFile txp;
  TaxFile tax;
  TxmFile txm;
  TpcFile tpc;
  FileOptions o;
  o.dir = dir;
  o.hold_wait = 60;
  for (DataFile* f : std::vector<DataFile*>{&txp, &tax, &txm, &tpc}) {
    f->set_options(o);
    f->open();
    if (f->error() == kFileNotFound && (f == &txm || f == &tpc)) {
      f->create();
      if (f->error() == 0) f->open();
    }
    if (f->error()) {
      std::fprintf(stderr, "%s: %s\n", f->def().file_name.c_str(), f->error_text().c_str());
      return 1;
    }
  }
  const TaxTableFiles files{txp, tax, txm, tpc};
  if (cmd == "export") {
    std::string text;
    if (Status st = export_tax_tables(files, &text); !st.ok()) {
      std::fprintf(stderr, "paydata: %s\n", st.text().c_str());
      return 1;
    }
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "paydata: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    std::printf("%s: tax tables written\n", path.c_str());
    return 0;
  }
  FILE* in = std::fopen(path.c_str(), "r");
  if (!in) {
    std::fprintf(stderr, "paydata: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
  const bool read_error = std::ferror(in);
  std::fclose(in);
  if (read_error) {
    std::fprintf(stderr, "paydata: cannot read %s\n", path.c_str());
    return 1;
  }
  // Journaled before the tables change: the sum of the tables as they were
  // tells start-up, after a stop, whether the import went through.
  std::string before;
  if (Status st = export_tax_tables(files, &before); !st.ok()) {
    std::fprintf(stderr, "paydata: %s; nothing changed\n", st.text().c_str());
    return 1;
  }
  Journal journal(nullptr, dir, kAuditJournal);
  JournalEntry announced{.time = journal_time(std::time(nullptr)),
                         .station = journal_station(),
                         .state = kUnconfirmed,
                         .kind = "TAX TABLES IMPORTED",
                         .op = 'E',
                         .file = "TAX",
                         .key = path.substr(path.rfind('/') + 1),
                         .changes = {{"TABLES", tax_tables_sum(before), ""}}};
  if (Status st = journal.append(&announced, true); !st.ok()) {
    std::fprintf(stderr, "paydata: %s; nothing changed\n", st.text().c_str());
    return 1;
  }
  std::vector<std::string> replaced;
  const Status imported = import_tax_tables(files, text, &replaced);
  std::string names;
  for (const std::string& n : replaced) names += " " + n;
  std::string after;
  JournalEntry settled = announced;
  settled.state = imported.ok() ? kConfirmed : kCancelled;
  settled.ref = announced.seq;
  settled.time = journal_time(std::time(nullptr));
  settled.changes.clear();
  if (imported.ok() && export_tax_tables(files, &after).ok())
    settled.changes = {{"TABLES", announced.changes[0].before, tax_tables_sum(after)}, {"NAMES", "", names}};
  // Not written: start-up settles the announcement against the tables.
  (void)journal.append(&settled, true);
  if (!imported.ok()) {
    std::fprintf(stderr, "%s: %s; nothing changed\n", path.c_str(), imported.text().c_str());
    return 1;
  }
  std::printf("%s: tax tables replaced:%s\n", path.c_str(), names.empty() ? " none" : names.c_str());
  return 0;
}

// The payroll's rules across the pay checks, pay lines and cards.
int check_payroll_rules(const std::string& dir) {
  PayrollFindings f = check_payroll(dir);
  for (const auto& p : f.problems) std::printf("%s\n", p.c_str());
  if (!f.error.empty()) {
    std::fprintf(stderr, "payroll: %s\n", f.error.c_str());
    return 1;
  }
  if (f.problems.empty()) std::printf("payroll: ok, %d checks, %d pay lines, %d cards\n", f.checks, f.lines, f.cards);
  return f.problems.empty() ? 0 : 1;
}

// --- station, alone: a command run under the stations lock (PAYBAKUP) -------
//
// A script cannot take the open-file-description locks of STATIONS.LCK
// (data/stations.h) itself, so this process takes them and runs the command
// as its child, holding them until the command has ended. Meanwhile it
// ignores the signals of the keyboard and of a hang-up and a plain kill, so
// the lock cannot go while the command still works on the files.

constexpr int kRefused = 3;

// NEWYEAR's words for the stations that keep it from starting.
std::string others_signed_on(int n) {
  return n == 1 ? "1 Other Station Is Signed On" : std::to_string(n) + " Other Stations Are Signed On";
}

// The closed-year folders of `dir` in which a program has signed on at some
// time (they have a STATIONS.LCK): one may be running there now.
std::vector<std::string> closed_years_with_stations(const std::string& dir) {
  std::vector<std::string> found;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!is_closed_year_name(name)) continue;
    struct stat st;
    const std::string sub = dir + "/" + name;
    if (::lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (::lstat((sub + "/" + Stations::kFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(name);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

// Runs argv[0] with its arguments and waits for it; its exit status, 128 + the
// signal that ended it, or 127 when it cannot be started.
int run_child(char** argv) {
  const int signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  struct sigaction ignore {
  }, old[4];
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < 4; ++i) ::sigaction(signals[i], &ignore, &old[i]);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::fprintf(stderr, "paydata: cannot start %s: %s\n", argv[0], std::strerror(errno));
    return 1;
  }
  if (pid == 0) {
    for (int i = 0; i < 4; ++i) ::sigaction(signals[i], &old[i], nullptr);  // the command's as they came
    ::execvp(argv[0], argv);
    std::fprintf(stderr, "paydata: cannot run %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
  }
  int ws = 0;
  while (::waitpid(pid, &ws, 0) < 0)
    if (errno != EINTR) return 1;
  if (WIFEXITED(ws)) return WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
  return 1;
}

// paydata station|alone COMMAND...: see the top of the file.
int hold_stations(const std::string& dir, bool alone, char** argv) {
  std::vector<std::string> where = {""};  // "" is `dir` itself
  if (alone)
    for (const std::string& y : closed_years_with_stations(dir)) where.push_back(y);
  std::vector<std::unique_ptr<Stations>> held;
  bool refused = false;
  for (const std::string& w : where) {
    auto st = std::make_unique<Stations>(nullptr, w.empty() ? dir : dir + "/" + w);
    IoStatus s = st->open();
    if (!s.ok()) {
      std::fprintf(stderr, "paydata: %s\n", s.msg.c_str());
      return 1;
    }
    if (alone ? !st->try_exclusive() : !st->try_shared()) {
      refused = true;
      if (alone)
        std::fprintf(stderr, "%s%s\n", others_signed_on(std::max(1, st->others())).c_str(),
                     w.empty() ? "" : (" In " + w).c_str());
      else
        std::fprintf(stderr, "Another Station Is Starting A New Year Or Restoring The Data\n");
    }
    held.push_back(std::move(st));
  }
  if (refused) return kRefused;
  return run_child(argv);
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
  if (i < argc && (std::strcmp(argv[i], "station") == 0 || std::strcmp(argv[i], "alone") == 0)) {
    if (i + 1 >= argc) return usage();
    return hold_stations(dir, std::strcmp(argv[i], "alone") == 0, argv + i + 1);
  }
  if (i < argc && std::strcmp(argv[i], "tables") == 0) {
    if (argc - i != 3 || (std::strcmp(argv[i + 1], "export") != 0 && std::strcmp(argv[i + 1], "import") != 0))
      return usage();
    return tables(dir, argv[i + 1], argv[i + 2]);
  }
  if (i < argc && std::strcmp(argv[i], "audit") == 0) {
    if (argc - i != 2 || std::strcmp(argv[i + 1], "verify") != 0) return usage();
    return verify_audit(dir);
  }
  if (argc - i != 2) return usage();
  std::string cmd = argv[i], name = argv[i + 1];
  if (cmd != "dump" && cmd != "check" && cmd != "build" && cmd != "salvage") return usage();
  if (name == "all" || name == "ALL") {
    if (cmd == "salvage") return usage();  // one file at a time, on purpose
    int rc = 0;
    for (const auto& f : file_catalog()) rc |= run(cmd, f, dir);
    if (cmd == "check") rc |= check_payroll_rules(dir) | verify_audit(dir);
    return rc;
  }
  const FileDesc* fd = find_file(name);
  if (!fd) {
    std::fprintf(stderr, "paydata: unknown file \"%s\" (try: paydata list)\n", name.c_str());
    return 1;
  }
  return run(cmd, *fd, dir);
}
