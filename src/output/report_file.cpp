#include "output/report_file.h"

namespace pay {

std::string report_path(const Session& s, std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string n(name);
  if (!n.empty() && n.front() == '/') return n;
  return s.dir + "/" + n;
}

}  // namespace pay
