// RPTRECON: the reconciliation report.
#include "frame/procedures.h"
#include "platform/message_window.h"

namespace pay {

void RPTRECON(Session& s) {
  show_message(s.con,
               {.top = 10,
                .left = 20,
                .height = 5,
                .width = 40,
                .face = colours::kWindow,
                .lines = {{2, 4, "Reconciliation is not available yet"}, {4, 4, "Press any key to continue..."}}});
}

}  // namespace pay
