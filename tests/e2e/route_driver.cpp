// Runs the routing window on the terminal for a report file, as a report
// procedure does when its report is complete:
//   route_driver REPORT_FILE [PRINTER PORT]
// in the data directory (the current directory).
#include <clocale>
#include <cstdio>

#include "frame/procedures.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: route_driver REPORT_FILE [PRINTER PORT]\n");
    return 2;
  }
  std::setlocale(LC_ALL, "");
  pay::TerminalConsole con;
  if (!con.ok()) {
    std::fprintf(stderr, "route_driver: %s\n", con.error().c_str());
    return 1;
  }
  pay::Session s(con, ".");
  try {
    s.help = pay::HelpFile::load("PAY.HLP");
    pay::open_data_files(s);
    s.CFG.get(1);
    if (argc > 3) {
      s.MEM.PNTR = argv[2];
      s.MEM.PORT = argv[3];
    }
    s.MEM.DEVICE = argv[1];
    pay::ROUTE_FILE(s, s.MEM.DEVICE.trimmed());
  } catch (const pay::ProgramEnd&) {
  }
  return 0;
}
