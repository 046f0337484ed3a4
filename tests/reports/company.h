// A small company for the report tests and the end-to-end tests, written
// record by record (fixtures/records.h) so that the expected reports do not
// move when the pay calculation changes: every check is stored with totals
// that agree with its pay lines, as the salary entry form leaves them.
#pragma once

#include <initializer_list>

#include "fixtures/records.h"
#include "frame/procedures.h"
#include "session/session.h"

namespace pay::test {

using fixture::Line;
using fixture::need;

inline void company(Session& s) {
  fixture::write_company(s, {.name = "MOM AND POP SHOP",
                             .add1 = "12 MAIN STREET",
                             .city = "SPRINGFIELD",
                             .zip = "12345-6789",
                             .ein = "12-3456789"});
}

inline void category(Session& s, const char* nm, const char* kind, const char* taxable = "Y") {
  fixture::category(s, nm, kind, taxable);
}

inline void employee(Session& s, const char* cd, const char* nm, const char* ssno, const char* pay, double rate,
                     const char* period, const char* kind = "E") {
  fixture::employee(s, cd, {.type = kind, .pay = pay, .rate = rate, .period = period, .name = nm, .ssno = ssno});
}

inline void check(Session& s, const char* cd, const char* dt, double hours, double base,
                  std::initializer_list<Line> lines) {
  fixture::stored_check(s, cd, dt, hours, base, lines);
}

// Pay lines with no stored check: a calculation in progress on a station.
inline void loose_line(Session& s, const char* cd, const char* dt, const char* kind, const char* name, double amount) {
  fixture::pay_line(s, cd, dt, kind, name, amount);
  need(s.TAD, "TAD");
}

// The fixture company: an hourly employee, a salaried one paid every two
// weeks and a contractor; December 2026 with a check of five deductions and
// two local taxes on 12/18/26, an earlier and a later check that month, one
// of the month before, one of December of the year before and one of the
// next January.
inline void fixture_company(Session& s) {
  company(s);
  category(s, "BONUS", "E");
  category(s, "TIPS", "E", "N");
  category(s, "401K", "D", "N");
  category(s, "HEALTH", "D");
  category(s, "DENTAL", "D");
  category(s, "UNION", "D");
  category(s, "LOAN", "D");
  category(s, "NYS", "T");
  category(s, "NYC", "T");
  category(s, "YONK", "T");
  employee(s, "AH", "ALICE HOURLY", "123-45-6789", "H", 12.50, "W");
  employee(s, "BS", "BOB SALARIED", "234-56-7890", "A", 26000.00, "B");
  employee(s, "CC", "CARL CONTRACTOR", "345-67-8901", "H", 40.00, "W", "C");

  // The check of the stubs: hourly, a bonus and tips, five deductions
  // (one before taxes), the four taxes and two local ones.
  check(s, "AH", "12/18/26", 40, 500.00,
        {{"E", "BONUS", 50.00},
         {"E", "TIPS", 12.25},
         {"D", "401K", 20.00, true},
         {"D", "HEALTH", 15.00},
         {"D", "DENTAL", 5.00},
         {"D", "UNION", 7.50},
         {"D", "LOAN", 10.00},
         {"T", "SO SEC", 32.86},
         {"T", "MEDI", 7.69},
         {"T", "FED", 55.30},
         {"T", "NYS", 21.40},
         {"T", "NYC", 9.80},
         {"T", "YONK", 2.45}});
  check(s, "AH", "12/04/26", 38, 475.00,
        {{"D", "401K", 20.00, true},
         {"D", "HEALTH", 15.00},
         {"D", "DENTAL", 5.00},
         {"T", "SO SEC", 28.21},
         {"T", "MEDI", 6.60},
         {"T", "FED", 47.00},
         {"T", "NYS", 18.15},
         {"T", "NYC", 8.40}});
  check(s, "AH", "12/31/26", 40, 500.00,  // after the stubs' date
        {{"D", "HEALTH", 15.00}, {"T", "SO SEC", 31.00}, {"T", "MEDI", 7.25}, {"T", "FED", 52.00}});
  check(s, "AH", "11/27/26", 40, 500.00, {{"T", "SO SEC", 31.00}, {"T", "MEDI", 7.25}, {"T", "FED", 52.00}});
  check(s, "AH", "12/19/25", 40, 480.00,  // the year before
        {{"D", "HEALTH", 14.00}, {"T", "SO SEC", 29.76}, {"T", "MEDI", 6.96}, {"T", "FED", 50.00}});
  check(s, "AH", " 1/08/27", 40, 520.00, {{"T", "SO SEC", 32.24}, {"T", "MEDI", 7.54}, {"T", "FED", 54.00}});

  check(s, "BS", "12/18/26", 0, 1000.00,
        {{"D", "HEALTH", 25.00},
         {"T", "SO SEC", 62.00},
         {"T", "MEDI", 14.50},
         {"T", "FED", 120.00},
         {"T", "NYS", 41.20},
         {"T", "DIS", 1.20}});
  check(s, "BS", "12/04/26", 0, 1000.00,
        {{"D", "HEALTH", 25.00},
         {"T", "SO SEC", 62.00},
         {"T", "MEDI", 14.50},
         {"T", "FED", 120.00},
         {"T", "NYS", 41.20},
         {"T", "DIS", 1.20}});

  check(s, "CC", "12/18/26", 30, 1200.00, {{"E", "BONUS", 100.00}, {"D", "LOAN", 50.00}});

  // A calculation in progress for the stubs' date: not a stored check.
  loose_line(s, "BT", "12/18/26", "E", "BONUS", 999.00);
  loose_line(s, "BT", "12/18/26", "T", "NYC", 99.00);
}

}  // namespace pay::test
