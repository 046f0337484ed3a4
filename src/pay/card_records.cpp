#include "pay/card_records.h"

#include "data/range_cursor.h"
#include "pay/w4.h"

namespace pay {

namespace {

// The one record of `employee` in a file keyed by the employee code alone.
template <typename F>
Status delete_by_code(F& f, std::string_view employee) {
  f.clear();
  f.CD = employee;
  f.get(f.KEY);
  if (f.error() == kRecordNotFound) return Status();
  if (f.error() == 0) f.del();
  return f.error() ? status_of(f) : Status();
}

}  // namespace

Status delete_card_records(Session& s, std::string_view employee) {
  if (Status st = delete_w4(s, employee, ""); !st.ok()) return st;
  if (Status st = delete_by_code(s.LGN, employee); !st.ok()) return st;
  return delete_by_code(s.DDA, employee);
}

}  // namespace pay
