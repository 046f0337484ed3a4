// Procedures that are not written yet: each returns at once, so the menu
// entry that runs it comes straight back.
#include "frame/procedures.h"

namespace pay {

void UPDCNFG(Session&) {}
void VUPNTR(Session&) {}
void VUPORT(Session&) {}

}  // namespace pay
