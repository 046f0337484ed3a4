// Shared by the report output tests: a session in a fresh data directory
// with the delivered printer definitions and ports, a report file, and a
// printer port that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "frame/procedures.h"
#include "output/output.h"
#include "output/printer_defs.h"
#include "platform/memory_console.h"
#include "platform/private_dir.h"
#include "../data/forwarding_file.h"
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

  Status queues(std::vector<std::string>* names) override {
    *names = spool_queues;
    return Status();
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

// The session's Env: the real one, whose disk can be made to fail. After
// fill(room) the files made from then on take `room` bytes in all; a write
// beyond them puts what fits and fails with ENOSPC, as a full disk does.
// After fail_reads_after(n) the files opened for reading from then on
// read n times, then fail with EIO.
class BadDiskEnv : public EnvWrapper {
 public:
  BadDiskEnv() : EnvWrapper(posix_env()) {}
  void fill(std::optional<uint64_t> room) { room_ = room; }
  void fail_reads_after(int n) { reads_left_ = n; }

  IoStatus open_read(const std::string& p, std::unique_ptr<EnvFile>* out) override {
    IoStatus st = base_->open_read(p, out);
    if (st.ok() && reads_left_) *out = std::make_unique<FailingReads>(std::move(*out), *reads_left_);
    return st;
  }

  IoStatus create_new(const std::string& p, uint32_t mode, std::unique_ptr<EnvFile>* out) override {
    IoStatus st = base_->create_new(p, mode, out);
    if (st.ok() && room_) *out = std::make_unique<FillingFile>(std::move(*out), *this);
    return st;
  }

 private:
  class FillingFile : public ForwardingFile {
   public:
    FillingFile(std::unique_ptr<EnvFile> f, BadDiskEnv& env) : ForwardingFile(std::move(f)), env_(env) {}
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      const size_t fits = env_.room_ ? size_t(std::min<uint64_t>(n, *env_.room_)) : n;
      IoStatus st = ForwardingFile::write(off, buf, fits);
      if (!st.ok()) return st;
      if (env_.room_) *env_.room_ -= fits;
      return fits < n ? IoStatus::Errno(ENOSPC, "write") : st;
    }

   private:
    BadDiskEnv& env_;
  };
  class FailingReads : public ForwardingFile {
   public:
    FailingReads(std::unique_ptr<EnvFile> f, int reads) : ForwardingFile(std::move(f)), left_(reads) {}
    IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (left_-- > 0) return ForwardingFile::read(off, buf, n, got);
      *got = 0;
      return IoStatus::Errno(EIO, "read");
    }

   private:
    int left_;
  };
  std::optional<uint64_t> room_;
  std::optional<int> reads_left_;
};

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : s(con, dir.path(), &disk) {
    open_data_files(s);
    std::vector<PrinterDef> defs;
    std::vector<std::string> ports;
    const std::string src = std::getenv("PAY_SOURCE_DIR") ? std::getenv("PAY_SOURCE_DIR") : ".";
    EXPECT_EQ(parse_printer_defs(read_file(src + "/data/printers.txt"), &defs), Status());
    EXPECT_EQ(parse_port_names(read_file(src + "/data/ports.txt"), &ports), Status());
    EXPECT_EQ(install_reference_data(s.PRN, s.POR, defs, ports), Status());
    s.CFG.clear();
    s.CFG.add();
    s.printer_ports = &ports_;
    const Status made = scratch_dir.make(18);
    EXPECT_TRUE(made.ok()) << made.text();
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
  BadDiskEnv disk;
  Session s;
  FakePorts ports_;
  std::string report;
};

}  // namespace pay::test
