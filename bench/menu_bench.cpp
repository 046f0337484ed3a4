// The main menu under keystrokes: bytes sent to a real terminal (a pseudo
// terminal, through the ncurses backend) per Down key, and the time per key
// on the in-memory console.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "platform/terminal_console.h"

using namespace pay;

namespace {

// Reads what the terminal was sent until it has been quiet for `quiet_ms`.
size_t drain(int fd, int quiet_ms) {
  size_t total = 0;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return total;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return total;
    total += size_t(n);
  }
}

}  // namespace

int main() {
  const std::string dir = (std::filesystem::temp_directory_path() / ("menubench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  {
    // Time per key on the in-memory console.
    MemoryConsole con;
    Session s(con, dir);
    open_data_files(s);
    const int keys = 20000;
    for (int i = 0; i < keys; ++i) con.push(i % 3 == 2 ? kUp : kDown);
    con.push(kCtrlEsc).type("y").push(kEnter);
    auto t0 = std::chrono::steady_clock::now();
    MAIN(s);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    std::printf("bench menu memory_console keys=%d us_per_key=%.2f\n", keys, us / keys);
    for (DataFile* f : s.all()) f->close();
  }
  {
    // Bytes per key on a terminal.
    int master, slave;
    winsize ws{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
      std::perror("openpty");
      return 1;
    }
    std::atomic<bool> done{false};
    std::thread ui([&] {
      FILE* out = fdopen(dup(slave), "w");
      TerminalConsole con(slave, out, "xterm-256color");
      Session s(con, dir);
      open_data_files(s);
      MAIN(s);
      for (DataFile* f : s.all()) f->close();
      done = true;
    });
    size_t first = drain(master, 300);  // the first screen
    const int keys = 50;
    size_t bytes = 0;
    for (int i = 0; i < keys; ++i) {
      const char* down = "\x1b[B";
      if (write(master, down, 3) != 3) break;
      bytes += drain(master, 60);
    }
    std::printf("bench menu terminal first_screen_bytes=%zu keys=%d bytes_per_key=%.1f\n", first, keys,
                double(bytes) / keys);
    const char* quit = "\x18y\r";
    if (write(master, quit, 3) != 3) return 1;
    while (!done) drain(master, 50);
    ui.join();
    close(master);
    close(slave);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
