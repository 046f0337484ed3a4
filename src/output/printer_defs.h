// The printer definitions and port names delivered with the payroll, read
// from their text sources (data/printers.txt, data/ports.txt: the format is
// described at the top of printers.txt) and put into QZMPNTR.DAT and
// QZMPORT.DAT when those hold no records.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/files.h"
#include "platform/status.h"

namespace pay {

struct PrinterDef {
  std::string id;
  std::array<std::string, 35> controls;  // control string n at [n - 1]
};

// The field names of the 35 control strings, in code order ("SETUPX" ...).
const std::array<const char*, 35>& control_field_names();

// A definition text that cannot be read.
inline constexpr int kDefinitionRefused = 1103;

// The text's definitions, or a failure (kDefinitionRefused) naming the line
// that cannot be read.
Status parse_printer_defs(std::string_view text, std::vector<PrinterDef>* defs);
Status parse_port_names(std::string_view text, std::vector<std::string>* ports);

// The record of a definition.
void fill_record(const PrinterDef& def, PrnRec* rec);
// Control string n (1 to 35) of a record as the printer is to get it: every
// stored byte up to the trailing blanks (a byte 0 at its end is the last
// argument of the command, "ESC W 0"); empty for any other n.
std::string control_string(const PrnRec& rec, int n);

// Adds the definitions and ports to files that hold no records (files with
// records are left as they are). A failure is the record layer's, the
// file's name in front.
Status install_reference_data(PrnFile& prn, PorFile& por, const std::vector<PrinterDef>& defs,
                              const std::vector<std::string>& ports);

}  // namespace pay
