// A directory of this process's own for its scratch files (the report file),
// made readable by its owner only, and removed again with what it holds.
#pragma once

#include <cstddef>
#include <string>

namespace pay {

// Makes a new directory under $TMPDIR (or /tmp when that is unset or would
// give a path longer than max_len) and returns its path; empty with the
// reason in *error when none could be made.
std::string make_private_dir(size_t max_len, std::string* error);

// Removes the files directly in `dir`, then `dir` itself.
void remove_private_dir(const std::string& dir);

}  // namespace pay
