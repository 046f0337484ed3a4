// Printer ports: the names a printer slot uses (LPT1, USB1, PRN ...) and the
// devices and spooler queues behind them.
//
//   LPTn   the parallel port device /dev/lp(n-1)
//   USBn   the USB printer device /dev/usb/lp(n-1)
//   PRN    the default destination of the print spooler (CUPS); the output
//          goes as one raw job
//
// A port map file (PORTMAP.TXT in the data directory) may point any port
// name elsewhere, one line per port, '#' starting a comment:
//
//   LPT1 = /dev/lp1          a device file (any path)
//   PRN  = spool:Office      a queue of the spooler by name
//   LPT2 = spool:            the spooler's default destination
//
// Port names compare without regard to case. The spooler's queues are
// offered as ports too: choosing one in the printer setup gives it a port
// name of its own (Q1, Q2 ...), which the program adds to the map.
//
// A device's readiness comes from the parallel port status (LPGETSTATUS):
// out of paper, busy, or an I/O error; a device that cannot be opened is not
// ready, with the reason. A path that is not a printer device (a plain file
// or a pipe named in the map) is ready when it can be opened for writing. A
// spooler queue is not ready when it is stopped, not accepting jobs, out of
// paper or offline, when there is no such queue, or when the print service
// is not running.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace pay {

struct PrinterStatus {
  bool out_of_paper = false;
  bool busy = false;
  bool time_out = false;
  bool io_error = false;
  std::string reason;  // why it is not ready, a sentence ("" when ready)
  std::string advice;  // what the operator can do about it
  bool ready() const { return !out_of_paper && !busy && !time_out && !io_error && reason.empty(); }
};

// The parallel port status byte (LPGETSTATUS: busy inverted 0x80, paper out
// 0x20, error inverted 0x08) read as the four conditions, with their words.
PrinterStatus decode_lp_status(int status);

// Where a port name leads.
struct PortTarget {
  enum Kind { Device, Spooler, None } kind = None;
  std::string where;  // the device path, or the queue ("" the default)
};

// The port map: parses the text of a map file; lines it cannot read are
// listed in *problems (may be null).
std::map<std::string, PortTarget> parse_port_map(std::string_view text, std::string* problems);
// The target of a port name: the map's entry, else the built-in one.
PortTarget port_target(const std::map<std::string, PortTarget>& map, std::string_view port);
// Gives `queue` a port in the map file at `map_path` (made when missing):
// the first name the map already leads there, else the first of Q1, Q2 ...
// that names nothing yet, added as a line of its own. The file is locked
// while it is read and added to, so two stations never take one name for
// two queues.
IoStatus add_queue_port(const std::string& map_path, const std::string& queue, std::string* port);

// An output in progress: a device opened for writing or a spooler job.
class PrinterOutput {
 public:
  virtual ~PrinterOutput() = default;
  virtual IoStatus write(const void* data, size_t n) = 0;
  // Asked while a write waits for a printer that takes nothing (out of
  // paper, jammed): true gives up, and the write fails with ECANCELED.
  virtual void set_interrupt(std::function<bool()> give_up) { (void)give_up; }
  // Ends the output (closes the device, sends the job). Without finish the
  // output is abandoned (a spooler job is cancelled).
  virtual IoStatus finish() = 0;
};

// The spooler could not be asked for its queues (it is not running).
inline constexpr int kSpoolerNotRunning = 1201;

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  virtual PrinterStatus status(const std::string& port) = 0;
  // `title` names a spooler job.
  virtual IoStatus open(const std::string& port, const std::string& title, std::unique_ptr<PrinterOutput>* out) = 0;
  // The spooler's queues on this computer, by name, into *names; none, and
  // a failure saying why, when the spooler cannot be asked.
  virtual Status queues(std::vector<std::string>* names) {
    names->clear();
    return Status();
  }
  // The spooler queue a port leads to by name; "" for a device, the
  // spooler's default destination, or nothing.
  virtual std::string queue_of(const std::string& port) {
    (void)port;
    return "";
  }
  // A port name (at most 4 characters) that leads to `queue`: one that does
  // already, else a new one.
  virtual IoStatus port_for_queue(const std::string& queue, std::string* port) {
    (void)port;
    return {ENOTSUP, "no port can lead to the queue " + queue};
  }
};

// The device files' system calls, so that tests can stand in for a printer.
class DeviceCalls {
 public:
  virtual ~DeviceCalls() = default;
  // open(2) with O_WRONLY (devices are always written without blocking, so
  // a printer that takes nothing never holds the program); -errno on failure.
  virtual int open(const std::string& path, bool nonblock) = 0;
  // LPGETSTATUS into *status; 0, or -errno (-ENOTTY: not a printer device).
  virtual int lp_status(int fd, int* status) = 0;
  virtual long write(int fd, const void* data, size_t n) = 0;  // -errno on failure
  // Waits up to `ms` until the device takes more; > 0 when it does.
  virtual int wait_writable(int fd, int ms) = 0;
  virtual int close(int fd) = 0;
};
DeviceCalls* posix_device_calls();

// The ports of this computer: devices and the spooler, through the map file
// at `map_path` (read on each call; a missing file is an empty map).
// `calls` null means the real system calls.
std::unique_ptr<PrinterPorts> system_printer_ports(std::string map_path, DeviceCalls* calls = nullptr);

}  // namespace pay
