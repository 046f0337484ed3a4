// Printer ports: the names and the devices behind them, the parallel port
// status as the four not-ready conditions, the port map, and output to a
// device, with the device's system calls stood in for.
#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace pay {
namespace {

// A printer device: what opening it and asking its status answer, and what
// was written to it.
class FakeDevice : public DeviceCalls {
 public:
  std::map<std::string, int> open_error;  // errno by path
  int status_error = 0;
  int status = 0x98;                                 // not busy, selected, no error
  std::vector<std::pair<std::string, bool>> opened;  // path, non-blocking
  std::string written;
  int open(const std::string& path, bool nonblock) override {
    opened.push_back({path, nonblock});
    auto it = open_error.find(path);
    return it == open_error.end() ? 5 : -it->second;
  }
  int lp_status(int, int* st) override {
    *st = status;
    return -status_error;
  }
  long write(int, const void* d, size_t n) override {
    if (stuck > 0) {
      --stuck;
      return -EAGAIN;
    }
    written.append(static_cast<const char*>(d), n > 7 ? 7 : n);  // short writes, as devices do
    return long(n > 7 ? 7 : n);
  }
  int wait_writable(int, int) override {
    ++waits;
    return 1;
  }
  int close(int) override { return 0; }
  int stuck = 0;  // writes that find the printer taking nothing
  int waits = 0;
};

TEST(PrinterPort, StatusByteAsTheFourConditions) {
  struct Case {
    int status;
    bool ready, paper, busy, error;
  };
  const Case cases[] = {
      {0x98, true, false, false, false}, {0xD8, true, false, false, false},  // acknowledge does not matter
      {0xB8, false, true, false, false}, {0x18, false, false, true, false},
      {0x90, false, false, false, true}, {0x30, false, true, true, true},
  };
  for (const Case& c : cases) {
    PrinterStatus st = decode_lp_status(c.status);
    EXPECT_EQ(st.ready(), c.ready) << c.status;
    EXPECT_EQ(st.out_of_paper, c.paper) << c.status;
    EXPECT_EQ(st.busy, c.busy) << c.status;
    EXPECT_EQ(st.io_error, c.error) << c.status;
    EXPECT_EQ(st.reason.empty(), c.ready) << c.status;
  }
  EXPECT_EQ(decode_lp_status(0x30).reason, "The printer is out of paper, busy and in error");
  EXPECT_EQ(decode_lp_status(0x30).advice, "Load paper, then Retry");  // the first thing to do
  EXPECT_EQ(decode_lp_status(0x18).advice, "Wait a moment, then Retry");
}

TEST(PrinterPort, NamesLeadToDevicesTheSpoolerOrThePortMap) {
  std::string problems;
  auto map = parse_port_map(
      "# our office\nlpt1 = /dev/usb/lp3\nPRN=spool:Office   # the laser\nLPT3 = spool:\nUSB2 = printer\n= /dev/x\n",
      &problems);
  EXPECT_EQ(
      problems,
      "line 5: expected NAME = /device or NAME = spool:QUEUE\nline 6: expected NAME = /device or NAME = spool:QUEUE\n");
  struct Case {
    const char* port;
    PortTarget::Kind kind;
    const char* where;
  };
  const Case cases[] = {
      {"LPT1", PortTarget::Device, "/dev/usb/lp3"},
      {"LPT2", PortTarget::Device, "/dev/lp1"},
      {"lpt4", PortTarget::Device, "/dev/lp3"},
      {"USB1", PortTarget::Device, "/dev/usb/lp0"},
      {"USB2", PortTarget::Device, "/dev/usb/lp1"},
      {"PRN", PortTarget::Spooler, "Office"},
      {"LPT3", PortTarget::Spooler, ""},
      {"COM1", PortTarget::None, ""},
      {"LPT10", PortTarget::None, ""},
      {"LPT0", PortTarget::None, ""},
  };
  for (const Case& c : cases) {
    PortTarget t = port_target(map, c.port);
    EXPECT_EQ(t.kind, c.kind) << c.port;
    EXPECT_EQ(t.where, c.where) << c.port;
  }
  EXPECT_EQ(port_target({}, "PRN").kind, PortTarget::Spooler);
  EXPECT_EQ(port_target({}, "LPT1").where, "/dev/lp0");
}

TEST(PrinterPort, ParallelDeviceStatusAndOutput) {
  FakeDevice dev;
  auto ports = system_printer_ports("/nonexistent/PORTMAP.TXT", &dev);
  EXPECT_TRUE(ports->status("LPT1").ready());
  ASSERT_EQ(dev.opened.size(), 1u);
  EXPECT_EQ(dev.opened[0], std::make_pair(std::string("/dev/lp0"), true));  // asked without waiting

  dev.status = 0xB8;
  PrinterStatus st = ports->status("LPT1");
  EXPECT_TRUE(st.out_of_paper);
  EXPECT_EQ(st.reason, "The printer is out of paper");

  dev.status_error = ENOTTY;  // a plain file named in a port map: nothing to ask
  EXPECT_TRUE(ports->status("LPT1").ready());
  dev.status_error = 0;
  dev.status = 0x98;

  dev.open_error["/dev/lp1"] = ENOENT;
  st = ports->status("LPT2");
  EXPECT_FALSE(st.ready());
  EXPECT_EQ(st.reason, "There is no printer at /dev/lp1");
  EXPECT_EQ(st.advice, "Connect it, or choose a port with F4");
  dev.open_error["/dev/lp1"] = EBUSY;
  EXPECT_TRUE(ports->status("LPT2").busy);
  dev.open_error["/dev/lp1"] = EIO;
  EXPECT_TRUE(ports->status("LPT2").io_error);
  EXPECT_FALSE(ports->status("COM1").ready());

  std::unique_ptr<PrinterOutput> out;
  ASSERT_TRUE(ports->open("LPT1", "report", &out).ok());
  EXPECT_EQ(dev.opened.back(), std::make_pair(std::string("/dev/lp0"), true));  // never blocks the program
  const std::string text = "a report of more than one short write\r\n\x0c";
  dev.stuck = 3;  // a printer that takes nothing for a while
  int asked = 0;
  out->set_interrupt([&] { return ++asked > 5; });
  ASSERT_TRUE(out->write(text.data(), text.size()).ok());
  ASSERT_TRUE(out->finish().ok());
  EXPECT_EQ(dev.written, text);
  EXPECT_EQ(dev.waits, 3);
  // One that takes nothing at all, until the operator gives up.
  ASSERT_TRUE(ports->open("LPT1", "report", &out).ok());
  dev.stuck = 1000;
  asked = 0;
  out->set_interrupt([&] { return ++asked > 5; });
  EXPECT_EQ(out->write("x", 1).err, ECANCELED);
  dev.stuck = 0;
  EXPECT_FALSE(ports->open("LPT2", "report", &out).ok());
}

TEST(PrinterPort, AQueueChosenAsAPortGetsANameInThePortMap) {
  char tmpl[] = "/tmp/portmap-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, map = dir + "/PORTMAP.TXT";
  {
    std::ofstream out(map);
    out << "# the office\nPRN = spool:Office\nQ1 = /dev/lp2";  // no line end after the last line
  }
  auto ports = system_printer_ports(map, nullptr);
  std::string port;
  struct Case {
    const char* queue;
    const char* port;
  };
  // A queue the map leads to keeps its name; others get the first free Qn,
  // once (names compare without regard to case).
  const Case cases[] = {{"Office", "PRN"}, {"QARAW", "Q2"}, {"qaraw", "Q2"}, {"Labels", "Q3"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ports->port_for_queue(c.queue, &port).ok()) << c.queue;
    EXPECT_EQ(port, c.port) << c.queue;
  }
  EXPECT_EQ(ports->queue_of("Q2"), "QARAW");
  EXPECT_EQ(ports->queue_of("q3"), "Labels");
  EXPECT_EQ(ports->queue_of("Q1"), "");  // a device
  EXPECT_EQ(ports->queue_of("LPT1"), "");
  std::string problems;
  std::ifstream in(map);
  std::stringstream text;
  text << in.rdbuf();
  parse_port_map(text.str(), &problems);
  EXPECT_EQ(problems, "");  // what the user wrote stays readable
  EXPECT_NE(text.str().find("# the office\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pay
