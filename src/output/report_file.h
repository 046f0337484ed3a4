// Where the report file and the files a report is saved to are.
//
// Each station writes its reports into a file "device.prn" of its own, in a
// directory that only it uses (made at start-up, see private_report_file),
// so two stations on one data directory never mix their reports. MEM.DEVICE
// holds its full path; a leading "+" (while a report is being written)
// belongs to the name, not the path. Beside it the report steps write the
// report's CSV (csv_beside), which the Disk route copies for a name ending
// in .csv.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace pay {

// The path of a file named in the data directory's terms: a leading "+" and
// blanks dropped; an absolute name as it stands, any other in the data
// directory.
std::string report_path(const Session& s, std::string_view name);

// The file of the report's CSV beside the report file `device`: its name
// with the extension .csv ("device.prn" -> "device.csv"), blanks around it
// dropped, a leading "+" kept.
std::string csv_beside(std::string_view device);

}  // namespace pay
