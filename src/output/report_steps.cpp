#include "output/report_steps.h"

#include "frame/procedures.h"
#include "frame/shapes/ui.h"
#include "output/report_file.h"
#include "platform/message_window.h"

namespace pay {

namespace {

writer::Place place_of(Session& s) {
  return writer::Place{.env = s.env,
                       .dir = s.dir,
                       .device = [&s] { return s.MEM.DEVICE.str(); },
                       .lines = &s.MEM.RPTLINES,
                       .pages = &s.MEM.RPTPAGES,
                       .also = [&s] { return csv_beside(s.MEM.DEVICE.view()); }};
}

}  // namespace

ReportSteps::ReportSteps(Session& s, const writer::ReportDef& def) : s_(s), report_(def, place_of(s)) {
  window_.emplace(s.con, 11, 22, 6, 38, Frame::Double, colours::kWindow);
  window_->put(2, 11, "Building report ....");
  window_->put(4, 9, "(Press ESC to Cancel)");
  s.con.hide_cursor();
  s.con.refresh();
  std::string device = s.MEM.DEVICE.str();
  if (device.empty() || device.front() != '+') {
    s.MEM.DEVICE = "+" + device;
    added_plus_ = true;
  }
}

ReportSteps::~ReportSteps() {
  if (!finished_) {
    report_.abandon();
    if (added_plus_) remove_file();
  }
  restore_device();
}

void ReportSteps::remove_file() {
  for (const std::string* path : {&report_.path(), &report_.also_path()}) {
    if (!path->empty()) s_.env->remove(*path);
  }
}

void ReportSteps::restore_device() {
  if (added_plus_) {
    std::string rest = s_.MEM.DEVICE.str().substr(1);
    s_.MEM.DEVICE = rest;
    added_plus_ = false;
  }
}

bool ReportSteps::finish(const Status& built) {
  finished_ = true;
  // When the report could not be built, what the operator needs to know is
  // why, not how closing its file went.
  Status closed = Status::FromIo(report_.close());
  const Status& st = built.ok() ? closed : built;
  restore_device();
  window_.reset();
  if (!st.ok()) {
    remove_file();
    report_error_window(s_, st);
    return false;
  }
  ROUTE_FILE(s_, s_.MEM.DEVICE.trimmed());
  return true;
}

void report_error_window(Session& s, const Status& st) {
  const uint8_t face = attr(kBrightWhite, kRed);
  // The reason without the file's path, which the operator did not choose.
  size_t colon = st.text().rfind(": ");
  std::string reason = colon == std::string::npos ? st.text() : st.text().substr(colon + 2);
  show_message(s.con, {.top = 9,
                       .left = 17,
                       .height = 7,
                       .width = 47,
                       .face = face,
                       .lines = {{2, 18, "**"},
                                 {2, 21, "Error **"},
                                 {3, 4, "The report could not be completed:"},
                                 {4, 4, reason.substr(0, 40)},
                                 {6, 10, "Press any key to continue..."}}});
}

}  // namespace pay
