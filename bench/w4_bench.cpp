// One federal withholding calculation by the annual percentage method
// (Worksheet 1A, a Form W-4 of 2020 or later) against one by allowances
// (standard deduction, exemptions, brackets), on the same check.
//   w4_bench [calls]
// Prints, per call: TAXCALC for an employee with FED only (its three tax
// lines written, sync off so that the figure is the computation and not the
// disk), the worksheet read from the files alone, and the worksheet over a
// table in memory; and the read of the tax name record without and with the
// hold the computation takes on it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/annual_tables.h"
#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "pay/paycheck.h"
#include "pay/w4.h"
#include "platform/memory_console.h"

using namespace pay;

namespace {

template <typename F>
double us_per_call(int calls, F f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f(i);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string dir = (std::filesystem::temp_directory_path() / ("w4bench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  MemoryConsole con;
  Session s(con, dir);
  open_data_files(s);
  FileOptions o = s.PRM.options();
  o.sync = false;
  s.set_options(o);
  fixture::company(s);
  // FED by allowances: 2019 figures, seven brackets for single filers.
  fixture::tax_name(s, "FED", 4200, 12200);
  const int limits[] = {0, 3800, 13500, 42500, 87500, 164800, 208500, 514800};
  const double rates[] = {0, 10, 12, 22, 24, 32, 35, 37};
  for (int i = 0; i < 8; ++i) fixture::bracket(s, "FED", limits[i], i < 7 ? limits[i + 1] : 0, rates[i]);
  fixture::annual_tables_2020(s, "FED");
  fixture::employee(s, "OLD", {.exempts = 1});
  fixture::assign_tax(s, "OLD", "FED");
  fixture::employee(s, "NEW");
  fixture::assign_tax(s, "NEW", "FED");
  const W4 w{.new_form = true, .status = 'S', .step3 = 2000, .extra = 10};
  fixture::w4_record(s, "NEW", "FED", w);
  fixture::percentage_method(s, "FED");

  // In alternate rounds, so that both meet the pay line file at the same size.
  auto taxcalc = [&](const char* cd, int n) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.get(s.MST.KEY);
    return us_per_call(n, [&](int i) {
      s.TRN.clear();
      s.TRN.CD = cd;
      s.TRN.DT = "12/22/26";
      s.TRN.GROSS = 1000 + i % 500;
      s.TRN.NETAMT = s.TRN.GROSS;
      TAXCALC(s);
    });
  };
  double old_us = 0, new_us = 0;
  const int rounds = 20;
  for (int r = 0; r < rounds; ++r) {
    old_us += taxcalc("OLD", calls / rounds) / rounds;
    new_us += taxcalc("NEW", calls / rounds) / rounds;
  }
  // What the hold on the tax name costs each tax of every check.
  const double hold_us = us_per_call(calls, [&](int) {
    s.TXP.clear();
    s.TXP.TAXTYPE = "FED";
    s.TXP.hold();
    s.TXP.get(s.TXP.TXPKEY);
    s.TXP.release();
  });
  const double get_us = us_per_call(calls, [&](int) {
    s.TXP.clear();
    s.TXP.TAXTYPE = "FED";
    s.TXP.get(s.TXP.TXPKEY);
  });
  Worksheet1A k;
  const double read_us = us_per_call(calls, [&](int i) { (void)worksheet_for(s, "FED", w, 1000 + i % 500, "W", &k); });
  std::vector<PctRow> rows;
  if (Status st = percentage_table(s, "FED", 'S', false, &rows); !st.ok()) {
    std::fprintf(stderr, "w4_bench: %s\n", st.text().c_str());
    return 1;
  }
  volatile double sink = 0;
  const double pure_us =
      us_per_call(calls * 50, [&](int i) { sink = sink + worksheet_1a(w, 1000 + i % 500, "W", rows, 8600).l4b; });
  std::printf(
      "bench w4 calls=%d taxcalc_allowances_us=%.2f taxcalc_annual_percentage_us=%.2f "
      "worksheet_from_files_us=%.2f worksheet_in_memory_us=%.3f tax_name_get_us=%.2f "
      "tax_name_held_get_us=%.2f\n",
      calls, old_us, new_us, read_us, pure_us, get_us, hold_us);
  for (DataFile* f : s.all()) f->close();
  std::filesystem::remove_all(dir);
  return 0;
}
