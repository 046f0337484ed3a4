// Report output of a 10,000-line report: opening it in the viewer and going
// to its end (time, and bytes the terminal receives, measured on a real
// terminal backend through a pseudo-terminal), and routing it to a text file
// and to a PDF. Best of several runs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "platform/terminal_console.h"

using namespace pay;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// 10,000 lines of 80 columns, 53 to a page with a form feed after each.
std::string make_report() {
  std::string r;
  char line[128];
  for (int i = 1; i <= 10000; ++i) {
    std::snprintf(line, sizeof line, "EMPLOYEE NUMBER %-6d  %10s  %10s  %9s  %10s  %12s\r\n", i, "1,234.56", "123.45",
                  "98.76", "1,111.11", "12,345.67");
    r += line;
    if (i % 53 == 0) r += "\f";
  }
  return r;
}

// Bytes from the pseudo-terminal until it has been quiet for `quiet_ms`;
// *last is when the last byte came.
size_t drain(int fd, int quiet_ms, Clock::time_point* last) {
  size_t n = 0;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0) return n;
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got <= 0) return n;
    n += size_t(got);
    *last = Clock::now();
  }
}

void terminal_figures(const std::string& dir, const std::string& report) {
  int master = -1;
  winsize ws{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::printf("viewer on a terminal: no pseudo-terminal\n");
    return;
  }
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    TerminalConsole con;
    if (!con.ok()) _exit(1);
    Session s(con, dir);
    SHOW_FILE(s, report);
    _exit(0);
  }
  Clock::time_point last = Clock::now();
  const Clock::time_point start = Clock::now();
  size_t open_bytes = drain(master, 300, &last);
  const double open_ms = ms(start, last);
  const Clock::time_point sent = Clock::now();
  if (::write(master, "\x1b[F", 3) != 3) return;  // End
  size_t end_bytes = drain(master, 300, &last);
  const double end_ms = ms(sent, last);
  if (::write(master, "\x1b", 1) != 1) return;  // Esc
  drain(master, 300, &last);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  std::printf("viewer on a terminal (xterm-256color): open %.1f ms, %zu bytes; End %.1f ms, %zu bytes\n", open_ms,
              open_bytes, end_ms, end_bytes);
}

}  // namespace

int main() {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("outputbench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string report = dir + "/device.prn";
  const std::string text = make_report();
  std::printf("report: 10,000 lines, %zu bytes\n", text.size());

  double open_best = 1e9, end_best = 1e9;
  for (int run = 0; run < 7; ++run) {
    std::ofstream(report, std::ios::binary) << text;
    MemoryConsole con;
    Session s(con, dir);
    Clock::time_point t0 = Clock::now(), t1, t2;
    con.then([&] { t1 = Clock::now(); }).push(kEnd).then([&] { t2 = Clock::now(); }).push(kEsc);
    SHOW_FILE(s, report);
    open_best = std::min(open_best, ms(t0, t1));
    end_best = std::min(end_best, ms(t1, t2));
  }
  std::printf("viewer: open %.2f ms, End %.2f ms\n", open_best, end_best);
  {
    std::string big;
    while (big.size() < 10u << 20) big += text;
    std::ofstream(report, std::ios::binary) << big;
    MemoryConsole con;
    Session s(con, dir);
    Clock::time_point t0 = Clock::now(), t1, t2;
    con.then([&] { t1 = Clock::now(); }).push(kEnd).then([&] { t2 = Clock::now(); }).push(kEsc);
    SHOW_FILE(s, report);
    std::printf("viewer, %zu MB report: open %.1f ms, End %.2f ms\n", big.size() >> 20, ms(t0, t1), ms(t1, t2));
    std::ofstream(report, std::ios::binary) << text;
  }
  terminal_figures(dir, report);

  for (const char* name : {"copy.txt", "copy.pdf"}) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
      std::ofstream(report, std::ios::binary) << text;
      MemoryConsole con;
      Session s(con, dir);
      open_data_files(s);
      s.MEM.DEVICE = report;
      Clock::time_point t0, t1;
      con.push({kRight, kRight, kEnter}).type(name).push(kEnter).then([&] { t0 = Clock::now(); }).push(kEnter);
      con.then([&] { t1 = Clock::now(); }).push(kEsc);
      ROUTE_FILE(s, report);
      best = std::min(best, ms(t0, t1));
    }
    std::printf("routing to %s: %.1f ms, %ju bytes written\n", name, best,
                std::uintmax_t(std::filesystem::file_size(dir + "/" + name)));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
