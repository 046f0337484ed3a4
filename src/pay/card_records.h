// The records that belong to one employee card beside it: its Forms W-4,
// its legal name and its direct deposit accounts. They go when the card
// goes (deleted from the card table, or at a new year), so that a new card
// with the same initials never inherits them.
#pragma once

#include <string_view>

#include "platform/status.h"
#include "session/session.h"

namespace pay {

// Deletes them (none there is OK). The first record that cannot be read or
// deleted stops it with the record layer's error, the file's name in front.
Status delete_card_records(Session& s, std::string_view employee);

}  // namespace pay
