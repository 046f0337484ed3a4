// Start-up's repair of what a stop left of pay checks: cards short of their
// employee's stored checks, and pay lines of no check.
#pragma once

#include "platform/status.h"
#include "session/session.h"

namespace pay {

// Every card whose year-to-date gross is below the sum of its employee's
// stored checks (a stop between adding a check and rewriting the card) gets
// that sum. Employees that another station is paying right now, cards held
// elsewhere and codes on several cards are left alone. The number of cards
// mended goes to *mended; returns the first read or write error, with the
// record layer's text (the other cards are still mended).
Status repair_year_to_date(Session& s, int* mended = nullptr);

// Right after repair_year_to_date: deletes every pay line whose employee and
// date have no stored check (TRN:KEY1), unless a station is calculating a
// check of that employee (its claim is tested without waiting; the lines of
// a live calculation stay). Each pair is swept under its own claim, as a
// claim sweeps. A read or delete error is never taken for the end: the pairs
// after an error in the stored checks are still swept, an error reading the
// pay lines ends the sweep. Returns the first error, its text with the
// file's name first (and how many more followed).
Status sweep_orphan_lines(Session& s);

}  // namespace pay
