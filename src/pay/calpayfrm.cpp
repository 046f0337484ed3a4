// CALPAYFRM: the salary entry form. One pay check after another: the
// employee, the salary date and the hours; the check is calculated on leaving
// the hours, shown, and stored when the operator answers Y.
#include "frame/procedures.h"
#include "data/dates.h"
#include "frame/shapes/entry.h"
#include "pay/paycheck.h"

namespace pay {

namespace {

constexpr int kCd = 0, kDt = 1, kHours = 2, kYn = 7;

}  // namespace

void CALPAYFRM(Session& s) {
  CheckState c;
  s.check_lines.clear();
  auto new_check = [&] {
    s.TRN.clear();
    s.TRN.DT = s.MEM.DT;
    c = CheckState{};
    s.MEM.YN = "N";
  };
  new_check();
  s.REQUEST = kAdd;
  const int16_t my_request = s.REQUEST;

  Window w(s.con, 3, 20, 17, 39, Frame::Single, colours::kWindow, true);
  w.put(14, 1, "\xC3" + std::string(37, '\xC4') + "\xB4");
  w.put(2, 5, "S A L A R Y  E N T R Y  F O R M", colours::kFrame);
  w.put(3, 5, "[");
  w.put(3, 36, "]");
  const char* labels[] = {"Employee Initial", "Salary Date", "Hours Worked", "Gross Wages", "Other Earnings",
                          "Total Deductions", "Net Pay"};
  for (int i = 0; i < 7; ++i) {
    std::string l = labels[i];
    l.resize(18, ' ');
    w.put(4 + i, 6, l + ":");
  }
  w.put(13, 4, "Is it Correct ? Y/N :");
  w.put(15, 10, "Press F2 for details of");
  w.put(16, 10, "Additions  & Deductions");
  auto progress = [&](std::string_view text) {
    w.put(12, 7, centred(text, 27), colours::kWindow);
    s.con.refresh();
  };

  std::vector<Field> fields(8);
  fields[kCd] = {4, 26, Picture::text(3), "TRCD", bind(s.TRN.CD), kUpper, [&](EntryLoop& l) -> Verdict {
                   s.MST.clear();
                   s.MST.CD = s.TRN.CD;
                   s.MST.get(s.MST.KEY);
                   if (s.MST.error()) {
                     // Not on file: choose from the employee cards.
                     int16_t saved = s.REQUEST;
                     s.REQUEST = kSelect;
                     MSTTBL(s);
                     bool chosen = s.REQUEST == 0;
                     s.REQUEST = saved;
                     s.TRN.CD = s.MST.CD;
                     l.show(kCd);
                     if (!chosen) return Verdict::go(kCd);
                   }
                   c.employee = s.MST.pointer();
                   return Verdict::next();
                 }};
  fields[kDt] = {5, 26, Picture::date(), "TRDT", bind(s.TRN.DT), 0, [&](EntryLoop&) -> Verdict {
                   if (blank_date(s.TRN.DT.view())) return Verdict::stay();
                   const TrnRec typed = s.TRN.rec();
                   s.TRN.get(s.TRN.KEY1);
                   bool paid = s.TRN.error() == 0;
                   s.TRN.rec() = typed;  // the values typed on the form stay
                   if (paid) {
                     s.MESSAGE = "Already Paid This Employee";
                     c.paid = true;
                     return Verdict::stay();
                   }
                   return Verdict::next();
                 }};
  fields[kHours] = {6, 26, Picture::number("##9.99"), "TRHRSWRK", bind(s.TRN.HRSWRKD), 0, [&](EntryLoop& l) {
                      c.paid = false;
                      {
                        Window box(s.con, 11, 30, 3, 22, Frame::Single, colours::kWindow, true);
                        box.put(2, 2, "Wait... Calculating");
                        s.con.refresh();
                        calculate_check(s, c);
                      }
                      l.show_all();
                      return Verdict::go_and_wait(kYn);
                    }};
  Binding base{nullptr, nullptr, [&c] { return c.base; }, nullptr};
  fields[3] = {7, 26, Picture::number("###,##9.99"), "TRGROSS", base, kShowOnly};
  fields[4] = {8, 26, Picture::number("###,##9.99"), "TRTOTADD", bind(s.TRN.TOTADD), kShowOnly};
  fields[5] = {9, 26, Picture::number("###,##9.99"), "TRTOTDED", bind(s.TRN.TOTDED), kShowOnly};
  fields[6] = {10, 25, Picture::number("-###,##9.99"), "TRNETAMT", bind(s.TRN.NETAMT), kShowOnly};
  fields[kYn] = {13, 26, Picture::text(1), "MEMYN", bind(s.MEM.YN), kUpper, [&](EntryLoop& l) -> Verdict {
                   if (s.MEM.YN == "Y") return Verdict::complete();
                   if (s.MEM.YN != "N") return Verdict::stay();
                   progress("Wait....Updating Pay Check.");
                   delete_check_lines(s);
                   progress("");
                   new_check();
                   l.show_all();
                   return Verdict::go(kCd);
                 }};

  EntryLoop loop(s, w, fields, "CLPAYFRM");
  loop.before_input([&] { w.put(3, 6, centred(s.MESSAGE, 30), colours::kMessage); });
  loop.after_key([&] {
    if (loop.key() != kF2 && loop.key() != kCtrlEsc) s.MESSAGE = "Pay Check will be Added";
  });
  loop.arm(kF2, [&](EntryLoop& l) {
    // Only a calculated check has lines of its own: before the calculation
    // they would be lost from its totals, and on a date already paid they
    // are the stored check's.
    if (c.first || c.paid) return Verdict::stay();
    s.REQUEST = my_request;
    TRNADJTBL(s);
    s.REQUEST = my_request;
    l.show_all();
    return Verdict::go(l.current());
  });
  loop.on_complete([&](EntryLoop& l) -> Verdict {
    std::string why;
    int rc = store_check(s, c, &why);
    if (rc == kDuplicateKey) {
      // Another station stored this employee's check for the date meanwhile.
      delete_check_lines(s);
      c.first = true;
      c.paid = true;
      s.MESSAGE = "Already Paid This Employee";
      s.con.beep();
      l.show_all();
      return Verdict::go(kDt);
    }
    if (rc) {
      program_stop(s, why);
      return Verdict::go(kYn);
    }
    new_check();
    l.show_all();
    return Verdict::go(kCd);
  });
  s.MESSAGE = "Pay Check will be Added";
  loop.run();
  // Leaving: the lines of a calculated check that was not stored go.
  if (!s.check_lines.empty()) {
    progress("Wait....Updating Pay Check.");
    delete_check_lines(s);
  }
  s.TRN.clear();
  s.con.hide_cursor();
}

}  // namespace pay
