// The sums the pay reports share: every stored pay check with its pay lines,
// and totals over checks (one employee, one period), read in one pass.
//
// What counts. A pay line counts when its employee code and date are those of
// a stored check (TRN); lines of a check still being calculated on some
// station, or left behind by one, belong to no stored check and count
// nowhere. Every line of a check is taken exactly once; lines with a blank
// kind are not earnings, deductions or taxes and are left out.
//
// Dates. Pay dates are compared as calendar dates ("00"-"49" are 20xx, see
// data/dates.h), never as their mm/dd/yy text, so a period may run across a
// year end and a period of one year takes no check of another year.
//
// Reading. The checks of a period are read by TRN:KEY and their lines by
// TAD:TADKEY1 side by side (both are ordered by date text, then employee
// code), one month of the year at a time: each check and each line is read
// once, with one positioning per month and file. Months of other years that
// share the text of a month in the period are read too and skipped. The
// readers use the TRN and TAD record buffers; what they held before is gone.
//
// Money. Amounts are whole cents (reports/money.h): every stored amount has
// two decimals, so the sums are exact; hours stay hours.
//
// Names. Tax lines are told apart by name, in any case: "SO SEC", "MEDI",
// "FED", "DIS" and the state tax, whose name is PRM:STATE followed by "S";
// every other tax line is a local tax, and all of them count.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/dates.h"
#include "reports/money.h"
#include "session/session.h"

namespace pay {

// Pay dates are compared as date_number() of data/dates.h gives them
// (yyyymmdd of the full year); 0 stands for no date.

// Pay dates from `from` to `to`, both included (yyyymmdd numbers).
struct Period {
  int from = 0;
  int to = 99991231;

  static Period all() { return {}; }
  // Between two date texts; a blank or unreadable end leaves that side open.
  static Period between(std::string_view start, std::string_view end);
  static Period day(std::string_view date);
  static Period year(int full_year);
  // From the first of January of the date's year up to the date.
  static Period year_to(std::string_view date);
  bool contains(int date) const { return date >= from && date <= to; }
};

// One pay line of a check.
struct PayLine {
  std::string name;  // without trailing blanks, as stored
  Cents amount = 0;
};

// One stored check with its pay lines.
struct CheckSums {
  TrnRec trn;                       // the check as stored
  int date = 0;                     // its pay date as yyyymmdd
  std::string code;                 // TRN:CD in upper case, without trailing blanks
  std::vector<PayLine> earnings;    // "E" lines, in TAD:TADKEY1 order (as written)
  std::vector<PayLine> deductions;  // "D" lines
  std::vector<PayLine> taxes;       // "T" lines
  // The tax lines by name, every line of the name summed.
  Cents so_sec = 0, medi = 0, fed = 0, state = 0, dis = 0;
  Cents local = 0;              // all other tax lines
  std::vector<PayLine> locals;  // ... one by one

  // Wages before any earning or deduction, as the check was calculated:
  // NETAMT - TOTADD + TOTDED.
  Cents base() const;
  // The salary summary's regular pay: GROSS - TOTADD.
  Cents regular() const;
  Cents earnings_total() const;
  Cents deductions_total() const;
  Cents taxes_total() const;
};

// Totals over any number of checks.
struct PaySums {
  int checks = 0;
  double hours = 0;
  Cents gross = 0;     // TRN:GROSS
  Cents regular = 0;   // GROSS - TOTADD
  Cents base = 0;      // NETAMT - TOTADD + TOTDED
  Cents other = 0;     // TRN:TOTADD
  Cents deducted = 0;  // TRN:TOTDED
  Cents net = 0;       // TRN:NETAMT
  Cents fica_exempt = 0, medi_exempt = 0, suta_exempt = 0, futa_exempt = 0;
  Cents so_sec = 0, medi = 0, fed = 0, state = 0, dis = 0, local = 0;
  // Pay lines summed by name (upper case, no trailing blanks), per kind.
  std::map<std::string, Cents> earnings, deductions, taxes;

  void add(const CheckSums& c);
  void add(const PaySums& o);
  // The sum of the lines of that name (any case), of every kind.
  Cents line(std::string_view name) const;
};

// The state tax's name for the company record in the session: PRM:STATE + "S".
std::string state_tax_name(const Session& s);

// The readers return OK, or the record layer's error code and text with the
// file's name in front (a record held by another station past the wait, a
// damaged record): the check being read when it failed is not handed on, nor
// any after it, and the sums read up to then are not complete, so nothing
// may be printed from them.
//
// Every stored check dated in the period, with its lines, month by month and
// within a month in TRN:KEY order (date text, employee code). The checks of
// one pay date thus come in employee-code order.
Status for_each_check(Session& s, const Period& p, const std::function<void(const CheckSums&)>& fn);

// Totals per employee code (upper case, no trailing blanks) over the period.
Status sums_by_employee(Session& s, const Period& p, std::map<std::string, PaySums>* out);

// Totals over the period.
Status sums_of_period(Session& s, const Period& p, PaySums* out);

}  // namespace pay
