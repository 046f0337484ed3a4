// Start-up's steps from the pay units: the sign-on with the new year, the
// year-to-date repair and the sweep of pay lines (frame/start_up.h). The
// program's entry installs them before it runs PAY.
#pragma once

namespace pay {

void install_start_up_steps();

}  // namespace pay
