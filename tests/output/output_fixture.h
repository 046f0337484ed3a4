// Shared by the report output tests: a session in a fresh data directory
// with the delivered printer definitions and ports, a report file, and a
// printer port that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "frame/procedures.h"
#include "output/output.h"
#include "output/printer_defs.h"
#include "platform/memory_console.h"
#include "platform/private_dir.h"
#include "../data/test_util.h"

namespace pay::test {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Ports that answer with the status a test sets and keep what is printed.
// The spooler's queues are the test's; a queue chosen as a port gets the
// port name Q1, Q2 ...
class FakePorts : public PrinterPorts {
 public:
  std::map<std::string, PrinterStatus> status_of;  // by port; missing: ready
  std::map<std::string, std::string> printed;      // finished output, by port
  std::vector<std::string> asked;                  // ports asked for their status
  std::vector<std::string> spool_queues;
  std::map<std::string, std::string> queue_ports;  // port name -> queue
  int jobs = 0;

  std::vector<std::string> queues(std::string* error) override {
    error->clear();
    return spool_queues;
  }
  std::string queue_of(const std::string& port) override {
    auto it = queue_ports.find(port);
    return it == queue_ports.end() ? std::string() : it->second;
  }
  IoStatus port_for_queue(const std::string& queue, std::string* port) override {
    for (const auto& [name, q] : queue_ports)
      if (q == queue) {
        *port = name;
        return IoStatus::Ok();
      }
    *port = "Q" + std::to_string(queue_ports.size() + 1);
    queue_ports[*port] = queue;
    return IoStatus::Ok();
  }

  PrinterStatus status(const std::string& port) override {
    asked.push_back(port);
    auto it = status_of.find(port);
    return it == status_of.end() ? PrinterStatus{} : it->second;
  }
  IoStatus open(const std::string& port, const std::string&, std::unique_ptr<PrinterOutput>* out) override {
    *out = std::make_unique<Output>(*this, port);
    return IoStatus::Ok();
  }

 private:
  struct Output : PrinterOutput {
    Output(FakePorts& p, std::string port) : ports(p), port(std::move(port)) {}
    IoStatus write(const void* d, size_t n) override {
      data.append(static_cast<const char*>(d), n);
      return IoStatus::Ok();
    }
    IoStatus finish() override {
      ports.printed[port] += data;
      ++ports.jobs;
      return IoStatus::Ok();
    }
    FakePorts& ports;
    std::string port;
    std::string data;
  };
};

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : s(con, dir.path()) {
    open_data_files(s);
    std::vector<PrinterDef> defs;
    std::vector<std::string> ports;
    std::string error;
    const std::string src = std::getenv("PAY_SOURCE_DIR") ? std::getenv("PAY_SOURCE_DIR") : ".";
    EXPECT_TRUE(parse_printer_defs(read_file(src + "/data/printers.txt"), &defs, &error)) << error;
    EXPECT_TRUE(parse_port_names(read_file(src + "/data/ports.txt"), &ports, &error)) << error;
    EXPECT_EQ(install_reference_data(s.PRN, s.POR, defs, ports), "");
    s.CFG.clear();
    s.CFG.add();
    s.printer_ports = &ports_;
    std::string why;
    EXPECT_TRUE(scratch_dir.make(18, &why)) << why;
    scratch = scratch_dir.path();
    report = scratch + "/device.prn";
    s.MEM.DEVICE = report;
    s.MEM.PNTR = "HP LASERJET";
    s.MEM.PORT = "LPT2";
  }
  // The routing window for the report, as a report procedure calls it.
  void route() { ROUTE_FILE(s, s.MEM.DEVICE.trimmed()); }

  TempDir dir;
  PrivateDir scratch_dir;  // the station's own directory of the report file
  std::string scratch;
  MemoryConsole con;
  Session s;
  FakePorts ports_;
  std::string report;
};

}  // namespace pay::test
