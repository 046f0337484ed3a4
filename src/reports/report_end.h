// The last step of a report procedure that reads the pay files: the report
// is routed only when every record it needed was read.
#pragma once

#include "frame/report_steps.h"
#include "reports/paysums.h"

namespace pay {

// With `st` ok: closes the report and routes it (ReportSteps::finish).
// Otherwise (a record held by another station past the wait, a damaged
// file): closes it, deletes the incomplete report file so that no later
// report is appended to it, and shows the reason. True when routed.
bool finish_report(Session& s, ReportSteps& run, const ReadStatus& st);

}  // namespace pay
