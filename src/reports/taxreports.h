// The tax reports' definitions and the printing of each into an open
// report: what the procedures RPT941, RPTWRS2, SUTARPT, SUTAFUTA_AN, W2_W3
// and W1099_1093 do between opening their report and routing it. Each
// computes its sums first (reports/taxsums.h) and prints nothing when a
// record could not be read; the status says so.
#pragma once

#include "reports/taxsums.h"
#include "session/session.h"
#include "writer/report.h"

namespace pay {

extern const writer::ReportDef REPORT_941;
extern const writer::ReportDef REPORT_WRS2;
extern const writer::ReportDef REPORT_SUTA;
extern const writer::ReportDef REPORT_940;
extern const writer::ReportDef REPORT_W2;
extern const writer::ReportDef REPORT_1099;

// The quarterly reports set MEM:STDT and MEM:ENDDT to the quarter's dates.
Status print_941(Session& s, writer::Report& rpt, int quarter);
Status print_wrs2(Session& s, writer::Report& rpt, int quarter);
Status print_suta(Session& s, writer::Report& rpt, int quarter);
Status print_940(Session& s, writer::Report& rpt);
Status print_w2(Session& s, writer::Report& rpt);
Status print_1099(Session& s, writer::Report& rpt);

}  // namespace pay
