// The procedures of the program, by their names, each with what the operator
// gets from it. Each lives in its own unit.
//
// They come in four layers, the menu at the top; each calls its own and those
// below it. A layer's library is built with PAY_LAYER set to its layer and is
// declared only those, so a call that runs upward does not compile. Built
// without it (the program's main(), the tools, the tests) all are declared.
#pragma once

#include <string>

#include "session/session.h"
#include "session/start_files.h"

#define PAY_LAYER_OUTPUT 1
#define PAY_LAYER_REPORTS 2
#define PAY_LAYER_SCREENS 3
#define PAY_LAYER_MENU 4
#ifndef PAY_LAYER
#define PAY_LAYER PAY_LAYER_MENU
#endif

namespace pay {

#if PAY_LAYER >= PAY_LAYER_MENU
// Start-up, sign-on and main menu.
struct StartUpSteps;
// the program: data files opened and checked, the start-up steps, sign-on, the main menu
void PAY(Session& s, const StartUpSteps& steps);
void MOMANDPOP(Session& s);               // the sign-on screen: the password, then the main menu
void MAIN(Session& s);                    // the main menu: every procedure, backup and restore, quitting
void TIMEDATE(Session& s, Window& menu);  // the date and time, kept up to date in the menu window
#endif

#if PAY_LAYER >= PAY_LAYER_SCREENS
// Master data.
void COSETUPFRM(Session& s);   // the company: name, address, employer ID, SUTA and FUTA rates
void PRMMENU(Session& s);      // the parameter menu: rates and limits, tax names, brackets, W-4 tables
void PRMFRM(Session& s);       // the social security and Medicare rates and the wage limits
void TXPTBL(Session& s);       // the tax names, with their exemption amounts and standard deductions
void TXPFRM(Session& s);       // one tax name, added or changed
void TAXTBL(Session& s);       // the tax brackets of each tax name and filing status
void TAXFRM(Session& s);       // one tax bracket, added or changed
void ADJTBL(Session& s);       // the earning and deduction categories
void ADJFRM(Session& s);       // one earning or deduction category, added or changed
void MSTTBL(Session& s);       // the employee cards; from a card its taxes, standing lines and history
void MSTFRM(Session& s);       // one employee card, added or changed
void MSTTAXTBL(Session& s);    // the taxes withheld from one employee
void MSTTAXFRM(Session& s);    // one of an employee's taxes, added or changed
void MSTADJTBL(Session& s);    // an employee's standing earnings and deductions, put on each check
void MSTADJFRM(Session& s);    // one standing earning or deduction, added or changed
void PWCHNG(Session& s);       // a new sign-on password, typed twice
void BNKSETUPFRM(Session& s);  // the company's bank for direct deposit
void AUDITTRL(Session& s);     // the audit trail of changes to pay, newest first

// Pay processing.
void CALPAYFRM(Session& s);   // the salary entry form: pay checks calculated, shown and stored
void CALPAYFRM1(Session& s);  // the employee history form: a card's further checks, or a check deleted
void TRNADJTBL(Session& s);   // the pay lines of the check on the salary entry form, its taxes kept in step
void TRNADJFRM(Session& s);   // one pay line of that check, added or changed
void TRNADJTBL1(Session& s);  // the pay lines of a stored check, to look at only
void TRNADJTBL2(Session& s);  // the pay lines of a check on the employee history form
void TRNADJFRM2(Session& s);  // one pay line of that check, added or changed (its taxes as they are)
void PAYDTTBL(Session& s);    // "Salary by Date": the stored pay checks by salary date
void PAYCDTBL(Session& s);    // "Salary by Employee": the stored pay checks by employee
void DDFILE(Session& s);      // the direct deposit (ACH) file of a pay date's checks
void NEWYEAR(Session& s);     // a new year: checks and pay lines emptied, inactive cards deleted, gross set to 0
#endif

#if PAY_LAYER >= PAY_LAYER_REPORTS
// Reports.
void STUBRPT(Session& s);      // pay stubs with checks for one pay date, with alignment samples
void PAYSLIP(Session& s);      // the slips of STUBRPT: one per stored check of the pay date in MEM.STDT
void MTHLYRPT(Session& s);     // the salary summary of a period, by employee and by category
void RPT941(Session& s);       // the employer's quarterly federal tax return (941)
void RPTWRS2(Session& s);      // the quarterly wage report WRS-2
void SUTARPT(Session& s);      // the state and federal unemployment tax reports of a quarter
void W2_W3(Session& s);        // the employees' wage and tax statements (W-2) and their summary (W-3)
void TAXLIAB(Session& s);      // the employer's tax liability for a range of pay dates, on the screen
void W1099_1093(Session& s);   // the contractors' statements (1099) and their summary (1093)
void SUTAFUTA_AN(Session& s);  // the employer's annual federal unemployment tax return (940)
void RPTRECON(Session& s);     // the reconciliation of the checks, the quarterly returns and the W-2s
#endif

// Report output (routing, printers, viewer).
void ROUTE_FILE(Session& s, const std::string& file);  // a finished report to the screen, printer or a disk file
bool PRINTR_READY(Session& s);  // whether the current printer can print, with Retry and Cancel until it can
void SHOW_FILE(Session& s, const std::string& file);  // a report on the whole screen
void UPDCNFG(Session& s);  // the printer setup: the printers and ports of slots A to D, the current slot
void VUPNTR(Session& s);   // the printer definitions, to choose one in the printer setup
void VUPORT(Session& s);   // the ports and spooler queues, to choose one in the printer setup

}  // namespace pay
