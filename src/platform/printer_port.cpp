/*
 * Sends print data either to a device node or to a CUPS queue, and words the reasons why a printer
 * cannot take it. A port name is resolved afresh on each call, first by the port map and then by
 * the built-in names, and the kind of target decides which path is taken. Opening a port yields an
 * output object that takes writes and then one finish; destroying it earlier closes the device or
 * cancels the job. Device access goes through DeviceCalls, where a negative result is a negated
 * errno.
 */
#include "platform/printer_port.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/text.h"

namespace pay {

namespace {

class PosixDeviceCalls : public DeviceCalls {
 public:
  int open(const std::string& path, bool nonblock) override {
    // O_NOCTTY keeps a terminal used as a port from becoming the controlling terminal, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (nonblock ? O_NONBLOCK : 0));
    return fd < 0 ? -errno : fd;
  }
  int lp_status(int fd, int* status) override { return ::ioctl(fd, LPGETSTATUS, status) < 0 ? -errno : 0; }
  long write(int fd, const void* data, size_t n) override {
    for (;;) {
      ssize_t w = ::write(fd, data, n);
      // A signal that arrives before any byte was taken is no failure, so the same write is tried
      // again.
      if (w < 0 && errno == EINTR) continue;
      return w < 0 ? -errno : long(w);
    }
  }
  int wait_writable(int fd, int ms) override {
    pollfd p{fd, POLLOUT, 0};
    // The result is 0 when `ms` milliseconds pass without the device becoming writable.
    int r = ::poll(&p, 1, ms);
    return r < 0 ? -errno : r;
  }
  int close(int fd) override { return ::close(fd) < 0 ? -errno : 0; }
};

// `err` is a positive errno, so callers negate what DeviceCalls returned. Causes without a
// matching flag are told by the reason text alone.
PrinterStatus open_failure(const std::string& path, int err) {
  PrinterStatus st;
  switch (err) {
    case EBUSY:
      st.busy = true;
      st.reason = "The printer at " + path + " is in use";
      st.advice = "Wait a moment, then Retry";
      break;
    case EIO:
      st.io_error = true;
      st.reason = "The printer at " + path + " does not answer";
      st.advice = "See that it is on and online";
      break;
    case ETIMEDOUT:
      st.time_out = true;
      st.reason = "The printer at " + path + " does not answer";
      st.advice = "See that it is on and online";
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
      st.reason = "There is no printer at " + path;
      st.advice = "Connect it, or choose a port with F4";
      break;
    case EACCES:
    case EPERM:
      st.reason = "No permission to print to " + path;
      st.advice = "Put the user in the group lp";
      break;
    default: st.reason = std::string(std::strerror(err)) + ": " + path; break;
  }
  return st;
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  // The test for the first word comes before the test for the last, so a single word gets no " and
  // " in front.
  for (size_t i = 0; i < words.size(); ++i) out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return out;
}

// Owns the descriptor but only borrows `calls`, which must outlive it.
class DeviceOutput : public PrinterOutput {
 public:
  DeviceOutput(DeviceCalls* calls, int fd, std::string path) : calls_(calls), fd_(fd), path_(std::move(path)) {}
  ~DeviceOutput() override {
    if (fd_ >= 0) calls_->close(fd_);
  }
  void set_interrupt(std::function<bool()> give_up) override { give_up_ = std::move(give_up); }
  IoStatus write(const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      long w = calls_->write(fd_, p, n);
      // A non-blocking device with a full buffer answers EAGAIN. The hook is asked before each
      // wait of at most 200 ms, so a cancel is noticed soon; with no hook set, the loop goes on
      // until the device takes data or fails.
      if (w == -EAGAIN) {
        if (give_up_ && give_up_()) return {ECANCELED, path_ + ": cancelled"};
        calls_->wait_writable(fd_, 200);
        continue;
      }
      if (w < 0) return IoStatus::Errno(int(-w), path_);
      // Taking nothing counts as an I/O error, because retrying could loop for ever.
      if (w == 0) return IoStatus::Errno(EIO, path_);
      // A device may take only part: if 60 of 100 bytes go out, the next round offers the other
      // 40.
      p += w;
      n -= size_t(w);
    }
    return IoStatus::Ok();
  }
  IoStatus finish() override {
    int rc = calls_->close(fd_);
    // Cleared even if the close failed, since Linux has given up the descriptor by then and a
    // second close in the destructor could hit a newer file.
    fd_ = -1;
    return rc < 0 ? IoStatus::Errno(-rc, path_) : IoStatus::Ok();
  }

 private:
  DeviceCalls* calls_;
  int fd_;
  std::string path_;
  std::function<bool()> give_up_;
};

// --- The spooler ------------------------------------------------------------

std::string spool_error(const std::string& what) {
  // CUPS keeps only the text of its latest error, so this must run before another CUPS call
  // replaces it.
  const char* e = cupsLastErrorString();
  return what + (e && *e ? std::string(": ") + e : std::string());
}

// Whether the print service answers at all.
bool spooler_running() {
  // The connection attempt is limited to 5000 ms. Success alone is the answer, so the connection
  // is closed unused.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

// Why the queue (or, for "", the default destination) cannot be found.
PrinterStatus missing_dest(const std::string& queue) {
  PrinterStatus st;
  if (!spooler_running()) {
    st.reason = "The print service is not running";
    st.advice = "Start it: service cups start";
  } else if (queue.empty()) {
    st.reason = "The print service has no default printer";
    st.advice = "Choose a queue as the port with F4";
  } else {
    st.reason = "There is no queue " + queue;
    st.advice = "Choose another port with F4";
  }
  return st;
}

// The caller must free the result with cupsFreeDests. On null, `error` holds the reason; an empty
// queue asks for the default destination.
cups_dest_t* find_dest(const std::string& queue, std::string* error) {
  cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (!d) *error = missing_dest(queue).reason;
  return d;
}

PrinterStatus spooler_status(const std::string& queue) {
  cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (!d) return missing_dest(queue);
  PrinterStatus st;
  auto option = [d](const char* name) {
    const char* v = cupsGetOption(name, d->num_options, d->options);
    return std::string(v ? v : "");
  };
  // Copied because the text is still needed after the destination is freed below.
  const std::string name = d->name;
  std::vector<std::string> words;
  // Option values are text, so the state is compared as a string; IPP defines printer-state 5 as
  // stopped. This problem is checked first and its advice stands, as the later ones fill in advice
  // only while it is empty.
  if (option("printer-state") == "5") {
    st.busy = true;
    words.push_back("stopped");
    st.advice = "Start it: cupsenable " + name;
  }
  if (option("printer-is-accepting-jobs") == "false") {
    st.busy = true;
    words.push_back("not accepting jobs");
    if (st.advice.empty()) st.advice = "Let it take jobs: cupsaccept " + name;
  }
  std::stringstream reasons(option("printer-state-reasons"));
  for (std::string r; std::getline(reasons, r, ',');) {
    if (r.ends_with("-report")) continue;  // for information only
    if (r.ends_with("-warning")) continue;
    // Cuts the six characters of "-error", so "media-empty-error" is handled like plain
    // "media-empty".
    if (r.ends_with("-error")) r.resize(r.size() - 6);
    // Testing the flag as well keeps words unique: "media-empty,media-needed" adds "out of paper"
    // once.
    if ((r == "media-empty" || r == "media-needed") && !st.out_of_paper) {
      st.out_of_paper = true;
      words.push_back("out of paper");
      if (st.advice.empty()) st.advice = "Load paper, then Retry";
    } else if ((r == "offline" || r == "timed-out" || r == "connecting-to-device") && !st.time_out) {
      st.time_out = true;
      words.push_back("offline");
      if (st.advice.empty()) st.advice = "Switch the printer on, then Retry";
    }
  }
  cupsFreeDests(1, d);
  if (!words.empty()) st.reason = "Queue " + name + " is " + joined(words);
  return st;
}

// Calls must come as start, then writes, then finish. The two flags record how far the job got,
// which tells the destructor what to undo.
class SpoolJob : public PrinterOutput {
 public:
  ~SpoolJob() override {
    // An open document is ended before its job is cancelled, so that an incomplete report is not
    // left in the queue. The destination goes last because the calls before it still use it.
    if (started_) cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_);
    if (job_ > 0 && !finished_) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, job_);
    if (info_) cupsFreeDestInfo(info_);
    if (dest_) cupsFreeDests(1, dest_);
  }
  IoStatus start(const std::string& queue, const std::string& title) {
    std::string error;
    dest_ = find_dest(queue, &error);
    if (!dest_) return {EIO, error};
    info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
    if (!info_) return {EIO, spool_error(std::string("printer ") + dest_->name)};
    // IPP success codes run up to IPP_STATUS_OK_CONFLICTING, so only a greater value is a failure.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_, info_, &job_, title.c_str(), 0, nullptr) >
        IPP_STATUS_OK_CONFLICTING)
      return {EIO, spool_error("cannot start a print job")};
    // The raw format asks CUPS to pass the bytes on unfiltered, and the final 1 marks this as the
    // last document of the job. HTTP_STATUS_CONTINUE means the server is ready for data.
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_, info_, job_, title.c_str(), CUPS_FORMAT_RAW, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE)
      return {EIO, spool_error("cannot send the report")};
    started_ = true;
    return IoStatus::Ok();
  }
  IoStatus write(const void* data, size_t n) override {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, static_cast<const char*>(data), n) != HTTP_STATUS_CONTINUE)
      return {EIO, spool_error("print job")};
    return IoStatus::Ok();
  }
  IoStatus finish() override {
    // Cleared first so that the destructor does not end the document twice. If the call fails,
    // finished_ stays false and the destructor cancels the job.
    started_ = false;
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_) > IPP_STATUS_OK_CONFLICTING)
      return {EIO, spool_error("print job")};
    finished_ = true;
    return IoStatus::Ok();
  }

 private:
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  int job_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

// Borrows `calls` and passes it to each DeviceOutput it opens, so it must outlive those as well.
class SystemPorts : public PrinterPorts {
 public:
  SystemPorts(std::string map_path, DeviceCalls* calls) : map_path_(std::move(map_path)), calls_(calls) {}

  PrinterStatus status(const std::string& port) override {
    PortTarget t = target(port);
    if (t.kind == PortTarget::Spooler) return spooler_status(t.where);
    if (t.kind == PortTarget::None) {
      PrinterStatus st;
      st.reason = "There is no port " + port;
      st.advice = "Choose another port with F4";
      return st;
    }
    int fd = calls_->open(t.where, true);
    if (fd < 0) return open_failure(t.where, -fd);
    int status = 0;
    int rc = calls_->lp_status(fd, &status);
    calls_->close(fd);
    if (rc == -ENOTTY || rc == -EINVAL) return {};  // not a printer device: a file or a pipe
    if (rc < 0) return open_failure(t.where, -rc);
    return decode_lp_status(status);
  }

  Status queues(std::vector<std::string>* names) override {
    names->clear();
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // An instance is a saved set of options for a queue that is listed anyway, so only entries
    // without one are taken.
    for (int i = 0; i < n; ++i)
      if (!dests[i].instance) names->push_back(dests[i].name);
    cupsFreeDests(n, dests);
    // Compared in upper case, so "LP1" comes before "lp2".
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return upper_ascii(a) < upper_ascii(b); });
    // An empty list can mean no queues or no service; the extra connection is made only in that
    // case.
    if (n == 0 && !spooler_running()) return Status::Error(kSpoolerNotRunning, "The print service is not running");
    return Status();
  }

  std::string queue_of(const std::string& port) override {
    PortTarget t = target(port);
    return t.kind == PortTarget::Spooler ? t.where : std::string();
  }

  IoStatus port_for_queue(const std::string& queue, std::string* port) override {
    return add_queue_port(map_path_, queue, port);
  }

  IoStatus open(const std::string& port, const std::string& title, std::unique_ptr<PrinterOutput>* out) override {
    PortTarget t = target(port);
    if (t.kind == PortTarget::Spooler) {
      auto job = std::make_unique<SpoolJob>();
      IoStatus st = job->start(t.where, title);
      // Returning drops the job, and its destructor releases whatever start had already set up.
      if (!st.ok()) return st;
      *out = std::move(job);
      return st;
    }
    if (t.kind == PortTarget::None) return {ENODEV, "There is no port " + port};
    int fd = calls_->open(t.where, true);
    if (fd < 0) return IoStatus::Errno(-fd, t.where);
    *out = std::make_unique<DeviceOutput>(calls_, fd, t.where);
    return IoStatus::Ok();
  }

 private:
  PortTarget target(const std::string& port) {
    std::string text;
    std::map<std::string, PortTarget> map;
    // A map that cannot be read names no port: the standard names still lead somewhere.
    if (read_whole_file(*posix_env(), map_path_, &text).ok()) map = parse_port_map(text, nullptr);
    return port_target(map, port);
  }
  std::string map_path_;
  DeviceCalls* calls_;
};

}  // namespace

// The paper bit reports trouble when set, the other two when clear. A status of 0 therefore gives
// "The printer is busy and in error" with the advice to wait, since the first problem found sets
// the advice.
PrinterStatus decode_lp_status(int status) {
  PrinterStatus st;
  std::vector<std::string> words;
  if (status & LP_POUTPA) {
    st.out_of_paper = true;
    words.push_back("out of paper");
    st.advice = "Load paper, then Retry";
  }
  if (!(status & LP_PBUSY)) {
    st.busy = true;
    words.push_back("busy");
    if (st.advice.empty()) st.advice = "Wait a moment, then Retry";
  }
  if (!(status & LP_PERRORP)) {
    st.io_error = true;
    words.push_back("in error");
    if (st.advice.empty()) st.advice = "See that it is on and online";
  }
  if (!words.empty()) st.reason = "The printer is " + joined(words);
  return st;
}

std::map<std::string, PortTarget> parse_port_map(std::string_view text, std::string* problems) {
  std::map<std::string, PortTarget> map;
  int line_no = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++line_no;
    // The cut is made at the first # anywhere in the line, so neither a path nor a queue name can
    // contain one.
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim_space(line);
    if (line.empty()) continue;
    size_t eq = line.find('=');
    std::string_view name = trim_space(line.substr(0, eq == std::string_view::npos ? 0 : eq));
    std::string_view where = eq == std::string_view::npos ? std::string_view() : trim_space(line.substr(eq + 1));
    PortTarget t;
    if (where.starts_with("spool:")) {
      // Nothing after "spool:" leaves the queue empty, which stands for the default destination.
      t = {PortTarget::Spooler, std::string(trim_space(where.substr(6)))};
    } else if (where.starts_with("/")) {
      t = {PortTarget::Device, std::string(where)};
    }
    if (name.empty() || t.kind == PortTarget::None) {
      if (problems)
        *problems += "line " + std::to_string(line_no) + ": expected NAME = /device or NAME = spool:QUEUE\n";
      continue;
    }
    // Stored in upper case because port_target looks names up that way. When a name occurs twice,
    // the later line wins.
    map[upper_ascii(name)] = t;
  }
  return map;
}

PortTarget port_target(const std::map<std::string, PortTarget>& map, std::string_view port) {
  const std::string name = upper_ascii(trim_space(port));
  // The map comes first, so it can redirect a built-in name such as LPT1.
  if (auto it = map.find(name); it != map.end()) return it->second;
  auto numbered = [&](std::string_view prefix) -> int {
    // Exactly one digit from 1 to 9 may follow the prefix; LPT0 and LPT10 give 0, which means no
    // match.
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 1) return 0;
    char d = name.back();
    return d >= '1' && d <= '9' ? d - '0' : 0;
  };
  // Ports count from 1 and devices from 0: LPT1 is /dev/lp0.
  if (int n = numbered("LPT")) return {PortTarget::Device, "/dev/lp" + std::to_string(n - 1)};
  if (int n = numbered("USB")) return {PortTarget::Device, "/dev/usb/lp" + std::to_string(n - 1)};
  if (name == "PRN") return {PortTarget::Spooler, ""};
  return {};
}

IoStatus add_queue_port(const std::string& map_path, const std::string& queue, std::string* port) {
  const int fd = ::open(map_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return IoStatus::Errno(errno, map_path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The lock is held from before the read until `closer` closes the descriptor, so two processes
  // adding queues here cannot pick the same free name.
  if (::flock(fd, LOCK_EX) != 0) return IoStatus::Errno(errno, map_path);
  std::string text;
  char buf[4096];
  for (uint64_t at = 0;;) {
    size_t n = 0;
    if (IoStatus st = read_at(fd, map_path, at, buf, sizeof buf, &n); !st.ok())
      return IoStatus::Errno(st.err, map_path);
    text.append(buf, n);
    at += n;
    // A block that is not filled marks the end of the file.
    if (n < sizeof buf) break;
  }
  const auto map = parse_port_map(text, nullptr);
  // A port that already leads to the queue is reused, but only if its name has at most four
  // characters, the length of the longest name made below, Q999.
  for (const auto& [name, t] : map)
    if (t.kind == PortTarget::Spooler && upper_ascii(t.where) == upper_ascii(queue) && name.size() <= 4) {
      *port = name;
      return IoStatus::Ok();
    }
  for (int n = 1; n <= 999; ++n) {
    const std::string name = "Q" + std::to_string(n);
    // A name is free only if neither the map nor the built-in rules know it.
    if (map.count(name) || port_target(map, name).kind != PortTarget::None) continue;
    // If the last line lacks its newline, one is added first; otherwise the new entry would run
    // into that line.
    std::string line = (text.empty() || text.back() == '\n' ? "" : "\n") + name + " = spool:" + queue +
                       "    # chosen in the printer setup\n";
    for (std::string_view rest = line; !rest.empty();) {
      ssize_t w = ::write(fd, rest.data(), rest.size());
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return IoStatus::Errno(w < 0 ? errno : EIO, map_path);
      rest.remove_prefix(size_t(w));
    }
    // The name is handed out only after the entry has been flushed to disk.
    if (::fsync(fd) != 0) return IoStatus::Errno(errno, map_path);
    *port = name;
    return IoStatus::Ok();
  }
  return {ENOSPC, map_path + ": no port name is left for the queue " + queue};
}

DeviceCalls* posix_device_calls() {
  // One object can serve all callers because it has no fields.
  static PosixDeviceCalls calls;  // stateless
  return &calls;
}

// A null `calls` selects the real system calls; the caller keeps ownership of one it passes.
std::unique_ptr<PrinterPorts> system_printer_ports(std::string map_path, DeviceCalls* calls) {
  return std::make_unique<SystemPorts>(std::move(map_path), calls ? calls : posix_device_calls());
}

}  // namespace pay
