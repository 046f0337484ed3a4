// Procedures that are not written yet: each returns at once, so the menu
// entry that runs it comes straight back.
#include "frame/procedures.h"

namespace pay {

void STUBRPT(Session&) {}
void MTHLYRPT(Session&) {}
void RPT941(Session&) {}
void RPTWRS2(Session&) {}
void SUTARPT(Session&) {}
void W2_W3(Session&) {}
void W1099_1093(Session&) {}
void SUTAFUTA_AN(Session&) {}
void ROUTE_FILE(Session&, const std::string&) {}
bool PRINTR_READY(Session&) { return true; }
void SHOW_FILE(Session&, const std::string&) {}
void UPDCNFG(Session&) {}
void VUPNTR(Session&) {}
void VUPORT(Session&) {}

}  // namespace pay
