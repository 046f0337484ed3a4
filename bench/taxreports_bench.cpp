// The tax reports over a year of weekly pay checks for 1,000 people (900
// employees, 100 contractors; 52,000 checks with five pay lines each): time
// and records read for each report and for the tax liability statement.
//
//   build/taxreports_bench [people]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/tax_fixture.h"
#include "reports/taxreports.h"
#include "reports/taxsums.h"
#include "tax_year.h"

using namespace pay;

namespace {

using test::TaxFixture;

void build(Session& s, int people) { bench::tax_year(s, people); }

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir = (std::filesystem::temp_directory_path() / ("taxbench." + std::to_string(getpid()))).string();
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

  struct Case {
    const char* name;
    const writer::ReportDef* def;
    std::function<Status(writer::Report&)> print;
  };
  const Case cases[] = {
      {"941, third quarter", &REPORT_941, [&](writer::Report& r) { return print_941(s, r, 3); }},
      {"WRS-2, first quarter", &REPORT_WRS2, [&](writer::Report& r) { return print_wrs2(s, r, 1); }},
      {"SUTA/FUTA, first quarter", &REPORT_SUTA, [&](writer::Report& r) { return print_suta(s, r, 1); }},
      {"940", &REPORT_940, [&](writer::Report& r) { return print_940(s, r); }},
      {"W-2/W-3", &REPORT_W2, [&](writer::Report& r) { return print_w2(s, r); }},
      {"1099/1093", &REPORT_1099, [&](writer::Report& r) { return print_1099(s, r); }},
  };
  for (const auto& c : cases) {
    double best = 1e9;
    uint64_t read = 0;
    uintmax_t bytes = 0;
    for (int run = 0; run < 3; ++run) {
      reset_records_read(s);
      auto a = std::chrono::steady_clock::now();
      writer::Report rpt(*c.def, writer::Place{.dir = dir, .device = [] { return std::string("device.prn"); }});
      Status st = c.print(rpt);
      rpt.close();
      auto b = std::chrono::steady_clock::now();
      if (!st.ok()) {
        std::fprintf(stderr, "%s: %s\n", c.name, st.text().c_str());
        return 1;
      }
      best = std::min(best, std::chrono::duration<double, std::milli>(b - a).count());
      read = records_read(s);
      bytes = std::filesystem::file_size(dir + "/device.prn");
    }
    std::printf("%-26s %8.1f ms  %8llu records read  %8ju bytes\n", c.name, best, static_cast<unsigned long long>(read),
                bytes);
  }
  struct Range {
    const char* name;
    const char* from;
    const char* to;
  };
  for (const Range& r : {Range{.name = "tax liability, one quarter", .from = " 4/01/26", .to = " 6/30/26"},
                         Range{.name = "tax liability, the year", .from = " 1/01/26", .to = "12/31/26"}}) {
    reset_records_read(s);
    auto a = std::chrono::steady_clock::now();
    Liability l = tax_liability(s, r.from, r.to);
    auto b = std::chrono::steady_clock::now();
    std::printf("%-26s %8.1f ms  %8llu records read  (federal %.2f)\n", r.name,
                std::chrono::duration<double, std::milli>(b - a).count(),
                static_cast<unsigned long long>(records_read(s)), dollars(l.federal));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
