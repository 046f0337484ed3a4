// GET_FILENAME: the name of the disk file a copy of the report goes to. F4
// opens the printer setup. The message line under the name says why a name
// is refused, or that the file named is there and will be replaced.
#include "frame/procedures.h"
#include "output/output.h"
#include "output/prompt.h"
#include "output/report_file.h"

namespace pay {

std::string GET_FILENAME(Session& s, const char* help) {
  Window w(s.con, 10, 15, 6, 51, Frame::Double, colours::kWindow, true);
  w.put(2, 3, "File Name  :");
  w.put(4, 3, "F1", colours::kFrame);
  w.put(4, 6, "Help");
  w.put(4, 40, "ESC", colours::kFrame);
  w.put(4, 44, "Quit");
  s.con.hide_cursor();
  s.CFG.get(1);
  Prompt p(s, w,
           {.row = 2,
            .col = 17,
            .picture = Picture::text(78),
            .shown = 30,
            .pause_row = 4,
            .pause_col = 14,
            .pause_text = "Press ENTER to Continue",
            .help = help});
  p.arm(kF4, [&s] {
    s.REQUEST = kChange;
    UPDCNFG(s);
    s.CFG.get(1);
  });
  std::string name;
  auto message = [&w](const std::string& text) {
    const std::vector<std::string> line = fit_words(text, 47);
    w.put(3, 3, centred(line.empty() ? std::string() : line[0], 47), colours::kMessage);
  };
  Prompt::End end = p.run(name, [&](std::string& v) {
    const Status valid = FILEVALID(s, &v);
    FileInfo st;
    if (!valid.ok())
      message(valid.text());
    else
      message(s.env->stat(report_path(s, v), &st).ok() ? "Replaces The Existing File" : "");
    return valid.ok();
  });
  s.REQUEST = kDone;
  return end == Prompt::End::Done ? name : std::string();
}

}  // namespace pay
