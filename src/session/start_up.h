// The steps of start-up (PAY) that belong to the pay screens' units. The
// program's entry hands them to PAY (pay/start_up_steps.h), so start-up
// itself needs none of those units.
#pragma once

#include "platform/status.h"
#include "session/session.h"

namespace pay {

struct StartUpSteps {
  // Signs the station on (its seat and the shared lock) and completes a new
  // year a crash cut off; errors show the program-stop window.
  void (*sign_on)(Session&) = nullptr;
  // Gives every card left short of its employee's stored checks their sum;
  // the first read or write error.
  Status (*repair_year_to_date)(Session&) = nullptr;
  // Deletes the pay lines of no stored check and no live calculation; the
  // first error.
  Status (*sweep_orphan_lines)(Session&) = nullptr;

  bool complete() const { return sign_on && repair_year_to_date && sweep_orphan_lines; }
};

}  // namespace pay
