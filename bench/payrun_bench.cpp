// A pay run through the pay check unit: 1,000 employees with 5 standing
// adjustments and 2 assigned taxes each, calculated and stored.
//   payrun_bench [employees] [--nosync]
// Prints the total time, the records written, the time per check and the
// syncs per check (every fdatasync the files ask the OS for, counted in the
// Env); and the audit journal's share of both (the time spent in its file's
// operations, and its syncs), with what is left without it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/counting_env.h"
#include "data/payroll_names.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "platform/memory_console.h"

using namespace pay;

using test::CountingEnv;
using test::ForwardingFile;

namespace {

using Clock = std::chrono::steady_clock;

// Counts the syncs of every file (as CountingEnv does) and times every
// operation on the audit journal's file, its opening included.
class JournalShareEnv : public CountingEnv {
 public:
  long long journal_syncs = 0;
  double journal_ms = 0;
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    if (!is_journal(p)) return CountingEnv::open_or_create(p, o);
    Timer t(this);
    IoStatus st = CountingEnv::open_or_create(p, o);
    if (st.ok()) *o = std::make_unique<File>(this, std::move(*o));
    return st;
  }

 private:
  static bool is_journal(const std::string& p) { return p.ends_with(std::string("/") + kAuditJournal); }
  struct Timer {
    explicit Timer(JournalShareEnv* e) : env(e), t0(Clock::now()) {}
    ~Timer() { env->journal_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
    JournalShareEnv* env;
    Clock::time_point t0;
  };
  struct File : ForwardingFile {
    File(JournalShareEnv* e, std::unique_ptr<EnvFile> b) : ForwardingFile(std::move(b)), env(e) {}
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
      Timer t(env);
      return ForwardingFile::read_fresh(off, buf, n, got);
    }
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      Timer t(env);
      return ForwardingFile::write(off, buf, n);
    }
    IoStatus sync() override {
      Timer t(env);
      env->journal_syncs++;
      return ForwardingFile::sync();
    }
    IoStatus size(uint64_t* n) override {
      Timer t(env);
      return ForwardingFile::size(n);
    }
    IoStatus truncate(uint64_t n) override {
      Timer t(env);
      return ForwardingFile::truncate(n);
    }
    IoStatus lock(uint64_t off, uint64_t len, LockKind k, bool wait) override {
      Timer t(env);
      return ForwardingFile::lock(off, len, k, wait);
    }
    IoStatus unlock(uint64_t off, uint64_t len) override {
      Timer t(env);
      return ForwardingFile::unlock(off, len);
    }
    JournalShareEnv* env;
  };
};

}  // namespace

int main(int argc, char** argv) {
  int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
  bool sync = !(argc > 2 && std::strcmp(argv[2], "--nosync") == 0);
  std::string dir = (std::filesystem::temp_directory_path() / ("payrun." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  MemoryConsole con;
  JournalShareEnv env;
  Session s(con, dir, &env);
  open_data_files(s);
  FileOptions o = s.PRM.options();
  o.sync = sync;
  s.set_options(o);
  fixture::company(s, {.fica_limit = 106800});
  for (const char* t : {"FED", "NYS"}) {
    fixture::tax_name(s, t, 3650, 5700);
    fixture::bracket(s, t, 0, 8000, 10.0);
    fixture::bracket(s, t, 8000, 34000, 15.0);
    fixture::bracket(s, t, 34000, 0, 25.0);
  }
  const char* cats[5][3] = {
      {"401K", "D", "N"}, {"HEALTH", "D", "N"}, {"UNION", "D", "Y"}, {"BONUS", "E", "Y"}, {"MEALS", "E", "N"}};
  for (auto& c : cats) fixture::category(s, c[0], c[1], c[2]);
  std::vector<int32_t> cards;
  for (int e = 0; e < employees; ++e) {
    char cd[4] = {char('A' + e / 676 % 26), char('A' + e / 26 % 26), char('A' + e % 26), 0};
    cards.push_back(fixture::employee(s, cd, {.rate = 30000.0 + e * 13, .exempts = 1}));
    for (auto& c : cats) fixture::standing(s, cd, c[0], c[1], 12.5);
    for (const char* t : {"FED", "NYS"}) fixture::assign_tax(s, cd, t);
  }
  env.syncs = 0;
  env.journal_syncs = 0;
  env.journal_ms = 0;
  const auto t0 = std::chrono::steady_clock::now();
  int failed = 0;
  for (int32_t rn : cards) {
    s.MST.get(rn);
    PayCheck c(s);
    c.set_employee(rn);
    s.TRN.clear();
    s.TRN.CD = s.MST.CD;
    s.TRN.DT = "12/22/26";
    (void)c.calculate();
    if (!c.store().ok()) ++failed;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const long long syncs = env.syncs;
  const long long written = s.TAD.records() + s.TRN.records() + employees;  // lines, checks, cards rewritten
  std::printf(
      "bench payrun employees=%d sync=%s total_ms=%.0f records_written=%lld lines=%lld ms_per_check=%.3f "
      "syncs_per_check=%.2f failed=%d\n",
      employees, sync ? "on" : "off", ms, written, static_cast<long long>(s.TAD.records()), ms / employees,
      double(syncs) / employees, failed);
  std::printf(
      "bench payrun audit_journal ms_per_check=%.3f syncs_per_check=%.2f; without it ms_per_check=%.3f "
      "syncs_per_check=%.2f\n",
      env.journal_ms / employees, double(env.journal_syncs) / employees, (ms - env.journal_ms) / employees,
      double(syncs - env.journal_syncs) / employees);
  for (DataFile* f : s.all()) f->close();
  std::filesystem::remove_all(dir);
  return failed ? 1 : 0;
}
