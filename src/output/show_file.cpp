// SHOW_FILE: the report on the whole screen, through the text view, with the
// wait box while the file is read and the error window when it cannot be
// shown.
#include "frame/procedures.h"
#include "output/report_file.h"
#include "output/text_view.h"
#include "platform/message_window.h"

#include <memory>

namespace pay {

namespace {

struct Legend {
  int col;
  const char* text;
  bool key;
};

// The bottom line of the viewer (row 25).
constexpr Legend kLegend[] = {
    {.col = 2, .text = "\x18\x19", .key = true}, {.col = 7, .text = "Scroll", .key = false},
    {.col = 16, .text = "PGUP", .key = true},    {.col = 21, .text = "Page up", .key = false},
    {.col = 31, .text = "PGDN", .key = true},    {.col = 36, .text = "Page down", .key = false},
    {.col = 48, .text = "END", .key = true},     {.col = 52, .text = "bottom", .key = false},
    {.col = 61, .text = "HOME", .key = true},    {.col = 66, .text = "top", .key = false},
    {.col = 72, .text = "ESC", .key = true},     {.col = 76, .text = "Quit", .key = false},
};

}  // namespace

void SHOW_FILE(Session& s, const std::string& file) {
  Window screen(s.con, 1, 1, kScreenRows, kScreenCols, Frame::None, colours::kWindow);
  const uint8_t legend_face = colours::kMenu;
  screen.fill(25, 1, 1, kScreenCols, ' ', legend_face);
  for (const Legend& l : kLegend) screen.put(25, l.col, l.text, l.key ? colours::kMenuTitle : legend_face);

  auto wait = std::make_unique<Window>(s.con, 8, 26, 5, 29, Frame::Double, colours::kWindow, true);
  wait->put(2, 34 - 25, "Please Wait");
  wait->put(4, 33 - 25, "Reading File...");
  s.con.hide_cursor();
  s.con.refresh();

  const TextRect rect{.top = 1, .left = 1, .bottom = kScreenRows - 1, .right = kScreenCols};
  const uint8_t a = s.con.attr_at(rect.top, rect.left);
  const int fg = (a & 15) | ((a & 0x80) ? 16 : 0);
  const int bg = (a >> 4) & 7;
  const Status shown = SHOWTEXT(s, *s.env, report_path(s, file), rect, fg, bg, "SHOWFIL", [&] { wait.reset(); });
  if (shown.ok()) return;
  show_message(s.con, {.top = 10,
                       .left = 17,
                       .height = 6,
                       .width = 47,
                       .face = colours::kWindow,
                       .lines = {{2, 18, "**"},
                                 {2, 21, "Error **"},
                                 {3, 4, shown.text().substr(0, 40)},
                                 {4, 10, "Press any key to continue..."}}});
}

}  // namespace pay
