// The window that tells the operator something went wrong (or must be
// known) and waits for any key: a double frame with a shadow, in one face,
// each line of text at its own place. Every such window of the program is
// drawn by it; each caller keeps its own size, colours and texts.
//
//   show_message(con, {.top = 10, .left = 17, .height = 6, .width = 47, .face = face,
//                      .lines = {{2, 4, title}, {3, 4, reason}, {4, 10, "Press any key to continue..."}}});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace pay {

struct MessageLine {
  int row, col;  // in the window, the frame being row 1 and column 1
  std::string text;
};

struct Message {
  int top, left, height, width;  // on the screen
  uint8_t face;
  std::vector<MessageLine> lines;
};

// Draws the window, waits for a key and closes it again.
void show_message(Console& con, const Message& m);

}  // namespace pay
