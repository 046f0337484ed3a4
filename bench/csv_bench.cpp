// The W-2 statements of 1,000 employees with a year of weekly pay checks
// (52,000 checks, five pay lines each) as text, as CSV, and as both at once
// (as the report steps write every report: the text and its CSV beside it):
// the best of three runs and the size of each file, and the time the sums
// of the checks take, which every case spends first.
//
//   build/csv_bench [employees]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/tax_fixture.h"
#include "reports/taxreports.h"
#include "reports/taxsums.h"

using namespace pay;

namespace {

void build(Session& s, int people) {
  fixture::Company company = test::TaxFixture::rates();
  company.name = "ACME TOOL AND DIE";
  fixture::write_company(s, company);
  auto card = [&](int i) {
    s.MST.NM = "PERSON, " + std::to_string(i);  // a comma: every name is quoted
    s.MST.SSNO = "123-45-6789";
    s.MST.ADD1 = std::to_string(i) + " MAIN STREET";
    s.MST.CITY = "ALBANY";
    s.MST.MSTSTATE = "NY";
    s.MST.MSTZIP = "12207-1000";
    s.MST.EMPCONT = "E";
  };
  auto check = [&](const std::string& cd, const std::string& dt, int i, int) {
    const double gross = 800 + (i % 50) * 20;
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = dt;
    s.TRN.GROSS = gross;
    fixture::pay_line(s, cd, dt, "T", "SO SEC", round_to(gross * 0.062, 2));
    fixture::pay_line(s, cd, dt, "T", "MEDI", round_to(gross * 0.0145, 2));
    fixture::pay_line(s, cd, dt, "T", "FED", round_to(gross * 0.12, 2));
    fixture::pay_line(s, cd, dt, "T", "NYS", round_to(gross * 0.04, 2));
    fixture::pay_line(s, cd, dt, "D", "UNION", 12.50);
    s.TRN.NETAMT = gross - round_to(gross * 0.2365, 2) - 12.5;
    s.TRN.add();
  };
  fixture::weekly_year(s, people, card, check);
}

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir = (std::filesystem::temp_directory_path() / ("csvbench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  MemoryConsole con;
  Session s(con, dir);
  fixture::no_sync(s);
  open_data_files(s);
  auto t0 = std::chrono::steady_clock::now();
  build(s, people);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%d employees, %lld checks, %lld pay lines: built in %.1f s\n", people,
              static_cast<long long>(s.TRN.records()), static_cast<long long>(s.TAD.records()),
              std::chrono::duration<double>(t1 - t0).count());

  // What every case spends on reading and summing the checks.
  double sums = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto a = std::chrono::steady_clock::now();
    const SumsPeople p = sums_people(s, "E", "26");
    auto b = std::chrono::steady_clock::now();
    if (!p.status.ok()) {
      std::fprintf(stderr, "sums: %s\n", p.status.text().c_str());
      return 1;
    }
    sums = std::min(sums, std::chrono::duration<double, std::milli>(b - a).count());
  }
  std::printf("%-22s %8.1f ms\n", "the sums alone", sums);

  struct Case {
    const char* name;
    const char* device;
    const char* also;
  };
  for (const Case& c : {Case{"W-2/W-3 text", "w2.prn", ""}, Case{"W-2/W-3 CSV", "w2.csv", ""},
                        Case{"W-2/W-3 text and CSV", "both.prn", "both.csv"}}) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      auto a = std::chrono::steady_clock::now();
      writer::Report rpt(REPORT_W2, writer::Place{.dir = dir,
                                                  .device = [&c] { return std::string(c.device); },
                                                  .also = [&c] { return std::string(c.also); }});
      Status st = print_w2(s, rpt);
      if (st.ok()) st = Status::FromIo(rpt.close());
      auto b = std::chrono::steady_clock::now();
      if (!st.ok()) {
        std::fprintf(stderr, "%s: %s\n", c.name, st.text().c_str());
        return 1;
      }
      best = std::min(best, std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::printf("%-22s %8.1f ms  %9ju bytes", c.name, best, std::filesystem::file_size(dir + "/" + c.device));
    if (*c.also) std::printf(" + %ju bytes of CSV", std::filesystem::file_size(dir + "/" + c.also));
    std::printf("\n");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
