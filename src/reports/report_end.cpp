#include "reports/report_end.h"

namespace pay {

bool finish_report(Session&, ReportSteps& run, const ReadStatus& st) {
  if (st) return run.finish();
  return run.fail(IoStatus{.err = -st.code, .msg = st.text});
}

}  // namespace pay
