// Whether the file system of the data directory can lock records between
// machines. NFS mounted with nolock or local_lock keeps locks on the client,
// and SMB mounted with nobrl does not send them to the server: several
// stations on such a mount would not see each other's holds.
#pragma once

#include <string>
#include <string_view>

namespace pay {

// A warning for the operator, or "" when the mount locks between machines.
// `mountinfo` is the text of /proc/self/mountinfo; `dir` an absolute path.
std::string lock_warning(std::string_view mountinfo, const std::string& dir);
// The same for the running system.
std::string lock_warning(const std::string& dir);

}  // namespace pay
