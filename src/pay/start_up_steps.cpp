#include "pay/start_up_steps.h"

#include "frame/start_up.h"
#include "pay/check_repair.h"
#include "pay/year_close.h"

namespace pay {

void install_start_up_steps() {
  StartUpSteps& steps = start_up_steps();
  steps.sign_on = sign_on_station;
  steps.repair_year_to_date = [](Session& s) { return repair_year_to_date(s); };
  steps.sweep_orphan_lines = sweep_orphan_lines;
}

}  // namespace pay
