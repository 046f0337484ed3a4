// Closing the payroll year, and the stations that must be shut out while it
// is done.
//
// The steps, each safe against the process (or the machine) stopping at any
// point: after a crash the next start-up either completes the new year or
// finds the old one whole, never a mix.
//
//   1. Every file of the data directory as it stands (closed, so its keys
//      are clean) is copied into NEWYEAR.TMP/, each copy synced; the folder
//      is then renamed to the closed-year folder YEAR-yyyy and the directory
//      synced. The folder is a complete data directory: the program started
//      in it shows the closed year (for the W-2s printed in January). A
//      crash before the rename leaves the old year whole; the staging folder
//      is removed by the next start-up.
//   2. NEWYEAR.RUN (naming the closed-year folder) is written and synced:
//      from here on the new year is decided.
//   3. EMPTRN.DAT and TRNADJ.DAT are created anew; the cards of employees no
//      longer active are deleted, every other card gets a year-to-date gross
//      of 0. Each of these gives the same result when done again, so a
//      start-up that finds NEWYEAR.RUN does them all again.
//   4. NEWYEAR.RUN is removed (and the directory synced).
//
// Every running program holds its station's lock (data/stations.h); the
// year is closed only while this station holds it exclusively.
#pragma once

#include <string>

#include "data/payroll_names.h"
#include "session/session.h"

namespace pay {


// "YEAR-2026": the year most pay checks were paid in (the payroll date's
// when there are none), with "-2", "-3" ... when the folder exists already.
std::string closed_year_folder(Session& s);

// Steps 1 and 2, with the session's files closed. On failure nothing is
// changed (the partial copy is removed) and the status says why.
IoStatus copy_year(Session& s, const std::string& folder);
IoStatus mark_new_year(Session& s, const std::string& folder);

// Step 3, with the session's files closed (and closed again on return).
// 0 or the record layer's error code; `why` gets the file and its text.
int start_new_year(Session& s, std::string* why);

// Step 4.
IoStatus unmark_new_year(Session& s);

bool new_year_pending(Session& s);

// Start-up: signs the station on (its seat and the shared lock) and, when a
// new year was decided but not completed, completes it first. Waits (with a
// message) while another station is starting a new year; Esc ends the
// program. Errors show the program-stop window.
void sign_on_station(Session& s);

}  // namespace pay
