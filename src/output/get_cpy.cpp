// GET_CPY: how many copies of the report to print, on the current printer.
#include "output/output.h"
#include "output/prompt.h"

namespace pay {

uint8_t GET_CPY(Session& s) {
  // The configured printer stays the current one, so the copies, the ready
  // check and the control strings all go by it; only a station with no
  // printer configured falls back to the default.
  const std::string printer = current_printer(s), port = current_port(s);
  s.MEM.PNTR = printer;
  s.MEM.PORT = port;
  Window w(s.con, 10, 15, 6, 52, Frame::Double, colours::kWindow, true);
  w.put(2, 11, "How Many Copies?");
  w.put(2, 34, "(1 to 9)");
  w.put(4, 4, "F1", colours::kFrame);
  w.put(4, 7, "Help");
  w.put(4, 40, "ESC", colours::kFrame);
  w.put(4, 44, "Quit");
  s.con.hide_cursor();
  Prompt p(s, w,
           {.row = 2,
            .col = 29,
            .picture = Picture::text(1),
            .shown = 1,
            .pause_row = 4,
            .pause_col = 14,
            .pause_text = "Press ENTER to Continue",
            .help = "GET_CPY2"});
  std::string copies = "1";
  Prompt::End end = p.run(copies, [](std::string& v) { return v.size() == 1 && v[0] >= '1' && v[0] <= '9'; });
  if (end != Prompt::End::Done) return 0;
  return uint8_t(copies[0] - '0');
}

}  // namespace pay
