// The lookups of the pay check forms.
#include "pay/check_lookup.h"

#include "frame/procedures.h"
#include "pay/check_internal.h"

namespace pay {

bool find_employee(Session& s, PayCheck& c) {
  s.MST.clear();
  s.MST.CD = s.TRN.CD;
  s.MST.get(s.MST.KEY);
  if (s.MST.error() && s.MST.error() != kRecordNotFound) {
    program_stop(s, check::file_error(s.MST));
    return false;
  }
  if (s.MST.error()) {
    const int16_t saved = s.REQUEST;
    s.REQUEST = kSelect;
    MSTTBL(s);
    const bool chosen = s.REQUEST == 0;
    s.REQUEST = saved;
    s.TRN.CD = s.MST.CD;
    if (!chosen) return false;
  }
  c.set_employee(s.MST.pointer());
  return true;
}

Status check_stored(Session& s) {
  const TrnRec typed = s.TRN.rec();
  const Status st = check::find_check(s, typed.CD.view(), typed.DT.view());
  if (st.code() == kNotAvailable) return Status::Error(kNotAvailable, kBeingPaidElsewhere);
  return st;
}

Verdict pay_line_category(Form& f, Session& s) {
  Verdict v = f.lookup(
      s.ADJ, s.ADJ.KEY, [&] { s.ADJ.NM = s.TAD.ADJNM; }, [&] { ADJTBL(s); }, [&] { s.TAD.ADJNM = s.ADJ.NM; });
  if (v.kind != Verdict::Next) return v;
  // A line's type comes from its category (found in any case), and so does
  // its name as stored: "bonus" is kept as "BONUS", so that the lines of one
  // category never split.
  s.ADJ.clear();
  s.ADJ.NM = s.TAD.ADJNM;
  s.ADJ.get(s.ADJ.KEY);
  if (s.ADJ.error() == 0) {
    s.TAD.ADJNM = s.ADJ.NM;
    s.TAD.DEDUCTADD = s.ADJ.DEDUCTADD;
    f.loop().show(f.loop().current());
  }
  return v;
}

}  // namespace pay
