/*
 * Paints frame and lines into a local Window, then reads one key and drops it.
 */
#include "platform/message_window.h"

namespace pay {

void show_message(Console& con, const Message& m) {
  Window w(con, m.top, m.left, m.height, m.width, Frame::Double, m.face, true);
  for (const MessageLine& l : m.lines) w.put(l.row, l.col, l.text);
  con.hide_cursor();
  con.get_key();
}

}  // namespace pay
