#include "pay/start_up_steps.h"

#include "pay/check_repair.h"
#include "pay/year_close.h"
#include "session/audit.h"

namespace pay {

namespace {

// The sweep of pay lines, then the audit journal: a change a stop cut off
// between its announcement and its settling is confirmed or cancelled
// against the files as the repair and the sweep left them.
Status sweep_and_settle(Session& s) {
  const Status swept = sweep_orphan_lines(s);
  // A closed year is an archive: its journal stays as the year left it.
  const Status settled = s.closed_year ? Status() : settle_journal(s);
  return swept.ok() ? settled : swept;
}

}  // namespace

StartUpSteps pay_start_up_steps() {
  return StartUpSteps{
      .sign_on = sign_on_station,
      .repair_year_to_date = [](Session& s) { return repair_year_to_date(s); },
      .sweep_orphan_lines = sweep_and_settle,
  };
}

}  // namespace pay
