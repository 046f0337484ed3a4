// GETCTLSTR: a control string of the current printer's definition.
#include "output/output.h"
#include "output/printer_defs.h"

namespace pay {

std::string GETCTLSTR(Session& s, int code) {
  s.PRN.ID = s.MEM.PNTR;
  s.PRN.get(s.PRN.PNTR_KEY);
  if (s.PRN.error()) {
    const std::string text = s.PRN.error_text();
    s.PRN.clear();
    program_stop(s, text);
  }
  return control_string(s.PRN, code);
}

}  // namespace pay
