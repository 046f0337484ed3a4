// Procedures that are not written yet: each returns at once, so the menu
// entry that runs it comes straight back.
#include "frame/procedures.h"

namespace pay {

void STUBRPT(Session&) {}
void MTHLYRPT(Session&) {}
void ROUTE_FILE(Session&, const std::string&) {}
bool PRINTR_READY(Session&) { return true; }
void SHOW_FILE(Session&, const std::string&) {}
void UPDCNFG(Session&) {}
void VUPNTR(Session&) {}
void VUPORT(Session&) {}

}  // namespace pay
