// Pay stubs and the salary summary over a year of weekly pay checks for
// 1,000 employees (52,000 checks with ten pay lines each): the stubs of the
// last pay date of the year (their year to date reads the whole year) and of
// the first, and the salary summary of the year and of one month; time, file
// size and records read.
//
//   build/stubs_bench [employees]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/mthlyrpt.h"
#include "reports/stubs.h"

using namespace pay;

namespace {

using fixture::friday;

void build(Session& s, int people) {
  s.PRM.clear();
  s.PRM.CONM = "ACME TOOL AND DIE";
  s.PRM.STATE = "NY";
  s.PRM.add();
  s.PRM.get(1);
  for (const char* c : {"BONUS", "401K", "HEALTH", "DENTAL", "UNION"}) {
    s.ADJ.clear();
    s.ADJ.NM = c;
    s.ADJ.DEDUCTADD = std::string(c) == "BONUS" ? "E" : "D";
    s.ADJ.TAXABLE = "Y";
    s.ADJ.add();
  }
  auto card = [&](int i) {
    s.MST.NM = "EMPLOYEE NUMBER " + std::to_string(i);
    s.MST.SSNO = "123-45-6789";
    s.MST.EMPCONT = "E";
    s.MST.MTHHRLY = "H";
    s.MST.GROSS = 20.00;
    s.MST.SALPERIOD = "W";
  };
  auto check = [&](const std::string& cd, const std::string& dt, int, int) {
    const double base = 800.00, bonus = 25.00;
    const double ded[] = {40.00, 30.00, 8.00, 12.00};
    const double tax[] = {51.15, 11.96, 90.00, 35.00, 12.50};
    const char* dn[] = {"401K", "HEALTH", "DENTAL", "UNION"};
    const char* tn[] = {"SO SEC", "MEDI", "FED", "NYS", "NYC"};
    double d = 0;
    fixture::pay_line(s, cd, dt, "E", "BONUS", bonus);
    for (int k = 0; k < 4; ++k) fixture::pay_line(s, cd, dt, "D", dn[k], ded[k]), d += ded[k];
    for (int k = 0; k < 5; ++k) fixture::pay_line(s, cd, dt, "T", tn[k], tax[k]), d += tax[k];
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = dt;
    s.TRN.HRSWRKD = 40;
    s.TRN.GROSS = base + bonus;
    s.TRN.TOTADD = bonus;
    s.TRN.TOTDED = d;
    s.TRN.NETAMT = base + bonus - d;
    s.TRN.add();
  };
  fixture::weekly_year(s, people, card, check);
}

struct Run {
  double ms;
  uint64_t bytes, trn, tad, mst;
};

Run run(Session& s, const std::string& dir, const writer::ReportDef& def,
        const std::function<Status(writer::Report&)>& body) {
  const std::string path = dir + "/bench.prn";
  std::filesystem::remove(path);
  for (DataFile* f : s.all()) f->reset_stats();
  const auto t0 = std::chrono::steady_clock::now();
  {
    writer::Report r(def, writer::Place{.dir = dir, .device = [] { return std::string("bench.prn"); }});
    if (!body(r).ok()) std::fprintf(stderr, "a record could not be read\n");
    if (!r.close().ok()) std::fprintf(stderr, "the report could not be written\n");
  }
  const auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), std::filesystem::file_size(path),
          s.TRN.stats().records_read, s.TAD.stats().records_read, s.MST.stats().records_read};
}

void print(const char* what, const Run& r, uint64_t checks) {
  std::printf("%-44s %8.1f ms  %9llu bytes  read: %llu checks, %llu lines, %llu cards (%.1f per check)\n", what, r.ms,
              (unsigned long long)r.bytes, (unsigned long long)r.trn, (unsigned long long)r.tad,
              (unsigned long long)r.mst, double(r.trn + r.tad + r.mst) / double(checks));
}

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  char tmpl[] = "/tmp/stubs_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  MemoryConsole con;
  Session s(con, dir);
  fixture::no_sync(s);
  open_data_files(s);
  const auto t0 = std::chrono::steady_clock::now();
  build(s, people);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("%d employees, %d checks, %lld pay lines (built in %.1f s)\n", people, 52 * people,
              (long long)s.TAD.records(), std::chrono::duration<double>(t1 - t0).count());

  const std::string last = friday(51), first = friday(0);
  print(("stubs, laser, pay date " + last).c_str(),
        run(s, dir, stub_report(), [&](writer::Report& r) { return write_stubs(s, r, last, {}); }), people);
  print(("stubs, dot matrix, pay date " + last).c_str(),
        run(s, dir, stub_report(), [&](writer::Report& r) { return write_stubs(s, r, last, {.dot_matrix = true}); }),
        people);
  print(("stubs, laser, pay date " + first).c_str(),
        run(s, dir, stub_report(), [&](writer::Report& r) { return write_stubs(s, r, first, {}); }), people);
  print(("slips, pay date " + last).c_str(),
        run(s, dir, slip_report(), [&](writer::Report& r) { return write_slips(s, r, last); }), people);
  print("salary summary 1/01/26 to 12/31/26",
        run(s, dir, summary_report(), [&](writer::Report& r) { return write_summary(s, r, " 1/01/26", "12/31/26"); }),
        uint64_t(52) * people);
  print("salary summary 6/01/26 to 6/30/26",
        run(s, dir, summary_report(), [&](writer::Report& r) { return write_summary(s, r, " 6/01/26", " 6/30/26"); }),
        uint64_t(4) * people);
  std::filesystem::remove_all(dir);
  return 0;
}
