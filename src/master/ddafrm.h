// The direct deposit accounts of one employee (EMPBANK.DAT).
#pragma once

#include <string_view>

#include "platform/status.h"
#include "session/session.h"

namespace pay {

// DDAFRM: the accounts window of the card in the MST buffer, from the
// employee cards (F6). The one screen that shows the account numbers in
// full.
void DDAFRM(Session& s);

}  // namespace pay
