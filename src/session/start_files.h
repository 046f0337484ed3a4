// What start-up does that the procedures do again: opening the data files,
// and refusing, in a closed year's folder, what only the live payroll does.
#pragma once

#include <string>

#include "session/session.h"

namespace pay {

// Opens the twelve files as start-up does (used again after a restore and a
// new year): a missing file is created empty, keys that must be rebuilt are
// rebuilt with a message on row 25, and any other failure holds the program
// in the program-stop window until the operator quits.
void open_data_files(Session& s);

// In a closed year's folder (an archive): says that `what` ("Pay Checks Are
// Made") is done in the live payroll only, waits for a key and returns true.
// False, showing nothing, in a live payroll.
bool refused_in_closed_year(Session& s, const std::string& what);

}  // namespace pay
