// The current printer as the routing window and the printer setup show it,
// the port service, and texts fitted to a window's lines between words.
#include "output/output.h"

#include <algorithm>

namespace pay {

PrinterPorts& port_service(Session& s, std::unique_ptr<PrinterPorts>* own) {
  if (s.printer_ports) return *s.printer_ports;
  *own = system_printer_ports(s.dir + "/" + kPortMapFile);
  return **own;
}

std::string port_shown(PrinterPorts& ports, const std::string& port) {
  std::string queue = ports.queue_of(port);
  return queue.empty() ? port : queue;
}

std::string current_printer(const Session& s) {
  return s.MEM.PNTR.blank() ? std::string("EPSON FX SERIES") : s.MEM.PNTR.trimmed();
}

std::string current_port(const Session& s) {
  return s.MEM.PNTR.blank() && s.MEM.PORT.blank() ? std::string("LPT1") : s.MEM.PORT.trimmed();
}

std::string printer_line(Session& s) {
  std::unique_ptr<PrinterPorts> own;
  return current_printer(s) + " on " + port_shown(port_service(s, &own), current_port(s));
}

int current_slot(const CfgRec& cfg) {
  const Text<20>* printers[] = {&cfg.PNTRA, &cfg.PNTRB, &cfg.PNTRC, &cfg.PNTRD};
  const char last = cfg.LASTPNTR[0];
  const int named = last == 'A' ? 0 : last == 'B' ? 1 : last == 'C' ? 2 : 3;
  if (!printers[named]->blank()) return named;
  for (int i = 0; i < 4; ++i)
    if (!printers[i]->blank()) return i;
  return -1;
}

namespace {

// A word longer than a line: its end after "...", from a '/' when it is a
// path and one fits.
std::string shortened(std::string_view word, size_t width) {
  if (width <= 3) return std::string(word.substr(0, width));
  const size_t room = width - 3;
  const size_t at = word.find('/', word.size() - room);
  if (at != std::string_view::npos) return "..." + std::string(word.substr(at));
  return "..." + std::string(word.substr(word.size() - room));
}

}  // namespace

std::vector<std::string> fit_words(std::string_view text, size_t width, size_t lines) {
  std::vector<std::string> out;
  std::string cur;
  while (!text.empty() && out.size() < lines) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const size_t end = std::min(text.find(' '), text.size());
    std::string word(text.substr(0, end));
    text.remove_prefix(end);
    if (word.size() > width) word = shortened(word, width);
    if (cur.empty()) {
      cur = word;
    } else if (cur.size() + 1 + word.size() <= width) {
      cur += " " + word;
    } else {
      out.push_back(cur);
      cur = out.size() < lines ? word : std::string();
    }
  }
  if (!cur.empty() && out.size() < lines) out.push_back(cur);
  return out;
}

}  // namespace pay
