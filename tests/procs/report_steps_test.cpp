// The steps around every report: the progress window, the "+" on the report
// file name, the route of a finished report and the refusal to route one
// that could not be written.
#include "output/report_steps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/memory_console.h"
#include "screen_util.h"
#include "../data/fault_env.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using namespace pay::writer;
using test::at;
using test::TempDir;

const LineDef kHead{.rows = 1, .items = {{.row = 1, .col = 1, .name = "CONM", .width = 25}}};
const LineDef kLine{.rows = 1,
                    .items = {{.row = 1, .col = 1, .name = "NM", .width = 10},
                              {.row = 1, .col = 12, .name = "AMT", .width = 10, .fmt = kMoney}}};
const ReportDef kDef{.page_length = 0, .header = &kHead};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ReportSteps, ABuiltReportIsClosedAndRoutedUnderTheDeviceNameWithoutThePlus) {
  TempDir dir;
  MemoryConsole con;
  Session s(con, dir.path());
  ASSERT_EQ(s.MEM.DEVICE.trimmed(), "device.prn");
  // The routing window may delete the file when it is left, so its content
  // is taken when routing first waits for a key.
  std::string routed;
  con.then([&] { routed = read_file(dir.file("device.prn")); }).push(kEsc);
  {
    ReportSteps run(s, kDef);
    EXPECT_EQ(at(con, 12, 32, 20), "Building report ....");
    EXPECT_EQ(at(con, 14, 30, 21), "(Press ESC to Cancel)");
    EXPECT_EQ(s.MEM.DEVICE.trimmed(), "+device.prn");
    run->header().set("CONM", "ACME");
    run.open();
    Line l(kLine);
    run->print(l.set("NM", "ONE").set("AMT", 1234.5));
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(s.MEM.DEVICE.trimmed(), "device.prn");
    EXPECT_EQ(at(con, 12, 32, 20), std::string(20, ' '));
  }
  if (routed.empty()) routed = read_file(dir.file("device.prn"));  // routing returned at once
  EXPECT_EQ(routed, "ACME                     \r\nONE          1,234.50\r\n");
  EXPECT_EQ(s.MEM.RPTPAGES.value(), 1);
}

TEST(ReportSteps, AReportLeftUnfinishedLeavesNothingForTheNextOneToAppendTo) {
  TempDir dir;
  MemoryConsole con;
  Session s(con, dir.path());
  Line l(kLine);
  {
    ReportSteps run(s, kDef);  // the program ends from a stop window midway
    run.open();
    run->print(l.set("NM", "HALF"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("device.prn")));
  EXPECT_EQ(s.MEM.DEVICE.trimmed(), "device.prn");
  EXPECT_EQ(at(con, 12, 32, 20), std::string(20, ' '));

  // A device that already carries the "+" belongs to a report around this
  // one: its file and its "+" stay.
  s.MEM.DEVICE = "+device.prn";
  {
    ReportSteps run(s, kDef);
    EXPECT_EQ(s.MEM.DEVICE.trimmed(), "+device.prn");
    run.open();
    run->print(l.set("NM", "INNER"));
  }
  EXPECT_EQ(s.MEM.DEVICE.trimmed(), "+device.prn");
  EXPECT_EQ(read_file(dir.file("device.prn")), std::string(25, ' ') + "\r\nINNER            0.00\r\n");
}

TEST(ReportSteps, AReportThatCouldNotBeWrittenIsShownAsAnErrorAndNotRouted) {
  TempDir dir;
  MemoryConsole con;
  test::FaultEnv env;
  Session s(con, dir.path(), &env);
  env.fail_writes_after(0, ENOSPC);
  std::string shown;
  con.then([&] { shown = at(con, 11, 20, 41) + "|" + at(con, 12, 20, 41); }).push(kEnter);
  bool routed = true;
  {
    ReportSteps run(s, kDef);
    run->header().set("CONM", "ACME");
    run.open();
    Line l(kLine);
    for (int i = 0; i < 100; ++i) run->print(l.set("NM", "LINE").set("AMT", i));
    routed = run.finish();
  }
  EXPECT_FALSE(routed);
  EXPECT_EQ(shown, "The report could not be completed:       |No space left on device                  ");
  EXPECT_EQ(con.script_left(), 0u);                  // the key went to the error window, none to a routing window
  EXPECT_FALSE(env.exists(dir.file("device.prn")));  // nothing left to append the next report to
  EXPECT_FALSE(env.exists(dir.file("device.csv")));
  EXPECT_EQ(s.MEM.DEVICE.trimmed(), "device.prn");
}

TEST(ReportSteps, TheReportsCsvIsWrittenBesideItAndGoesWithIt) {
  TempDir dir;
  MemoryConsole con;
  Session s(con, dir.path());
  const LineDef row{.rows = 1,
                    .items = {{.row = 1, .col = 1, .name = "NM", .width = 10, .csv = "Name"},
                              {.row = 1, .col = 12, .name = "AMT", .width = 10, .fmt = kMoney, .csv = "Amount"}},
                    .csv = {{CsvRole::Row, "Employee"}}};
  const ReportDef def{.page_length = 0, .header = &kHead, .csv = {"Name", "Amount"}};
  std::string routed;
  con.then([&] { routed = read_file(dir.file("device.csv")); }).push(kEsc);
  {
    ReportSteps run(s, def);
    run->header().set("CONM", "ACME");
    run.open();
    Line l(row);
    run->print(l.set("NM", "ONE").set("AMT", 1234.5));
    EXPECT_TRUE(run.finish());
  }
  EXPECT_EQ(routed, "Row,Name,Amount,Value\r\nEmployee,ONE,1234.50,\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("device.csv")));  // the routing window took it with the text

  // Not finished: neither is left behind.
  {
    ReportSteps run(s, def);
    run.open();
    run->print(Line(row).set("NM", "HALF"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("device.prn")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("device.csv")));
}

TEST(ReportSteps, AReportThatCouldNotBeBuiltIsShownWithItsReasonAndNotRouted) {
  TempDir dir;
  MemoryConsole con;
  Session s(con, dir.path());
  std::string shown;
  con.then([&] { shown = at(con, 12, 20, 41); }).push(kEnter);
  bool routed = true;
  {
    ReportSteps run(s, kDef);
    run.open();
    Line l(kLine);
    run->print(l.set("NM", "HALF"));
    routed = run.finish(Status::Error(46, "EMPTRN: KEY FILE DAMAGED"));
  }
  EXPECT_FALSE(routed);
  EXPECT_EQ(shown, "KEY FILE DAMAGED                         ");
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("device.prn")));
  EXPECT_EQ(s.MEM.DEVICE.trimmed(), "device.prn");
}

}  // namespace
}  // namespace pay
