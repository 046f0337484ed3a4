// The W-2 e-file from the W-2 & W-3 report: the question after the report,
// the submitter form, the file name and what was written.
#pragma once

#include "session/session.h"

namespace pay {

// SUBMITFRM: the submitter of the W-2 e-file (SUBMIT.DAT, one record) in a
// form of its own. True when the record was stored; Esc leaves without
// writing (false), as does a record that cannot be read (its error shown).
bool SUBMITFRM(Session& s);

// "Write The W-2 E-file (EFW2) ?": Y shows the submitter form, asks for the
// file's name as the report's Disk route does, writes the file of the
// report year and says what it holds (or why nothing was written). N or Esc
// leave. Without a stored pay check (no year to file) nothing is asked.
void W2_EFILE(Session& s);

}  // namespace pay
