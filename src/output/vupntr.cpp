// VUPNTR: the printer definitions, for choosing one in the printer setup.
#include "frame/procedures.h"
#include "frame/shapes/table.h"

namespace pay {

void VUPNTR(Session& s) {
  TableLayout lay{.row = 3,
                  .col = 23,
                  .height = 20,
                  .width = 35,
                  .frame = Frame::Single,
                  .title = "Select a Printer",
                  .title_col = 10,
                  .help = "VUPNTR",
                  .list_row = 5,
                  .rows = 11,
                  .bar_col = 7,
                  .bar_width = 22};
  Table t(s, s.PRN, s.PRN.PNTR_KEY, lay);
  t.column(8, Picture::text(20), bind(s.PRN.ID));
  t.locator({.row = 3,
             .prompt_col = 4,
             .prompt = "Locate:",
             .text_col = 12,
             .length = 20,
             .set_key = [&s](std::string_view v) { s.PRN.ID = v; }});
  t.text(17, 3, "F1");
  t.text(17, 7, "Help");
  t.text(17, 25, "ESC ");
  t.text(17, 29, "Quit");
  t.text(18, 12, "ENTER");
  t.text(18, 18, "Select");
  t.run();
}

}  // namespace pay
