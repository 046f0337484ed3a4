// VUPORT: the port names, for choosing one in the printer setup.
#include "frame/procedures.h"
#include "frame/shapes/table.h"

namespace pay {

void VUPORT(Session& s) {
  TableLayout lay{.row = 6, .col = 29, .height = 13, .width = 23, .frame = Frame::Single,
                  .title = "Select a Port", .title_col = 5, .help = "VUPORT", .list_row = 4, .rows = 5,
                  .bar_col = 9, .bar_width = 6};
  Table t(s, s.POR, s.POR.PORT_KEY, lay);
  t.column(10, Picture::text(4), bind(s.POR.NAME));
  t.text(10, 3, "F1");
  t.text(10, 6, "Help");
  t.text(10, 13, "ESC");
  t.text(10, 17, "Quit");
  t.text(11, 6, "ENTER");
  t.text(11, 12, "Select");
  t.run();
}

}  // namespace pay
