// The payroll program: runs PAY on the terminal in the current directory.
#include <clocale>
#include <cstdio>

#include "frame/procedures.h"
#include "pay/start_up_steps.h"
#include "platform/terminal_console.h"

int main() {
  std::setlocale(LC_ALL, "");
  pay::TerminalConsole con;
  if (!con.ok()) {
    std::fprintf(stderr, "pay: %s\n", con.error().c_str());
    return 1;
  }
  pay::Session s(con, ".");
  try {
    pay::PAY(s, pay::pay_start_up_steps());
  } catch (const pay::ProgramEnd&) {
  }
  return 0;
}
