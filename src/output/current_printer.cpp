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

// A path too long for `room`: its end after "...", from a '/'; "" when no
// such end fits.
std::string path_end(std::string_view word, size_t room) {
  if (word.find('/') == std::string_view::npos || room <= 4) return "";
  const size_t at = word.find('/', word.size() - (room - 3));
  return at == std::string_view::npos ? std::string() : "..." + std::string(word.substr(at));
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
    const size_t room = cur.empty() ? width : cur.size() + 1 < width ? width - cur.size() - 1 : 0;
    // A path that no line holds whole, or that meets the last line, goes on
    // the line it starts on, as much of its end as fits.
    const bool last = out.size() + 1 == lines;
    if (word.size() > room && (word.size() > width || last) && !path_end(word, room).empty())
      word = path_end(word, room);
    if (word.size() <= room) {
      cur += (cur.empty() ? "" : " ") + word;
      continue;
    }
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
    if (out.size() == lines) break;
    // A word wider than a whole line: its end, after "...".
    if (word.size() > width && !path_end(word, width).empty()) word = path_end(word, width);
    if (word.size() > width) word = width <= 3 ? word.substr(0, width) : "..." + word.substr(word.size() - (width - 3));
    cur = word;
  }
  if (!cur.empty() && out.size() < lines) out.push_back(cur);
  return out;
}

}  // namespace pay
