// One station's session: the twelve open files with their record buffers, the
// global variables, the console and the help file. Every procedure takes it.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/claims.h"
#include "data/field.h"
#include "data/files.h"
#include "data/stations.h"
#include "frame/shapes/ui.h"
#include "platform/env.h"
#include "platform/printer_port.h"

namespace pay {

class PayCheck;

// The MEM: globals.
struct Mem {
  Text<8> DT;    // payroll date
  Text<8> STDT;  // report range
  Text<8> ENDDT;
  Text<15> PSWRD;   // password typed at sign-on
  Text<1> YN;       // "Is it Correct ? Y/N :"
  Text<1> QUITYN;   // the quit question
  Text<1> TAXEDIT;  // "Y" while the tax tables are kept from the main menu's F2
  Text<30> DEVICE;  // report file
  Text<20> PNTR;    // current printer
  Text<4> PORT;     // its port
  Short RPTLINES;
  Short RPTPAGES;
};

class Session : public Ui, public PayFiles {
 public:
  // `dir` is the data directory (the program's current directory).
  // A null `env` means the real operating system (posix_env()).
  Session(Console& con, std::string dir, Env* env = nullptr);

  Mem MEM;
  const std::string dir;
  // Every file the session's procedures touch goes through it; never null.
  Env* const env;
  // The computer's clock; tests set their own.
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
  // The command that backs up and restores the data ("PAYBAKUP"), looked
  // for beside the program first, then on the path.
  std::string backup_command = "PAYBAKUP";
  // The printer ports; null means this computer's (devices and the spooler).
  PrinterPorts* printer_ports = nullptr;
  // The pay check a check form is working on (pay/paycheck.h), for the pay
  // line forms it opens; null outside such a form.
  PayCheck* pay_check = nullptr;
  // This station's place among the stations signed on to the data directory
  // (from start-up to exit; none until then).
  std::unique_ptr<Stations> stations;
  // This station's calculation claims (see pay/paycheck.h).
  Claims claims;
  // The year of a closed year's folder the program runs in (an archive:
  // reports and viewing only); 0 in a live payroll. Set at start-up.
  int closed_year = 0;
};

}  // namespace pay
