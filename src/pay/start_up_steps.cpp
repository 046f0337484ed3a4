#include "pay/start_up_steps.h"

#include "pay/check_repair.h"
#include "pay/year_close.h"

namespace pay {

StartUpSteps pay_start_up_steps() {
  return StartUpSteps{
      .sign_on = sign_on_station,
      .repair_year_to_date = [](Session& s) { return repair_year_to_date(s); },
      .sweep_orphan_lines = sweep_orphan_lines,
  };
}

}  // namespace pay
