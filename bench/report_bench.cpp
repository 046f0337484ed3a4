// Writing a report: 10,000 lines of a salary-summary-like layout (a 5-line
// header, 4-line entries of nine fields, a numbered footer, 53 lines a page)
// into a report file, best of several runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "writer/report.h"

using namespace pay;
using namespace pay::writer;

namespace {

const LineDef kHead{.rows = 5,
                    .items = {{.row = 1, .col = 1, .name = "CONM", .width = 25},
                              {.row = 2, .col = 1, .name = "ADD1", .width = 30},
                              {.row = 3, .col = 1, .name = "CITY", .width = 15},
                              {.row = 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
                              {.row = 5, .col = 18, .text = "Salary Summary for the period"},
                              {.row = 5, .col = 48, .name = "STDT", .width = 8, .fmt = kDate}}};
const LineDef kEntry{.rows = 4,
                     .items = {{.row = 2, .col = 1, .name = "NM", .width = 30},
                               {.row = 2, .col = 33, .name = "REG", .width = 10, .fmt = kMoney},
                               {.row = 2, .col = 45, .name = "OTHER", .width = 10, .fmt = kMoney.blank_if_zero()},
                               {.row = 2, .col = 58, .name = "DED", .width = 9, .fmt = kMoney},
                               {.row = 2, .col = 70, .name = "NET", .width = 10, .fmt = kMoney},
                               {.row = 3, .col = 22, .name = "SOSEC", .width = 10, .fmt = kMoney},
                               {.row = 3, .col = 33, .name = "MEDI", .width = 10, .fmt = kMoney},
                               {.row = 3, .col = 45, .name = "FED", .width = 10, .fmt = kMoney},
                               {.row = 3, .col = 58, .name = "STATE", .width = 9, .fmt = kMoney}}};
const LineDef kFoot{.rows = 2,
                    .end = "\f",
                    .items = {{.row = 2, .col = 35, .text = "Page #:"},
                              {.row = 2, .col = 43, .width = 3, .fmt = kCount, .shows = Shows::Pages}}};

}  // namespace

int main() {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("reportbench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  constexpr int kEntries = 2500;  // 10,000 printed lines
  double best = 1e9;
  uintmax_t bytes = 0;
  int pages = 0;
  for (int run = 0; run < 7; ++run) {
    Short lines, pgs;
    auto t0 = std::chrono::steady_clock::now();
    Report r({.page_length = 53, .header = &kHead, .footer = &kFoot},
             Place{.dir = dir, .device = [] { return std::string("device.prn"); }, .lines = &lines, .pages = &pgs});
    r.header().set("CONM", "ACME TOOL AND DIE").set("ADD1", "12 RIVER ROAD").set("CITY", "ALBANY");
    r.header().set("ZIP", "122071234").set("STDT", " 1/01/93");
    Line e(kEntry);
    for (int i = 0; i < kEntries; ++i) {
      double g = 1000 + i * 1.37;
      e.set("NM", "EMPLOYEE NUMBER " + std::to_string(i));
      e.set("REG", g).set("OTHER", i % 3 ? 0.0 : 55.5).set("DED", g * 0.05).set("NET", g * 0.7);
      e.set("SOSEC", g * 0.062).set("MEDI", g * 0.0145).set("FED", g * 0.15).set("STATE", g * 0.04);
      r.print(e);
    }
    IoStatus st = r.close();
    auto t1 = std::chrono::steady_clock::now();
    if (!st.ok()) {
      std::fprintf(stderr, "report failed: %s\n", st.msg.c_str());
      return 1;
    }
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    bytes = std::filesystem::file_size(dir + "/device.prn");
    pages = r.pages();
  }
  std::printf("report of %d lines (%d entries, %d pages, %ju bytes): %.2f ms (best of 7, close syncs the file)\n",
              kEntries * 4, kEntries, pages, bytes, best);
  std::filesystem::remove_all(dir);
  return 0;
}
