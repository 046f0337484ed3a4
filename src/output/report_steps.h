// The steps every report procedure follows around its report:
//
//   1. the "Building report ...." window;
//   2. a "+" in front of MEM.DEVICE (when it has none), so the report is
//      appended to the report file;
//   3. open the report, and its CSV beside it (output/report_file.h);
//   4. print its lines;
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
// that cannot be created), or that the procedure could not build (finish
// given the failed Status of its sums: a record that could not be read), is
// not routed: finish() shows the error window with the reason, deletes the
// incomplete report file (and its CSV) so no later report is appended to it,
// and returns false. Leaving before finish() (the program
// ended from a stop window) closes the window, deletes the unfinished report
// file unless it was another report's to append to, and restores MEM.DEVICE.
#pragma once

#include <optional>

#include "platform/console.h"
#include "session/session.h"
#include "writer/report.h"

namespace pay {

class ReportSteps {
 public:
  ReportSteps(Session& s, const writer::ReportDef& def);
  ~ReportSteps();
  ReportSteps(const ReportSteps&) = delete;
  ReportSteps& operator=(const ReportSteps&) = delete;

  writer::Report& report() { return report_; }
  writer::Report* operator->() { return &report_; }

  void open() { report_.open(); }
  // Steps 5 and 6 for a report built in full (`built` OK). True when the
  // report was written and routed. A failed `built` (the reason the report
  // could not be built) closes and deletes the report file, shows the error
  // window with that reason and routes nothing.
  bool finish(const Status& built = Status());

 private:
  void restore_device();
  void remove_file();

  Session& s_;
  std::optional<Window> window_;
  bool added_plus_ = false;
  bool finished_ = false;
  writer::Report report_;
};

// The window that tells the operator a report could not be completed, with
// the reason (the text after the last ": " of st.text(), so no file path); it
// waits for any key.
void report_error_window(Session& s, const Status& st);

}  // namespace pay
