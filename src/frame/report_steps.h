// The steps every report procedure follows around its report:
//
//   1. the "Building report ...." window;
//   2. a "+" in front of MEM.DEVICE (when it has none), so the report is
//      appended to the report file;
//   3. open the report;           4. print its lines;
//   5. close it, and take the "+" off again if step 2 put it there;
//   6. close the window and hand MEM.DEVICE to ROUTE_FILE.
//
//   ReportSteps run(s, SUMMARY);                    // steps 1 and 2
//   run->header().set("CONM", s.PRM.CONM);          // header values first
//   run.open();                                     // step 3: the header prints
//   for (...) run->print(entry);                    // step 4
//   run.finish();                                   // steps 5 and 6
//
// A report that could not be written in full (a full disk, a report file
// that cannot be created) is not routed: finish() shows the error window
// with the reason, deletes the incomplete report file so no later report is
// appended to it, and returns false. fail() does the same for a report the
// procedure could not build. Leaving before finish() (the program
// ended from a stop window) closes the window, deletes the unfinished report
// file unless it was another report's to append to, and restores MEM.DEVICE.
#pragma once

#include <optional>

#include "platform/console.h"
#include "report/report.h"
#include "session/session.h"

namespace pay {

class ReportSteps {
 public:
  ReportSteps(Session& s, const report::ReportDef& def);
  ~ReportSteps();
  ReportSteps(const ReportSteps&) = delete;
  ReportSteps& operator=(const ReportSteps&) = delete;

  report::Report& report() { return report_; }
  report::Report* operator->() { return &report_; }

  void open() { report_.open(); }
  // Steps 5 and 6. True when the report was written and routed.
  bool finish();
  // Ends a report that could not be built (a record that could not be read):
  // closes and deletes the report file, shows the error window with `why`
  // and routes nothing. Returns false.
  bool fail(const IoStatus& why);

 private:
  void restore_device();
  void remove_file();

  Session& s_;
  std::optional<Window> window_;
  bool added_plus_ = false;
  bool finished_ = false;
  report::Report report_;
};

// The window that tells the operator a report could not be completed, with
// the reason (the text after the last ": " of st.msg, so no file path); it
// waits for any key.
void report_error_window(Session& s, const IoStatus& st);

}  // namespace pay
