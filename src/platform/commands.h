// Finding the external commands the program runs (PAYBAKUP): beside the
// program first, so an installation carries its own, then on the path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pay {

// The directories searched, in order: the running program's own directory,
// then those of $PATH (an empty entry is the current directory).
std::vector<std::string> command_dirs();

// The first executable file `name` in `dirs`, as a path; "" when there is
// none. A name with a '/' is taken as it is, when it is executable.
std::string find_command(std::string_view name, const std::vector<std::string>& dirs);

// `path` quoted for /bin/sh.
std::string shell_quoted(std::string_view path);

}  // namespace pay
