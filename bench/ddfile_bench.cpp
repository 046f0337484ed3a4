// The direct deposit file of one pay date for 1,000 employees paid weekly
// for a year (52,000 checks): every fourth employee splits his pay over two
// accounts, every fiftieth owes a prenote. Prints the time of gathering and
// building the file, of the file builder alone, and of saving the file
// (synced), with the records read and the file's size.
//
//   build/ddfile_bench [employees]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "reports/ach_company.h"
#include "reports/ach_file.h"

using namespace pay;

namespace {

using fixture::friday;
using fixture::person_code;

void build(Session& s, int people) {
  test::bank_setup(s);
  auto card = [&](int i) {
    s.MST.NM = "EMPLOYEE NUMBER " + std::to_string(i);
    s.MST.EMPCONT = "E";
    s.MST.MTHHRLY = "H";
    s.MST.GROSS = 20.00;
    s.MST.SALPERIOD = "W";
  };
  auto check = [&](const std::string& cd, const std::string& dt, int i, int) {
    s.TRN.clear();
    s.TRN.CD = cd;
    s.TRN.DT = dt;
    s.TRN.HRSWRKD = 40;
    s.TRN.GROSS = 800.00;
    s.TRN.TOTDED = 200.00 + i % 100;
    s.TRN.NETAMT = 600.00 - i % 100;
  };
  auto stored = [&](const std::string& cd, const std::string& dt, int i, int week) {
    check(cd, dt, i, week);
    s.TRN.add();
  };
  fixture::weekly_year(s, people, card, stored);
  s.DDA.begin_batch();
  for (int i = 0; i < people; ++i) {
    const bool two = i % 4 == 0;
    test::accounts(s, person_code(i).c_str(),
                   {.rtn1 = "021000021",
                    .acct1 = "1000200030",
                    .prenote1 = i % 50 == 0 ? "Y" : "N",
                    .rtn2 = two ? "011000015" : "",
                    .acct2 = two ? "55500012" : "",
                    .type2 = "S",
                    .amt2 = two ? 50.00 : 0});
  }
  s.DDA.end_batch();
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 1000;
  char tmpl[] = "/tmp/ddfile_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  MemoryConsole con;
  Session s(con, dir);
  fixture::no_sync(s);
  open_data_files(s);
  auto t0 = std::chrono::steady_clock::now();
  build(s, people);
  std::printf("%d employees, %d checks, %lld accounts (built in %.1f s)\n", people, 52 * people,
              (long long)s.DDA.records(), ms_since(t0) / 1000);

  const std::string date = friday(51);
  for (DataFile* f : s.all()) f->reset_stats();
  std::string file;
  DepositRun run;
  t0 = std::chrono::steady_clock::now();
  const Status st = ach_file(s, date, "12/28/26", &file, &run);
  const double gather = ms_since(t0);
  if (!st.ok()) {
    std::fprintf(stderr, "ach_file: %s\n", st.text().c_str());
    return 1;
  }
  std::printf("%-40s %8.1f ms  %d entries (%d deposits, %d prenotes), %zu bytes\n",
              ("file of pay date " + date).c_str(), gather, run.entries, run.credits, run.prenotes, file.size());
  std::printf("%-40s read: %llu checks, %llu accounts, %llu cards\n", "",
              (unsigned long long)s.TRN.stats().records_read, (unsigned long long)s.DDA.stats().records_read,
              (unsigned long long)s.MST.stats().records_read);

  // The builder alone, on the same entries.
  std::vector<AchEntry> entries(
      size_t(run.entries - 1),
      {.routing = "021000021", .account = "1000200030", .amount = 55000, .id = "AAA", .name = "EMPLOYEE NUMBER 1"});
  const AchCompany co{.destination = "021000021",
                      .origin = "1123456789",
                      .company_name = "MOM AND POP SHOP",
                      .company_id = "1123456789",
                      .odfi = "011000015",
                      .created = "261226",
                      .created_time = "0930",
                      .effective = "261228",
                      .balance = true,
                      .balance_routing = "021000021",
                      .balance_account = "99887766"};
  constexpr int kRounds = 20;
  t0 = std::chrono::steady_clock::now();
  AchTotals t;
  for (int i = 0; i < kRounds; ++i) write_nacha(co, entries, &file, &t);
  std::printf("%-40s %8.2f ms  (mean of %d)\n", "the builder alone", ms_since(t0) / kRounds, kRounds);

  t0 = std::chrono::steady_clock::now();
  if (!save_ach_file(*s.env, dir + "/bench.ach", file).ok()) std::fprintf(stderr, "the file could not be saved\n");
  std::printf("%-40s %8.2f ms\n", "saved, synced and renamed", ms_since(t0));
  std::filesystem::remove_all(dir);
  return 0;
}
