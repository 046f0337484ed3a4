// Start-up's steps from the pay units: the sign-on with the new year, the
// year-to-date repair and the sweep of pay lines (session/start_up.h). The
// program's entry hands them to PAY.
#pragma once

#include "session/start_up.h"

namespace pay {

StartUpSteps pay_start_up_steps();

}  // namespace pay
