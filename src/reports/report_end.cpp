#include "reports/report_end.h"

namespace pay {

bool finish_report(Session& s, ReportSteps& run, const ReadStatus& st) {
  if (st) return run.finish();
  run->close();
  if (!run->path().empty()) (s.env ? s.env : posix_env())->remove(run->path());
  report_error_window(s, IoStatus{.err = -st.code, .msg = st.text});
  return false;
}

}  // namespace pay
