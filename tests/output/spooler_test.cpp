// Printing through a real print spooler: a cupsd of the test's own (see
// tests/e2e/cups_rig.sh) with two raw queues, payq the default destination
// (port PRN) and QARAW. Skipped, saying why, where cupsd cannot be started.
#include <cups/cups.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "output_fixture.h"

namespace pay {
namespace {

using test::read_file;
using test::write_file;

class SpoolerTest : public test::OutputTest {
 protected:
  void SetUp() override {
    const char* src = std::getenv("PAY_SOURCE_DIR");
    rig = std::string(src ? src : ".") + "/tests/e2e/cups_rig.sh";
    const std::string out = spool.file("rig.out");
    if (std::system(("'" + rig + "' start '" + spool.path() + "/cups' >'" + out + "' 2>&1").c_str()) != 0)
      GTEST_SKIP() << "no print spooler for this test: " << read_file(out);
    started = true;
    sock = spool.path() + "/cups/cups.sock";
    ::setenv("CUPS_SERVER", sock.c_str(), 1);
    cupsSetServer(sock.c_str());
    s.printer_ports = nullptr;  // the computer's ports: PRN is the spooler
    s.MEM.PORT = "PRN";
  }
  void TearDown() override {
    // The spooler goes whatever the test did.
    if (started) std::system(("'" + rig + "' stop '" + spool.path() + "/cups'").c_str());
  }
  void spooler(const std::string& command) {
    EXPECT_EQ(std::system(("CUPS_SERVER='" + sock + "' " + command).c_str()), 0) << command;
  }
  // What a queue has printed, once it holds `size` bytes (or after 10 s).
  std::string printed(size_t size, const std::string& queue = "payq") {
    const std::string path = spool.path() + "/cups/printed" + (queue == "payq" ? "" : "-" + queue);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string got;
    while ((got = read_file(path)).size() < size && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return got;
  }
  test::TempDir spool;
  std::string rig, sock;
  bool started = false;
};

TEST_F(SpoolerTest, ThreeCopiesArriveByteForByteAsOneJob) {
  std::string report =
      "PAY SUMMARY\r\n\x07\x05"
      "small\x07\x06\r\n";
  for (int i = 0; i < 40; ++i) report += "employee " + std::to_string(i) + "\t 1,000.00\r\n";
  report += "\x0c";
  write_file(this->report, report);
  con.push(kRight).push(kEnter).type("3").push({kEnter, kEnter}).then([] {}).push(kEsc);
  route();
  const std::string one = "PAY SUMMARY\r\n\x1b(s16.67Hsmall\x1b(s10H\r\n" + report.substr(report.find("employee 0"));
  EXPECT_EQ(printed(3 * one.size()), one + one + one);
}

TEST_F(SpoolerTest, AStoppedQueueIsNotReadyUntilResumed) {
  write_file(report, "after the queue was resumed\r\n");
  spooler("cupsdisable payq");
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("PRINTER (PRN)  NOT READY"), std::string::npos) << con.text();
    EXPECT_NE(con.text().find("Queue payq is stopped"), std::string::npos);
    EXPECT_NE(con.text().find("Start it: cupsenable payq"), std::string::npos);
  });
  con.push(kEnter).then([&] {  // Retry, still stopped
    EXPECT_NE(con.text().find("NOT READY"), std::string::npos);
    spooler("cupsenable payq");
  });
  con.push(kEnter).then([] {}).push(kEsc);  // Retry: prints
  route();
  EXPECT_EQ(printed(29), "after the queue was resumed\r\n");
}

TEST_F(SpoolerTest, TheQueueChosenInThePrinterSetupGetsTheJob) {
  write_file(report, "for the raw queue\r\n");
  // F4 in the routing window; slot A: a printer, and the port chosen from
  // the list, where the spooler's queues follow the port names.
  con.push(kF4).type("GENERIC TEXT ONLY").push(kEnter).push(kEnter).push(kEnd).then([&] {
    EXPECT_NE(con.text().find(" payq "), std::string::npos);
    EXPECT_NE(con.text().find(" QARAW "), std::string::npos);
  });
  con.push(kEnter).push(kCtrlEnter).then([&] {
    EXPECT_NE(con.text().find("Printer: GENERIC TEXT ONLY on QARAW"), std::string::npos) << con.text();
  });
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([] {}).push(kEsc);
  route();
  EXPECT_EQ(printed(19, "QARAW"), "for the raw queue\r\n");
  EXPECT_EQ(read_file(spool.path() + "/cups/printed"), "");  // the default queue got nothing
  // The next start prints there too: the slot names a port that leads to it.
  s.CFG.get(1);
  EXPECT_EQ(s.CFG.LASTPNTR.trimmed(), "A");
  EXPECT_EQ(s.CFG.PORTA.trimmed(), "Q1");
  EXPECT_NE(read_file(dir.file(kPortMapFile)).find("Q1 = spool:QARAW"), std::string::npos);
}

TEST_F(SpoolerTest, APrintServiceThatIsNotRunningSaysSo) {
  write_file(dir.file(kPortMapFile), "Q1 = spool:QARAW\n");
  s.MEM.PORT = "Q1";
  std::system(("'" + rig + "' stop '" + spool.path() + "/cups'").c_str());
  write_file(report, "x\r\n");
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("PRINTER (QARAW) NOT READY"), std::string::npos) << con.text();
    EXPECT_NE(con.text().find("The print service is not running"), std::string::npos) << con.text();
  });
  con.push(kEsc).push(kEsc);
  route();
}

}  // namespace
}  // namespace pay
