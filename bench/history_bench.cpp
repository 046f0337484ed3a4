// Pay history figures: the pay check lists under keystrokes at 50,000 checks,
// and the start of a new year on 1,000 employees with a year of weekly checks.
//
//   history_bench [parent-dir]
//
// Lists: 1,000 employees with 50 weekly checks each; "Salary by Date" and
// "Salary by Employee" each take a script of scrolls, pages, locator searches
// and jumps to the ends on the in-memory console:
//
//   bench paylist <list> checks=<n> keys=<n> keys_per_s=<n> us_per_key=<n>
//
// New year: 1,000 employees (50 no longer active), 52 weekly checks each with
// four pay lines (52,000 checks, 208,000 lines), written with syncing off;
// then a station with the default durability runs NEWYEAR:
//
//   bench newyear employees=<n> checks=<n> lines=<n> seconds=<s> copy_bytes=<n> copy_files=<n>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/weekly_year.h"
#include "frame/procedures.h"
#include "pay/year_close.h"
#include "platform/memory_console.h"

using namespace pay;
namespace fs = std::filesystem;

namespace {

void fill(const std::string& dir, int employees, int weeks, int lines_per_check) {
  MemoryConsole con;
  Session s(con, dir);
  fixture::no_sync(s);
  open_data_files(s);
  s.PRM.clear();
  s.PRM.STATE = "NY";
  s.PRM.add();
  for (DataFile* f : {(DataFile*)&s.MST, (DataFile*)&s.TRN, (DataFile*)&s.TAD}) f->begin_batch();
  const char* taxes[] = {"SO SEC", "MEDI", "FED", "NYS"};
  for (int e = 0; e < employees; ++e) {
    s.MST.clear();
    s.MST.CD = fixture::person_code(e);
    s.MST.NM = "EMPLOYEE " + fixture::person_code(e);
    s.MST.EMPCONT = "E";
    s.MST.MTHHRLY = "A";
    s.MST.GROSS = 52000;
    s.MST.SALPERIOD = "W";
    s.MST.RESIGNED = e % 20 == 19 ? "N" : "Y";
    s.MST.GROSS_TODT = 1000.0 * weeks;
    s.MST.add();
    for (int w = 0; w < weeks; ++w) {
      s.TRN.clear();
      s.TRN.CD = fixture::person_code(e);
      s.TRN.DT = fixture::friday(w);
      s.TRN.GROSS = 1000.0;
      s.TRN.TOTDED = 200.0;
      s.TRN.NETAMT = 800.0;
      s.TRN.add();
      for (int l = 0; l < lines_per_check; ++l) {
        s.TAD.clear();
        s.TAD.CD = fixture::person_code(e);
        s.TAD.DT = fixture::friday(w);
        s.TAD.DEDUCTADD = "T";
        s.TAD.ADJNM = taxes[l % 4];
        s.TAD.ADJAMT = 50.0;
        s.TAD.add();
      }
    }
  }
  for (DataFile* f : {(DataFile*)&s.MST, (DataFile*)&s.TRN, (DataFile*)&s.TAD}) f->end_batch();
  for (DataFile* f : s.all()) f->close();
}

void lists(const std::string& parent) {
  const std::string dir = parent + "/lists";
  fs::create_directories(dir);
  fill(dir, 1000, 50, 0);
  for (bool by_date : {true, false}) {
    MemoryConsole con;
    Session s(con, dir);
    sign_on_station(s);
    open_data_files(s);
    int keys = 0;
    auto press = [&](int k, int times) {
      for (int i = 0; i < times; ++i, ++keys) con.push(k);
    };
    std::chrono::steady_clock::time_point t0;
    con.then([&] { t0 = std::chrono::steady_clock::now(); });
    for (int round = 0; round < 20; ++round) {
      press(kDown, 40);
      press(kPgDn, 20);
      press(kUp, 30);
      press(kPgUp, 15);
      if (by_date) {
        con.type(round % 2 ? "10" : "1");
        keys += round % 2 ? 2 : 1;
      } else {
        con.type(fixture::person_code(round * 37).substr(0, 2));
        keys += 2;
      }
      press(kHome, 1);
      press(kCtrlPgDn, 1);
      press(kCtrlPgUp, 1);
    }
    double us = 0;
    con.then([&] { us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count(); });
    con.push(kEsc).push(kEsc).push(kEsc);
    if (by_date)
      PAYDTTBL(s);
    else
      PAYCDTBL(s);
    std::printf("bench paylist %s checks=%lld keys=%d keys_per_s=%.0f us_per_key=%.1f\n",
                by_date ? "PAYDTTBL" : "PAYCDTBL", (long long)s.TRN.records(), keys, keys / (us / 1e6), us / keys);
  }
}

void new_year(const std::string& parent) {
  const std::string dir = parent + "/newyear";
  fs::create_directories(dir);
  constexpr int kEmployees = 1000, kWeeks = 52, kLines = 4;
  fill(dir, kEmployees, kWeeks, kLines);
  MemoryConsole con;
  Session s(con, dir);
  sign_on_station(s);
  open_data_files(s);
  s.PRM.get(1);
  s.MEM.DT = "12/31/26";
  const int64_t checks = s.TRN.records(), lines = s.TAD.records();
  con.type("Y").push(kEnter).push(kEnter);
  const auto t0 = std::chrono::steady_clock::now();
  NEWYEAR(s);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  uint64_t bytes = 0;
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/YEAR-2026")) {
    bytes += e.file_size();
    ++files;
  }
  std::printf(
      "bench newyear employees=%d checks=%lld lines=%lld seconds=%.2f copy_bytes=%llu copy_files=%d "
      "cards_left=%lld checks_left=%lld\n",
      kEmployees, (long long)checks, (long long)lines, secs, (unsigned long long)bytes, files,
      (long long)s.MST.records(), (long long)s.TRN.records());
}

}  // namespace

int main(int argc, char** argv) {
  std::string parent = argc > 1 ? argv[1] : fs::temp_directory_path().string();
  parent += "/history_bench." + std::to_string(getpid());
  fs::create_directories(parent);
  lists(parent);
  new_year(parent);
  fs::remove_all(parent);
  return 0;
}
