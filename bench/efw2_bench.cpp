// The W-2 e-file for 1,000 employees with a year of weekly pay checks
// (52,000 checks with five pay lines each), with a state: the time to gather
// the file from the records (the W-2 sums, the legal names) and build it,
// the time to write it under a name, its size and the records read.
//
//   build/efw2_bench [employees]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/weekly_year.h"
#include "platform/memory_console.h"
#include "reports/efw2_file.h"
#include "reports/tax_fixture.h"
#include "reports/taxsums.h"
#include "tax_year.h"

using namespace pay;

namespace {

using test::TaxFixture;

void build(Session& s, int people) {
  fixture::Company company = TaxFixture::rates();
  company.name = "ACME TOOL AND DIE";
  company.add1 = "12 MILL ROAD";
  company.city = "TROY";
  company.zip = "12180-4321";
  company.ein = "14-1234567";
  fixture::write_company(s, company);
  s.SUB.clear();
  s.SUB.USERID = "AB12CD34";
  s.SUB.CONTACT = "PAT LEE";
  s.SUB.PHONE = "518-555-0100";
  s.SUB.EMAIL = "pat@acme.example";
  s.SUB.RESUB = "N";
  s.SUB.KINDEMP = "N";
  s.SUB.STATECODE = "36";
  s.SUB.STATEID = "NY-778899";
  s.SUB.add();
  auto card = [&](int i) {
    // Names of letters only (the file takes no digits in a name), every
    // SSN its own.
    s.MST.NM = "ANN Q " + fixture::person_code(i);
    const std::string serial = std::to_string(10000 + 1 + i % 9000).substr(1);
    s.MST.SSNO = "123-" + std::to_string(10 + i / 9000 % 90) + "-" + serial;
    s.MST.ADD1 = "1 MAIN STREET";
    s.MST.CITY = "ALBANY";
    s.MST.MSTSTATE = "NY";
    s.MST.MSTZIP = "12207-1000";
    s.MST.EMPCONT = "E";
  };
  auto check = [&](const std::string& cd, const std::string& dt, int i, int week) {
    bench::tax_year_check(s, cd, dt, i, week);
  };

  fixture::weekly_year(s, people, card, check);
}

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string dir = (std::filesystem::temp_directory_path() / ("efw2bench." + std::to_string(getpid()))).string();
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

  double gather_best = 1e9, write_best = 1e9;
  uint64_t read = 0;
  std::string file;
  Efw2Totals totals;
  for (int run = 0; run < 3; ++run) {
    reset_records_read(s);
    auto a = std::chrono::steady_clock::now();
    Status st = efw2_file(s, "26", &file, &totals);
    auto b = std::chrono::steady_clock::now();
    if (!st.ok()) {
      std::fprintf(stderr, "gathering: %s\n", st.text().c_str());
      return 1;
    }
    read = records_read(s);
    std::string name = "W2EFILE.TXT";
    st = save_efw2_file(s, &name, file);
    auto c = std::chrono::steady_clock::now();
    if (!st.ok()) {
      std::fprintf(stderr, "writing: %s\n", st.text().c_str());
      return 1;
    }
    gather_best = std::min(gather_best, std::chrono::duration<double, std::milli>(b - a).count());
    write_best = std::min(write_best, std::chrono::duration<double, std::milli>(c - b).count());
  }
  const uintmax_t bytes = std::filesystem::file_size(dir + "/W2EFILE.TXT");
  std::printf("gather and build  %8.1f ms  %8llu records read (checks, pay lines, cards)\n", gather_best,
              static_cast<unsigned long long>(read));
  std::printf("write the file    %8.1f ms  %8ju bytes, %zu records of 512 + CR LF\n", write_best, bytes,
              file.size() / 514);
  std::printf("employees %zu, wages %.2f, social security wages %.2f, Medicare wages %.2f\n", totals.employees,
              dollars(totals.wages), dollars(totals.so_sec_wages), dollars(totals.medi_wages));
  std::filesystem::remove_all(dir);
  return 0;
}
