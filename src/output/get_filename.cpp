// GET_FILENAME: the name of the disk file a copy of the report goes to. F4
// opens the printer setup.
#include "frame/procedures.h"
#include "output/output.h"
#include "output/prompt.h"

namespace pay {

std::string GET_FILENAME(Session& s) {
  Window w(s.con, 10, 15, 6, 51, Frame::Double, colours::kWindow, true);
  w.put(2, 3, "File Name  :");
  w.put(4, 3, "F1", colours::kFrame);
  w.put(4, 6, "Help");
  w.put(4, 40, "ESC", colours::kFrame);
  w.put(4, 44, "Quit");
  s.con.hide_cursor();
  s.CFG.get(1);
  Prompt p(s, w,
           {.row = 2, .col = 17, .picture = Picture::text(78), .shown = 30, .pause_row = 4, .pause_col = 14,
            .pause_text = "Press ENTER to Continue", .help = "GET_CPY2"});
  p.arm(kF4, [&s] {
    s.REQUEST = kChange;
    UPDCNFG(s);
    s.CFG.get(1);
  });
  std::string name;
  Prompt::End end = p.run(name, [&](std::string& v) {
    std::string error;
    v = FILEVALID(s, v, &error);
    std::string shown = error.substr(0, 47);
    shown.resize(47, ' ');
    w.put(3, 3, shown, colours::kMessage);
    return error.empty();
  });
  s.REQUEST = kDone;
  return end == Prompt::End::Done ? name : std::string();
}

}  // namespace pay
