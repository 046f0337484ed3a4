// Closing the payroll year, and the stations that must be shut out while it
// is done.
//
// The steps, each safe against the process (or the machine) stopping at any
// point: after a crash the next start-up either completes the new year or
// finds the old one whole, never a mix.
//
//   1. Every file of the data directory as it stands (closed, so its keys
//      are clean) is copied into NEWYEAR.TMP/ with the permissions and group
//      of the original, each copy synced and then read back against the
//      original (size and checksum). A data directory whose payroll files
//      are links is refused: the copy would not hold what step 3 empties.
//      A crash here leaves the old year whole; the next start-up removes
//      the staging folder.
//   2. NEWYEAR.RUN is written and synced: from here on the new year is
//      decided. It names the run (the closed year, its folder, the station,
//      the time) and ends with a checksum of its lines; a file of that name
//      with any other content is reported and never acted on.
//   3. NEWYEAR.TMP/ is renamed to the closed-year folder YEAR-yyyy and the
//      directory synced. The folder is a complete data directory: the
//      program started in it shows the closed year (for the W-2s printed in
//      January), as an archive.
//   4. Every employee card is read (a card held at another station or
//      damaged stops it here, with nothing emptied); then EMPTRN.DAT and
//      TRNADJ.DAT are created anew, the cards of employees no longer active
//      are deleted, every other card gets a year-to-date gross of 0. Each
//      of these gives the same result when done again, so a start-up that
//      finds NEWYEAR.RUN does steps 3 and 4 again.
//   5. NEWYEAR.RUN is removed (and the directory synced).
//
// Every running program holds its station's lock (data/stations.h); the
// year is closed only while this station holds it exclusively.
#pragma once

#include <string>

#include "data/payroll_names.h"
#include "platform/status.h"
#include "session/session.h"

namespace pay {

// "YEAR-2026" in *folder: the year most pay checks were paid in (the
// payroll date's when there are none), with "-2", "-3" ... when the folder
// exists already. An error when the pay checks cannot all be read.
Status closed_year_folder(Session& s, std::string* folder);

// Every employee card read in key order, as step 4 reads them before it
// changes anything: OK, or the error of the first card that cannot be read
// (held at another station, damaged). With the session's files open.
Status cards_readable(Session& s);

// Step 1, with the session's files closed. On failure nothing is changed
// (the partial copy is removed) and the status says why.
IoStatus copy_year(Session& s);
// Step 2. On failure the marker is not there.
IoStatus mark_new_year(Session& s, const std::string& folder);
// Step 3 (done when the folder is there and the staging folder is not).
IoStatus place_closed_year(Session& s, const std::string& folder);

// Step 4, with the session's files closed (and closed again on return).
// Nothing is emptied unless `folder` holds the pay checks and pay lines and
// every employee card could be read first. On failure the status has the
// record layer's code and the file with its text.
Status start_new_year(Session& s, const std::string& folder);

// Step 5.
IoStatus unmark_new_year(Session& s);

// What is found under the marker's name.
struct NewYearMark {
  enum class State { kNone, kOurs, kForeign };
  State state = State::kNone;
  std::string folder;  // kOurs: the closed-year folder of the run
  std::string why;     // kForeign: what is wrong with it, for the operator
};
NewYearMark read_new_year_mark(Session& s);
// The marker's content for a run closing into `folder` (YEAR-yyyy[-n]).
std::string new_year_mark_text(const std::string& folder, const std::string& station, const std::string& time);

// A new year of this program decided and not completed.
bool new_year_pending(Session& s);

// Start-up: signs the station on (its seat and the shared lock) and, when a
// new year was decided but not completed, completes it first. Waits (with a
// message) while another station is starting a new year; Esc ends the
// program. Errors show the program-stop window.
void sign_on_station(Session& s);

}  // namespace pay
