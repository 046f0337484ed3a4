// The reconciliation over a year of weekly pay checks for 1,000 people (900
// employees, 100 contractors; 52,000 checks with five pay lines each, every
// card's year-to-date gross their sum): time and records read for the whole
// year and for one quarter, and the report of the year printed.
//
//   build/recon_bench [people]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/reconcile.h"
#include "reports/tax_fixture.h"
#include "tax_year.h"

using namespace pay;

namespace {

using test::TaxFixture;

void build(Session& s, int people) {
  fixture::Company company = TaxFixture::rates();
  company.name = "ACME TOOL AND DIE";
  fixture::write_company(s, company);
  auto card = [&](int i) {
    s.MST.NM = "PERSON " + std::to_string(i);
    s.MST.SSNO = "123-45-6789";
    s.MST.EMPCONT = i % 10 == 9 ? "C" : "E";
    s.MST.GROSS_TODT = bench::tax_year_gross(i) * fixture::kWeeks;  // as the year's checks leave it
  };
  auto check = [&](const std::string& cd, const std::string& dt, int i, int week) {
    bench::tax_year_check(s, cd, dt, i, week);
  };

  fixture::weekly_year(s, people, card, check);
}

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("reconbench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  MemoryConsole con;
  Session s(con, dir);
  fixture::no_sync(s);
  open_data_files(s);
  auto t0 = std::chrono::steady_clock::now();
  build(s, people);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%d people, %lld checks, %lld pay lines: built in %.1f s\n", people,
              static_cast<long long>(s.TRN.records()), static_cast<long long>(s.TAD.records()),
              std::chrono::duration<double>(t1 - t0).count());

  for (int q : {0, 3}) {
    double best = 1e9;
    Reconciliation r;
    for (int run = 0; run < 3; ++run) {
      auto a = std::chrono::steady_clock::now();
      r = reconcile(s, q);
      auto b = std::chrono::steady_clock::now();
      if (!r.status.ok()) {
        std::fprintf(stderr, "reconciliation: %s\n", r.status.text().c_str());
        return 1;
      }
      best = std::min(best, std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::printf("%-22s %8.1f ms  %8llu records read  %5zu ties  %d checks  %d cards  %d mismatches  %d rounding\n",
                q == 0 ? "reconciliation, year" : "reconciliation, Q3", best,
                static_cast<unsigned long long>(r.records), r.ties.size(), r.checks, r.cards, r.mismatches(),
                r.roundings());
  }
  auto a = std::chrono::steady_clock::now();
  writer::Report rpt(REPORT_RECON, writer::Place{.dir = dir, .device = [] { return std::string("device.prn"); }});
  const Status st = print_recon(s, rpt, 0);
  rpt.close();
  auto b = std::chrono::steady_clock::now();
  if (!st.ok()) {
    std::fprintf(stderr, "report: %s\n", st.text().c_str());
    return 1;
  }
  std::printf("%-22s %8.1f ms  %8ju bytes\n", "report of the year",
              std::chrono::duration<double, std::milli>(b - a).count(),
              std::filesystem::file_size(dir + "/device.prn"));
  std::filesystem::remove_all(dir);
  return 0;
}
