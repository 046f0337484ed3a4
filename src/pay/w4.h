// Federal withholding for Forms W-4 from 2020 on: the annual percentage
// method of Worksheet 1A (Publication 15-T, percentage method tables for
// automated payroll systems).
//
// A tax name withholds by its method (TAXMTH.DAT): "A" allowances, the
// computation from standard deductions, exemptions and S/M brackets, for
// every tax name without a method record; or "P" annual percentage. Under
// "P" an employee tax whose W-4 (EMPW4.DAT) is of 2020 or later is computed
// here, from the table of its filing status and Step 2 variant (TAXPCT.DAT);
// one of 2019 or earlier, or without a W-4 record, by allowances as before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "session/session.h"

namespace pay {

// What of a Form W-4 the computation uses.
struct W4 {
  bool new_form = false;    // 2020 or later
  char status = 'S';        // S, M, H
  bool step2 = false;       // the multiple jobs box
  double step3 = 0;         // yearly credits
  double other_income = 0;  // 4a, yearly
  double deductions = 0;    // 4b, yearly
  double extra = 0;         // 4c, per pay period
};

// One row of an annual table.
struct PctRow {
  long over = 0;
  long not_over = 0;  // 0: no top
  double tentative = 0;
  double percent = 0;
};

// Every line of Worksheet 1A with its value, to the cent.
struct Worksheet1A {
  double l1a = 0;  // wages of the period
  int l1b = 0;     // pay periods a year
  double l1c = 0;  // 1a x 1b
  double l1d = 0;  // 4a
  double l1e = 0;  // 1c + 1d
  double l1f = 0;  // 4b
  double l1g = 0;  // the line 1g amount, 0 with the Step 2 box
  double l1h = 0;  // 1f + 1g
  double l1i = 0;  // adjusted annual wage amount: 1e - 1h, not below 0
  bool row_found = false;
  double l2a = 0;  // 1i
  double l2b = 0;  // the row's "over"
  double l2c = 0;  // its tentative amount
  double l2d = 0;  // its percent (as a fraction: 0.12)
  double l2e = 0;  // 2a - 2b
  double l2f = 0;  // 2e x 2d
  double l2g = 0;  // 2c + 2f: the yearly tentative amount
  double l2h = 0;  // 2g / 1b
  double l3a = 0;  // Step 3
  double l3b = 0;  // 3a / 1b
  double l3c = 0;  // 2h - 3b, not below 0
  double l4a = 0;  // 4c
  double l4b = 0;  // 3c + 4a: the withholding of the period
};

inline constexpr const char* kMethodAllowances = "A";
inline constexpr const char* kMethodPercentage = "P";

// Pay periods a year by MST:SALPERIOD: W 52, B 26, S 24, anything else 12.
int periods_a_year(std::string_view period);

// Worksheet 1A for a 2020 or later W-4 over one table (rows by "over"
// ascending) and the line 1g amount of the W-4's status. Amounts are rounded
// to the cent as each line is stored.
Worksheet1A worksheet_1a(const W4& w, double wages, std::string_view period, const std::vector<PctRow>& table,
                         double line1g);

// The method of a tax name and its line 1g amounts.
struct TaxMethod {
  std::string method = kMethodAllowances;
  double line1g_joint = 0;  // married filing jointly
  double line1g_other = 0;  // every other status
};

// The method of a tax name ("A", no line 1g amounts, when it has no record).
// Reads TXM; a failed read's text has the file's prefix in front.
Status tax_method(Session& s, std::string_view tax, TaxMethod* out);

// The employee tax's W-4; a "2019 or earlier" W-4 when there is no record.
// Reads MW4; a failed read's text has the file's prefix in front.
Status employee_w4(Session& s, std::string_view employee, std::string_view tax, W4* w);

// The rows of one table, by "over". Reads TPC; a failed read (never a short
// table) has the file's prefix in front of its text.
Status percentage_table(Session& s, std::string_view tax, char status, bool step2, std::vector<PctRow>* rows);

// Worksheet 1A for one employee tax's W-4 from the tables of the tax name.
Status worksheet_for(Session& s, std::string_view tax, const W4& w, double wages, std::string_view period,
                     Worksheet1A* out);

// Deletes the W-4 records of an employee (every tax, when `tax` is empty).
Status delete_w4(Session& s, std::string_view employee, std::string_view tax);

// A new employee tax: under a tax name of the annual percentage method, a
// W-4 of 2020 or later with the card's status (MST buffer); nothing under
// the allowances method.
Status start_w4(Session& s, std::string_view employee, std::string_view tax);

// W4TAXFRM: the W-4 of the employee tax in the MTX buffer (MST: its card).
void W4TAXFRM(Session& s);
// W4SHEET: Worksheet 1A line by line for a tax name, W-4, wage and period
// (the tables read as the tax computation reads them); any key closes it.
void W4SHEET(Session& s, std::string_view tax, const W4& w, double wages, std::string_view period);
// The worksheet of the tax line in the TAD buffer, of the check in TRN and
// its employee in MST, with the W-4 as it is now; beeps on any other line.
void W4SHEET_OF_LINE(Session& s);
// The taxable wages of the check in TRN: its gross without its non-taxable
// earnings (read from its lines), in *wages.
Status taxable_wages_of_check(Session& s, double* wages);
// W4SHEETFRM: the worksheet for any wage, period and W-4 (tax tables menu).
void W4SHEETFRM(Session& s);
// TXMTBL and TXMFRM: the tax names' methods and line 1g amounts.
void TXMTBL(Session& s);
void TXMFRM(Session& s);
// TPCTBL and TPCFRM: the rows of the annual percentage tables.
void TPCTBL(Session& s);
void TPCFRM(Session& s);

}  // namespace pay
