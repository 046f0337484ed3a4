// Procedures that are not written yet: each returns at once, so the menu
// entry that runs it comes straight back.
#include "frame/procedures.h"

namespace pay {


}  // namespace pay
