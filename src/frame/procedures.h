// The procedures of the program, by their names. Each lives in its own unit.
#pragma once

#include <string>

#include "session/session.h"

namespace pay {

// Start-up, sign-on and main menu.
struct StartUpSteps;
void PAY(Session& s, const StartUpSteps& steps);
void MOMANDPOP(Session& s);
void MAIN(Session& s);
void TIMEDATE(Session& s, Window& menu);  // the clock, drawn in the menu window

// Master data.
void COSETUPFRM(Session& s);
void PRMMENU(Session& s);
void PRMFRM(Session& s);
void TXPTBL(Session& s);
void TXPFRM(Session& s);
void TAXTBL(Session& s);
void TAXFRM(Session& s);
void ADJTBL(Session& s);
void ADJFRM(Session& s);
void MSTTBL(Session& s);
void MSTFRM(Session& s);
void MSTTAXTBL(Session& s);
void MSTTAXFRM(Session& s);
void MSTADJTBL(Session& s);
void MSTADJFRM(Session& s);
void PWCHNG(Session& s);

// Pay processing.
void CALPAYFRM(Session& s);
void CALPAYFRM1(Session& s);
void TRNADJTBL(Session& s);
void TRNADJFRM(Session& s);
void TRNADJTBL1(Session& s);
void TRNADJTBL2(Session& s);
void TRNADJFRM2(Session& s);
void PAYDTTBL(Session& s);
void PAYCDTBL(Session& s);
void NEWYEAR(Session& s);

// Reports.
void STUBRPT(Session& s);
void PAYSLIP(Session& s);  // the slips of STUBRPT, for the pay date in MEM.STDT
void MTHLYRPT(Session& s);
void RPT941(Session& s);
void RPTWRS2(Session& s);
void SUTARPT(Session& s);
void W2_W3(Session& s);
void TAXLIAB(Session& s);
void W1099_1093(Session& s);
void SUTAFUTA_AN(Session& s);

// Report output (routing, printers, viewer).
void ROUTE_FILE(Session& s, const std::string& file);
bool PRINTR_READY(Session& s);
void SHOW_FILE(Session& s, const std::string& file);
void UPDCNFG(Session& s);
void VUPNTR(Session& s);
void VUPORT(Session& s);

// Opens the twelve files as start-up does (used again after a restore).
void open_data_files(Session& s);

// In a closed year's folder (an archive): says that `what` ("Pay Checks Are
// Made") is done in the live payroll only, waits for a key and returns true.
// False, showing nothing, in a live payroll.
bool refused_in_closed_year(Session& s, const std::string& what);

}  // namespace pay
