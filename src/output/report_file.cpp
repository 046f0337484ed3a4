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

std::string csv_beside(std::string_view device) {
  while (!device.empty() && device.front() == ' ') device.remove_prefix(1);
  while (!device.empty() && device.back() == ' ') device.remove_suffix(1);
  std::string n(device);
  const size_t dot = n.rfind('.');
  const size_t slash = n.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) n.resize(dot);
  return n + ".csv";
}

}  // namespace pay
