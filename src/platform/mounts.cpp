/*
 * Finds the mount that holds a directory by looking for the longest mount point above it in the
 * mountinfo text, then judges that mount's type and options. The one-argument overload reads the
 * running system's table, makes the path absolute and hands both to the other.
 */
#include "platform/mounts.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace pay {

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

bool has_option(const std::string& opts, const std::string& name) {
  // The name must match whole or be followed by a value: "local_lock" finds "local_lock=all", but
  // "lock" does not find "nolock".
  for (const auto& o : split(opts, ','))
    if (o == name || o.rfind(name + "=", 0) == 0) return true;
  return false;
}

bool under(const std::string& dir, const std::string& mount) {
  if (mount == "/") return true;
  // The test for a slash after the prefix keeps a mount at /data from claiming /database.
  return dir == mount ||
         (dir.size() > mount.size() && dir.compare(0, mount.size(), mount) == 0 && dir[mount.size()] == '/');
}

}  // namespace

std::string lock_warning(std::string_view mountinfo, const std::string& dir) {
  // Fields: id parent major:minor root mount-point options [optional...] - type source super-options
  std::string best_mount, type, opts, super;
  std::istringstream in{std::string(mountinfo)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<std::string> w;
    for (std::string x; f >> x;) w.push_back(x);
    if (w.size() < 10) continue;
    // The optional fields vary in number, so the type can only be found by its place after the
    // dash.
    size_t dash = 6;
    while (dash < w.size() && w[dash] != "-") ++dash;
    if (dash + 3 >= w.size() + 1 || dash + 1 >= w.size()) continue;
    const std::string& mp = w[4];
    // On equal length the later line wins, as a mount laid over the same point hides the earlier
    // one.
    if (!under(dir, mp) || mp.size() < best_mount.size()) continue;
    best_mount = mp;
    opts = w[5];
    type = w[dash + 1];
    super = dash + 3 < w.size() ? w[dash + 3] : "";
  }
  if (type.rfind("nfs", 0) == 0 && (has_option(opts, "nolock") || has_option(super, "nolock") ||
                                    has_option(opts, "local_lock") || has_option(super, "local_lock"))) {
    // local_lock=none sends locks to the server and so lifts the warning, unless nolock is among
    // the super options.
    if (!has_option(super, "local_lock=none") || has_option(super, "nolock"))
      return "The data directory is on NFS without network locks (nolock or local_lock): "
             "only one machine may use it at a time.";
  }
  if ((type == "cifs" || type == "smb3") && (has_option(opts, "nobrl") || has_option(super, "nobrl")))
    return "The data directory is on SMB mounted with nobrl: only one machine may use it at a time.";
  return {};
}

std::string lock_warning(const std::string& dir) {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  std::error_code ec;
  std::string abs = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec).string();
  return lock_warning(text.str(), abs.empty() ? dir : abs);
}

}  // namespace pay
