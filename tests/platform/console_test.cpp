/*
 * Exercises the 80 x 25 character grid, the windows drawn on it, and two consoles behind it: one
 * in memory, one on a terminal. The grid and window tests draw on the memory console and compare
 * cells, often against a snapshot of a patterned screen. The terminal tests run on a
 * pseudo-terminal, type into its master side, and search the bytes sent for text and escape
 * sequences. Those bytes arrive with a delay and only accumulate, so several tests note a position
 * in the output and look beyond it.
 */
#include "platform/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/memory_console.h"
#include "platform/terminal_console.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pay {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fills the screen with a pattern in which every cell differs from its
// neighbours in character or colour, so that any misplaced cell shows.
void fill_pattern(Console& con) {
  // Going right moves the letter on by 1 and going down by 7: (1,1) holds 'I', (1,2) 'J' and (2,1)
  // 'P'. The pattern depends on the position alone, so a second call puts back the same screen.
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      con.set_cell(r, c,
                   Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), attr((r + c) % 16, r % 7 + 1)});  // never kShadow
}

// Row by row from the top left, so cell (r, c) is at index (r - 1) * 80 + c - 1; tests below index
// into the result that way.
std::vector<Cell> snapshot(const Console& con) {
  std::vector<Cell> out;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) out.push_back(con.cell(r, c));
  return out;
}

// The cells that differ between two snapshots, as "row,col" strings.
std::vector<std::string> differences(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  std::vector<std::string> out;
  // Index 80 gives "2,1", the first cell of the second row. Both arguments must be whole
  // snapshots, as b is read as far as a is long.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) out.push_back(std::to_string(i / kScreenCols + 1) + "," + std::to_string(i % kScreenCols + 1));
  }
  return out;
}

TEST(ConsoleGrid, StartsBlankAndReadsBackAsText) {
  MemoryConsole con;
  std::string blank;
  for (int r = 1; r <= 25; ++r) blank += std::string(80, ' ') + (r < 25 ? "\n" : "");
  EXPECT_EQ(con.text(), blank);
  EXPECT_EQ(con.attr_at(1, 1), kNormal);
  EXPECT_EQ(con.row_text(0), "");
  EXPECT_EQ(con.row_text(26), "");
}

TEST(ConsoleGrid, PutClipsAtTheScreenEdges) {
  MemoryConsole con;
  con.put(1, 78, "ABCDE", kReverse);
  EXPECT_EQ(con.row_text(1, 75, 6), "   ABC");
  EXPECT_EQ(con.attr_at(1, 80), kReverse);
  // Column 1 is the leftmost: x falls on column -1 and y on 0, while z and W land on 1 and 2.
  con.put(2, -1, "xyzW", kNormal);  // the first three fall off the left edge
  EXPECT_EQ(con.row_text(2, 1, 3), "zW ");
  con.put(0, 1, "lost", kNormal);
  con.put(26, 1, "lost", kNormal);
  con.put(3, 81, "lost", kNormal);
  EXPECT_THAT(con.text(), ::testing::Not(HasSubstr("lost")));
  // Code page 437 bytes are stored as they are and read back as UTF-8.
  con.put(4, 1,
          "Caf\x82 \x9C"
          "5",
          attr(kYellow, kBlue));
  // The length counts cells, not bytes: these seven come back as nine bytes, since the accented e
  // and the pound sign take two each in UTF-8.
  EXPECT_EQ(con.row_text(4, 1, 7),
            "Caf\xc3\xa9 \xc2\xa3"
            "5");
  EXPECT_EQ(con.cell(4, 4), (Cell{0x82, attr(kYellow, kBlue)}));
  EXPECT_EQ(con.cell(0, 0), Cell{});  // outside: a blank
}

TEST(ConsoleGrid, FillAndPaint) {
  MemoryConsole con;
  con.put(5, 10, "HELLO", kNormal);
  con.paint(5, 11, 1, 3, kReverse);
  EXPECT_EQ(con.row_text(5, 10, 5), "HELLO");  // characters kept
  EXPECT_EQ(con.attr_at(5, 10), kNormal);
  EXPECT_EQ(con.attr_at(5, 11), kReverse);
  EXPECT_EQ(con.attr_at(5, 13), kReverse);
  EXPECT_EQ(con.attr_at(5, 14), kNormal);
  con.fill(24, 79, 5, 5, '#', kReverse);  // clipped to 2 x 2
  EXPECT_EQ(con.row_text(24, 77, 10), "  ##");
  EXPECT_EQ(con.row_text(25, 77, 4), "  ##");
  EXPECT_EQ(con.row_text(23, 77, 4), "    ");
  // A height of zero or a negative width draws nothing.
  con.fill(1, 1, 0, 10, '#', kNormal);
  con.fill(1, 1, 3, -2, '#', kNormal);
  EXPECT_EQ(con.row_text(1), std::string(80, ' '));
}

TEST(ConsoleGrid, BoxesInSingleAndDoubleLines) {
  MemoryConsole con;
  con.box(2, 3, 3, 5, Frame::Single, kNormal);
  con.box(6, 3, 4, 4, Frame::Double, kReverse);
  // With a single row there are no corners or sides: all four cells are the horizontal stroke.
  con.box(11, 3, 1, 4, Frame::Double, kNormal);  // a line
  EXPECT_EQ(con.row_text(2, 1, 9), "  \u250c\u2500\u2500\u2500\u2510  ");
  EXPECT_EQ(con.row_text(3, 1, 7), "  \u2502   \u2502");
  EXPECT_EQ(con.row_text(4, 1, 7), "  \u2514\u2500\u2500\u2500\u2518");
  EXPECT_EQ(con.cell(6, 3).ch, 0xC9);
  EXPECT_EQ(con.cell(6, 4).ch, 0xCD);
  EXPECT_EQ(con.cell(6, 6).ch, 0xBB);
  EXPECT_EQ(con.cell(7, 3).ch, 0xBA);
  EXPECT_EQ(con.cell(8, 6).ch, 0xBA);
  EXPECT_EQ(con.cell(9, 3).ch, 0xC8);
  EXPECT_EQ(con.cell(9, 6).ch, 0xBC);
  EXPECT_EQ(con.attr_at(9, 6), kReverse);
  EXPECT_EQ(con.cell(7, 4).ch, ' ');  // the inside is left alone
  EXPECT_EQ(con.row_text(11, 3, 4), "\u2550\u2550\u2550\u2550");
  // A box running off the screen draws what is on it.
  con.box(24, 78, 4, 6, Frame::Single, kNormal);
  // The box covers rows 24 to 27 and columns 78 to 83. It is cut, not shrunk: column 80 holds a
  // stroke of the top edge, and no corner is pulled in to it.
  EXPECT_EQ(con.cell(24, 78).ch, 0xDA);
  EXPECT_EQ(con.cell(24, 80).ch, 0xC4);
  EXPECT_EQ(con.cell(25, 78).ch, 0xB3);
}

TEST(ConsoleGrid, ShadowDarkensBelowAndToTheRightOnly) {
  MemoryConsole con;
  fill_pattern(con);
  const std::vector<Cell> before = snapshot(con);
  con.shadow(5, 10, 4, 6);  // a window on rows 5-8, columns 10-15
  std::vector<std::string> expected;
  // Two columns to the right, starting one row below the window's top, then one row beneath,
  // starting two columns in from its left side: 3 * 2 + 6 = 12 cells.
  for (int r = 6; r <= 8; ++r) {
    expected.push_back(std::to_string(r) + ",16");
    expected.push_back(std::to_string(r) + ",17");
  }
  for (int c = 12; c <= 17; ++c) expected.push_back("9," + std::to_string(c));
  std::vector<std::string> changed = differences(before, snapshot(con));
  std::sort(changed.begin(), changed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(changed, expected);
  for (int c = 12; c <= 17; ++c) {
    EXPECT_EQ(con.attr_at(9, c), kShadow);
    EXPECT_EQ(con.cell(9, c).ch, before[8 * 80 + c - 1].ch) << "the character stays";
  }
}

TEST(ConsoleGrid, ScrollingARectangleLeavesTheRestAlone) {
  MemoryConsole con;
  fill_pattern(con);
  const std::vector<Cell> before = snapshot(con);
  auto old = [&](int r, int c) { return before[(r - 1) * 80 + (c - 1)]; };

  con.scroll_up(4, 10, 5, 20, kReverse);  // rows 4-8, columns 10-29
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool inside = r >= 4 && r <= 8 && c >= 10 && c <= 29;
      Cell want = old(r, c);
      // Rows 4 to 7 take the row below; row 8 is laid bare and becomes blanks in the colour passed
      // in.
      if (inside) want = r < 8 ? old(r + 1, c) : Cell{' ', kReverse};
      ASSERT_EQ(con.cell(r, c), want) << "after scroll_up at " << r << "," << c;
    }
  }

  // Puts the same pattern back, so the snapshot and old() hold for the second scroll too.
  fill_pattern(con);
  con.scroll_down(4, 10, 5, 20, kNormal);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool inside = r >= 4 && r <= 8 && c >= 10 && c <= 29;
      Cell want = old(r, c);
      if (inside) want = r > 4 ? old(r - 1, c) : Cell{' ', kNormal};
      ASSERT_EQ(con.cell(r, c), want) << "after scroll_down at " << r << "," << c;
    }
  }

  // A one-row rectangle just blanks; a rectangle past the edge is clipped.
  fill_pattern(con);
  con.scroll_up(25, 75, 3, 10, kNormal);
  EXPECT_EQ(con.row_text(25, 75, 6), "      ");
  EXPECT_EQ(con.cell(25, 74), old(25, 74));
  EXPECT_EQ(con.cell(24, 75), old(24, 75));
}

TEST(ConsoleSave, RestorePutsBackExactlyAndReleasesTheHandle) {
  MemoryConsole con;
  fill_pattern(con);
  con.set_cursor(3, 4);
  con.show_cursor(true);
  const std::vector<Cell> before = snapshot(con);
  const CursorState cursor = con.cursor();

  const int h = con.save(10, 20, 5, 30);
  EXPECT_GT(h, 0);
  con.fill(10, 20, 5, 30, 'x', kReverse);
  con.fill(1, 1, 3, 3, 'y', kReverse);  // outside the saved rectangle
  con.hide_cursor();
  con.set_cursor(12, 22);
  EXPECT_TRUE(con.restore(h));
  // The 3 x 3 block of y lies outside the saved rectangle, and no y occurs in the pattern, so
  // exactly those nine cells still differ.
  std::vector<std::string> changed = differences(before, snapshot(con));
  EXPECT_EQ(changed.size(), 9u) << "only the cells outside the saved rectangle stay changed";
  EXPECT_EQ(con.cursor(), cursor);
  EXPECT_FALSE(con.restore(h)) << "a handle is used once";
  EXPECT_FALSE(con.restore(12345));
  EXPECT_FALSE(con.restore(0));
  EXPECT_EQ(con.saved_count(), 0u);
}

TEST(ConsoleSave, HandlesRestoredInAnyOrderAreSafe) {
  MemoryConsole con;
  fill_pattern(con);
  const std::vector<Cell> before = snapshot(con);
  const int a = con.save(1, 1, 10, 10);
  con.fill(1, 1, 10, 10, '1', kNormal);
  const int b = con.save(5, 5, 10, 10);
  con.fill(5, 5, 10, 10, '2', kNormal);
  const int off = con.save(30, 90, 4, 4);  // wholly off screen
  EXPECT_TRUE(con.restore(a));             // the outer one first
  EXPECT_TRUE(con.restore(off));
  EXPECT_TRUE(con.restore(b));  // puts back the '1's it covered
  // b was saved after the 1s were drawn, so restoring it last brings them back where the two
  // rectangles overlap, although a had been restored before. Restoring b first and then a would
  // have left the plain pattern.
  EXPECT_EQ(con.cell(5, 5).ch, '1');
  EXPECT_EQ(con.cell(1, 1), before[0]);
  EXPECT_EQ(con.cell(14, 14), before[13 * 80 + 13]);
  const int d = con.save(1, 1, 2, 2);
  EXPECT_TRUE(con.discard(d));
  EXPECT_FALSE(con.restore(d));
}

TEST(ConsoleWindow, DrawsFrameTitleAndRelativeText) {
  MemoryConsole con;
  {
    // The quit question: a 3-row by 56-column window at row 12, column 13.
    Window w(con, 12, 13, 3, 56, Frame::Single, kReverse);
    // Window positions count from 1 at its own top left corner, frame included: (2, 3) here is
    // screen row 13, column 15. Without a colour the window's own is used.
    w.put(2, 3, "Do You Want To Quit?");
    EXPECT_EQ(con.row_text(13, 13, 24), "\u2502 Do You Want To Quit?  ");
    EXPECT_EQ(con.attr_at(13, 15), kReverse);
    EXPECT_EQ(con.cell(12, 13).ch, 0xDA);
    EXPECT_EQ(con.cell(14, 68).ch, 0xD9);
    // Drawing clips at the window's edge (the frame is part of the window).
    w.put(2, 50, "0123456789");
    // Window columns 50 to 56 take seven digits, the last one over the right-hand frame at screen
    // column 68.
    EXPECT_EQ(con.row_text(13, 62, 8), "0123456 ");
    w.put(4, 1, "below");
    EXPECT_EQ(con.row_text(15), std::string(80, ' '));
    w.fill(1, 1, 10, 100, '.', kNormal);  // clipped to 3 x 56
    EXPECT_EQ(con.cell(15, 13).ch, ' ');
    EXPECT_EQ(con.cell(14, 68).ch, '.');
    EXPECT_EQ(con.cell(14, 69).ch, ' ');
  }
  EXPECT_EQ(con.text(), MemoryConsole().text()) << "closing restores the blank screen";

  // The title is centred in the top edge with the odd cell on the right: (20 - 5) / 2 = 7 cells
  // before it, 8 after.
  Window t(con, 3, 4, 5, 20, Frame::Double, kNormal, false, "[ T ]");
  EXPECT_EQ(con.row_text(3, 4, 20),
            "\u2554\u2550\u2550\u2550\u2550\u2550\u2550[ T ]"
            "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557");
}

TEST(ConsoleWindow, NestedWindowsWithShadowsRestoreExactly) {
  MemoryConsole con;
  fill_pattern(con);
  con.set_cursor(20, 20);
  con.show_cursor();
  const std::vector<Cell> base = snapshot(con);
  std::vector<Cell> with_outer;
  {
    Window outer(con, 2, 2, 15, 50, Frame::Double, attr(kBrightWhite, kBlue), true, "Outer");
    // The shadow is darkened and part of what the window covers.
    EXPECT_EQ(con.attr_at(17, 10), kShadow);
    EXPECT_EQ(con.attr_at(10, 53), kShadow);
    EXPECT_EQ(con.cell(10, 53).ch, base[9 * 80 + 52].ch);
    EXPECT_EQ(con.attr_at(2, 52), base[1 * 80 + 51].attr) << "beside the top row: no shadow";
    con.hide_cursor();
    with_outer = snapshot(con);
    {
      // Reaches over the outer window's lower right part and its shadow on both sides, so closing
      // it must bring back darkened cells as well.
      Window inner(con, 10, 30, 8, 40, Frame::Single, kReverse, true);
      inner.put(2, 2, "inner");
      EXPECT_NE(snapshot(con), with_outer);
    }
    EXPECT_EQ(differences(with_outer, snapshot(con)), std::vector<std::string>{});
    // Closing a window brings back the cursor as it was when that window opened: hidden for inner,
    // visible at row 20 for outer.
    EXPECT_FALSE(con.cursor().visible);
  }
  EXPECT_EQ(differences(base, snapshot(con)), std::vector<std::string>{});
  EXPECT_TRUE(con.cursor().visible);
  EXPECT_EQ(con.cursor().row, 20);
  EXPECT_EQ(con.saved_count(), 0u);
}

TEST(ConsoleWindow, DrawingUnderAWindowAboveShowsOnlyWhenItCloses) {
  MemoryConsole con;
  Window low(con, 2, 2, 10, 60, Frame::Single, kNormal);
  const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // screen row 6, columns 3..38
  {
    Window mid(con, 4, 6, 4, 10, Frame::Single, kReverse);   // rows 4..7, columns 6..15
    Window top(con, 5, 12, 5, 20, Frame::Double, kReverse);  // rows 5..9, columns 12..31
    const std::vector<Cell> above = snapshot(con);
    low.put(5, 2, text, kNormal);
    low.paint(5, 2, 1, 36, attr(kBlack, kCyan));
    // On the screen only the cells no window covers changed.
    std::vector<std::string> want;
    // The text runs over columns 3 to 38. mid and top together cover 6 to 31, which leaves 3 to 5
    // and 32 to 38, ten cells.
    for (int c = 3; c <= 38; ++c)
      if (c < 6 || c > 31) want.push_back("6," + std::to_string(c));
    EXPECT_EQ(differences(above, snapshot(con)), want);
    EXPECT_EQ(low.cell(5, 12).ch, 'A') << "a window reads what it drew, covered or not";
    top.close();  // shows what was drawn under it, except where mid still covers
    for (int c = 3; c <= 38; ++c) {
      const bool shown = c < 6 || c > 15;
      // Compares two truths: a cell must show the text where nothing covers it, and must not where
      // mid still lies over it.
      EXPECT_EQ(con.cell(6, c).ch == uint8_t(text[size_t(c - 3)]), shown) << c;
      EXPECT_EQ(con.attr_at(6, c) == attr(kBlack, kCyan), shown) << c;
    }
  }
  EXPECT_EQ(con.row_text(6, 3, 36), text);
  EXPECT_EQ(con.saved_count(), 1u);
}

TEST(ConsoleWindow, CloseIsFinal) {
  MemoryConsole con;
  Window w(con, 5, 5, 4, 10, Frame::Single);
  w.close();
  EXPECT_FALSE(w.is_open());
  // Drawing on a closed window and closing it twice must do nothing, since the destructor also
  // runs on a window closed by hand.
  w.put(2, 2, "late");
  w.close();
  EXPECT_EQ(con.text(), MemoryConsole().text());
}

TEST(ConsoleWindow, ScrollAndCursorAreRelative) {
  MemoryConsole con;
  Window w(con, 5, 10, 6, 20, Frame::Single, kNormal);
  for (int i = 0; i < 4; ++i) w.put(2 + i, 2, std::string(1, static_cast<char>('a' + i)));
  // Scrolls only the inside, 4 rows by 18 columns: a to d become b, c, d and a blank row.
  w.scroll_up(2, 2, 4, 18);
  EXPECT_EQ(w.cell(2, 2).ch, 'b');
  EXPECT_EQ(w.cell(5, 2).ch, ' ');
  EXPECT_EQ(w.cell(1, 1).ch, 0xDA) << "the frame is outside the scrolled rows";
  w.scroll_down(2, 2, 4, 18);
  EXPECT_EQ(w.cell(2, 2).ch, ' ');
  EXPECT_EQ(w.cell(3, 2).ch, 'b');
  w.set_cursor(2, 3);
  // Window row 2 is 5 + 2 - 1 = 6 on the screen, and window column 3 is 10 + 3 - 1 = 12.
  EXPECT_EQ(con.cursor().row, 6);
  EXPECT_EQ(con.cursor().col, 12);
}

TEST(MemoryConsole, ScriptRunsActionsIdleAndKeysInOrder) {
  MemoryConsole con;
  std::vector<std::string> log;
  con.set_idle([&] { log.push_back("idle"); });
  // Keys and actions wait in one queue. get_key() runs the action that stands before the next key,
  // then the idle hook, then hands out the key.
  con.push(kF1).then([&] { log.push_back("action"); }).type("ab").push({kEnter, kCtrlEsc});
  EXPECT_TRUE(con.key_waiting());
  EXPECT_EQ(con.get_key(), kF1);
  EXPECT_FALSE(con.key_waiting()) << "an action is next, not a key";
  EXPECT_EQ(con.get_key(), 'a');
  EXPECT_THAT(log, ElementsAre("idle", "action", "idle"));
  EXPECT_EQ(con.get_key(), 'b');
  EXPECT_EQ(con.get_key(), kEnter);
  EXPECT_EQ(con.get_key(), kCtrlEsc);
  EXPECT_EQ(con.idle_calls(), 5);
  EXPECT_FALSE(con.key_waiting());
  // An empty script throws instead of waiting, so a test that asks for one key too many fails
  // rather than hangs.
  EXPECT_THROW(con.get_key(), ScriptExhausted);
}

TEST(MemoryConsole, ActionsSeeTheScreenOfTheMomentAndMayExtendTheScript) {
  MemoryConsole con;
  std::string seen;
  // Runs inside get_key(), after the put() below, so it sees the text; the z it adds is found by
  // that same call.
  con.then([&] {
    seen = con.row_text(1).substr(0, 5);
    con.push('z');
  });
  con.put(1, 1, "ready", kNormal);
  EXPECT_EQ(con.get_key(), 'z');
  EXPECT_EQ(seen, "ready");
  // Typed text is code page 437: each byte is one key.
  con.type("\x82\x9C");
  // Bytes above 7F hex must come back as positive key codes, not sign-extended from char.
  EXPECT_EQ(con.get_key(), 0x82);
  EXPECT_EQ(con.get_key(), 0x9C);
}

TEST(MemoryConsole, RecordsBeepsCommandsAndCursor) {
  MemoryConsole con;
  con.beep();
  con.beep();
  EXPECT_EQ(con.beeps(), 2);
  con.set_external_status(3);
  EXPECT_EQ(con.run_external("PAYBAKUP"), 3);
  EXPECT_THAT(con.commands(), ElementsAre("PAYBAKUP"));
  con.set_cursor(7, 8);
  con.show_cursor(true);
  EXPECT_EQ(con.cursor(), (CursorState{7, 8, true, true}));
  // Unlike put(), which clips, the cursor moves to the nearest cell on the screen: row 99 becomes
  // 25, column -5 becomes 1.
  con.set_cursor(99, -5);
  EXPECT_EQ(con.cursor().row, 25);
  EXPECT_EQ(con.cursor().col, 1);
}

// --- The terminal backend on a pseudo-terminal --------------------------------

constexpr char kStart[] = "\x1b[>4;2m\x1b[>1u";
// Undoes kStart in reverse order: <u pops the keyboard flags that >1u pushed, and >4m puts xterm's
// modified-key reporting back to its default.
constexpr char kEnd[] = "\x1b[<u\x1b[>4m";
constexpr char kTerm[] = "xterm-256color";

// A pseudo-terminal whose master side is read all the time (so the console
// never blocks on a full buffer) and collected.
class Pty {
 public:
  // If no pseudo-terminal can be had, out_ stays null and no thread is started; tests check ok()
  // before going on.
  Pty(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // A duplicate, because closing the stream closes its descriptor too, and slave_ is closed
    // separately.
    out_ = ::fdopen(::dup(slave_), "w");
    reader_ = std::thread([this] {
      while (!stop_) {
        struct pollfd p {
          master_, POLLIN, 0
        };
        ::poll(&p, 1, 10);
        collect();
      }
    });
  }
  ~Pty() {
    // The thread must be gone before the descriptors are closed; otherwise it could read from a
    // closed one, or from another file given the same number.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (out_) std::fclose(out_);
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return out_ != nullptr; }
  int slave() const { return slave_; }
  FILE* out() const { return out_; }

  void resize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  void type(std::string_view bytes) {
    // ASSERT_EQ leaves only this method; the test itself goes on with the failure recorded.
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything the terminal has been sent so far.
  std::string output() {
    // Takes in what the thread has not read yet, so output already waiting in the pseudo-terminal
    // is not missed.
    collect();
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
  }

 private:
  void collect() {
    // Held over both the read and the append: the reader thread and output() both come here, and
    // their pieces must be joined in the order they were read. The master side does not block, so
    // the loop ends once nothing is waiting.
    std::lock_guard<std::mutex> lock(mutex_);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master_, buf, sizeof buf)) > 0) data_.append(buf, static_cast<std::size_t>(n));
  }

  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  // Started in the constructor's body, once the members declared after it exist, and joined in the
  // destructor's body before they go.
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string data_;
};

std::size_t find_after(const std::string& s, std::string_view what, std::size_t from = 0) { return s.find(what, from); }

TEST(TerminalConsole, StartsDrawsAndGivesTheTerminalBack) {
  Pty pty(100, 30);  // larger than needed: the screen sits at the top left
  ASSERT_TRUE(pty.ok());
  std::string during;
  {
    TerminalConsole con(pty.slave(), pty.out(), kTerm);
    ASSERT_TRUE(con.ok()) << con.error();
    EXPECT_FALSE(con.too_small());
    EXPECT_EQ(con.terminal_cols(), 100);
    con.put(5, 10, "Hello, pty", attr(kYellow, kBlue));
    con.put(6, 10, "Caf\x82 \xC9\xCD\xBB", kNormal);
    con.refresh();
    // Taken while the console still lives; the output read after the block repeats this and adds
    // what the destructor sends.
    during = pty.output();
  }
  const std::string after = pty.output();
  const std::size_t start = during.find(kStart);
  const std::size_t text = during.find("Hello, pty");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(text, std::string::npos);
  EXPECT_LT(start, text);
  EXPECT_NE(during.find("Caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"), std::string::npos)
      << "cells go out as UTF-8";
  EXPECT_EQ(during.find(kEnd), std::string::npos);
  EXPECT_NE(find_after(after, kEnd, text), std::string::npos);
}

TEST(TerminalConsole, TooSmallTerminalGetsAMessageUntilEnlarged) {
  Pty pty(70, 20);
  ASSERT_TRUE(pty.ok());
  TerminalConsole con(pty.slave(), pty.out(), kTerm);
  ASSERT_TRUE(con.ok()) << con.error();
  EXPECT_TRUE(con.too_small());
  con.put(1, 1, "Grid-text", kNormal);
  con.refresh();
  std::string out = pty.output();
  EXPECT_NE(out.find("The terminal is 70 x 20;"), std::string::npos) << out;
  EXPECT_NE(out.find("Enlarge the window."), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find("Grid-text"), std::string::npos);

  // A key typed now is refused; once the terminal is large enough the
  // screen appears and keys count again.
  pty.type("q");
  bool enlarged = false;
  // The hook may run more than once while get_key() waits, so the flag keeps it to one resize. The
  // size changes before the k is typed, as a key reaching a terminal still too small would be
  // refused.
  con.set_idle([&] {
    if (enlarged) return;
    enlarged = true;
    pty.resize(80, 25);
    pty.type("k");
  });
  EXPECT_EQ(con.get_key(), 'k');
  EXPECT_FALSE(con.too_small());
  out = pty.output();
  EXPECT_NE(out.find("Grid-text"), std::string::npos);
  EXPECT_NE(out.find('\a'), std::string::npos) << "the refused key beeps";
}

TEST(TerminalConsole, KeysComeThroughTheDecoder) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  TerminalConsole con(pty.slave(), pty.out(), kTerm);
  ASSERT_TRUE(con.ok()) << con.error();
  // In order: the Up arrow, an accented e in UTF-8, Ctrl-X, Enter with Ctrl in its CSI u form, F1,
  // and a line feed. Ctrl-X stands in for Ctrl-Esc, and the line feed counts as Ctrl-Enter, since
  // a plain Enter key sends a carriage return.
  pty.type("\x1b[A\xc3\xa9\x18\x1b[13;5u\x1bOP\n");
  EXPECT_EQ(con.get_key(), kUp);
  EXPECT_EQ(con.get_key(), 0x82);
  EXPECT_EQ(con.get_key(), kCtrlEsc);
  EXPECT_EQ(con.get_key(), kCtrlEnter);
  EXPECT_EQ(con.get_key(), kF1);
  EXPECT_EQ(con.get_key(), kCtrlEnter);
  // A character without a code page 437 form beeps and is skipped.
  pty.type(
      "\xe2\x82\xac"
      "z");
  EXPECT_EQ(con.get_key(), 'z');
  EXPECT_NE(pty.output().find('\a'), std::string::npos);
  // A lone Esc arrives after the Esc delay.
  pty.type("\x1b");
  EXPECT_EQ(con.get_key(), kEsc);
  // key_waiting() sees typed keys without taking them.
  EXPECT_FALSE(con.key_waiting());
  pty.type("w");
  // The byte takes a moment to come through the pseudo-terminal, so this polls for about five
  // seconds at least before giving up.
  for (int i = 0; i < 5000 && !con.key_waiting(); ++i) ::usleep(1000);
  EXPECT_TRUE(con.key_waiting());
  EXPECT_EQ(con.get_key(), 'w');
}

TEST(TerminalConsole, IdleHookRunsWhileWaiting) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  TerminalConsole con(pty.slave(), pty.out(), kTerm);
  ASSERT_TRUE(con.ok()) << con.error();
  int calls = 0;
  // Draws without a refresh() of its own, so get_key() has to send the change. The x typed in the
  // second call ends the wait before a third.
  con.set_idle([&] {
    ++calls;
    con.put(1, 70, "12:00:0" + std::to_string(calls), kNormal);
    if (calls == 2) pty.type("x");
  });
  EXPECT_EQ(con.get_key(), 'x');
  EXPECT_EQ(calls, 2);
  EXPECT_NE(pty.output().find("12:00:01"), std::string::npos) << "what the hook draws is shown";
}

TEST(TerminalConsole, ExternalCommandGetsTheTerminalAndTheScreenComesBack) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  TerminalConsole con(pty.slave(), pty.out(), kTerm);
  ASSERT_TRUE(con.ok()) << con.error();
  con.put(10, 10, "Main-menu", kNormal);
  con.refresh();
  EXPECT_EQ(con.run_external("printf 'from-shell'; exit 3"), 3);
  const std::string out = pty.output();
  const std::size_t shell = out.find("from-shell");
  ASSERT_NE(shell, std::string::npos);
  // The last kEnd before the command's output: the terminal is given back after the menu was drawn
  // and before the command writes. kStart and the menu must then follow that output.
  const std::size_t end = out.rfind(kEnd, shell);
  ASSERT_NE(end, std::string::npos);
  EXPECT_GT(end, out.find("Main-menu"));
  EXPECT_NE(out.find(kStart, shell), std::string::npos) << "keyboard modes asked for again";
  EXPECT_NE(out.find("Main-menu", shell), std::string::npos) << "the whole screen is redrawn";

  // Death by a signal is reported as shells do it: 128 + 15 = 143 for SIGTERM.
  EXPECT_EQ(con.run_external("kill -TERM $$"), 128 + SIGTERM);
  EXPECT_EQ(con.run_external("exit 0"), 0);
}

TEST(TerminalConsole, FatalSignalRestoresTheTerminal) {
  int master = -1, slave = -1;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  // The signal ends the process that gets it, so a child runs the console and the parent watches
  // the terminal.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(master);
    TerminalConsole con(slave, ::fdopen(::dup(slave), "w"), kTerm);
    con.put(3, 3, "Before-the-crash", kNormal);
    con.refresh();
    ::raise(SIGTERM);
    ::_exit(0);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string out;
  int status = 0;
  // Reads while the child runs, so that a full buffer cannot block it, and asks whether it has
  // ended only when no output was read. The parent keeps its own slave descriptor open until the
  // end, so the master reports no hang-up before the last bytes are read.
  for (;;) {
    struct pollfd p {
      master, POLLIN, 0
    };
    ::poll(&p, 1, 20);
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
  }
  // What the child wrote last may still be buffered.
  char buf[4096];
  ssize_t n;
  while ((n = ::read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(master);
  ::close(slave);
  // Restoring the terminal must not swallow the signal: had the child lived on to its _exit(0),
  // this check would fail.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  const std::size_t text = out.find("Before-the-crash");
  ASSERT_NE(text, std::string::npos);
  EXPECT_NE(out.find(kEnd, text), std::string::npos);
}

// Runs a console on a pty whose other side has gone.
void read_after_hang_up() {
  int master = -1;
  int slave = -1;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  // Exit codes 2, for a setup that failed, and 0, for a get_key() that returned, both differ from
  // the death by SIGHUP that the test below expects.
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) ::_exit(2);
  TerminalConsole con(slave, ::fdopen(::dup(slave), "w"), kTerm);
  ::close(master);
  con.get_key();
  ::_exit(0);
}

TEST(TerminalConsoleDeathTest, EndOfInputEndsAsAHangUp) {
  EXPECT_EXIT(read_after_hang_up(), ::testing::KilledBySignal(SIGHUP), "");
}

TEST(TerminalConsole, UnknownTerminalTypeIsAnError) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  TerminalConsole con(pty.slave(), pty.out(), "no-such-terminal-type");
  EXPECT_FALSE(con.ok());
  EXPECT_THAT(con.error(), HasSubstr("no-such-terminal-type"));
  // No key was typed: a console that could not start answers kCtrlEsc instead of waiting for
  // input.
  EXPECT_EQ(con.get_key(), kCtrlEsc);
}

TEST(TerminalConsole, TooSmallMessage) {
  EXPECT_EQ(TerminalConsole::too_small_message(70, 20),
            "The terminal is 70 x 20; this program needs at least 80 x 25. Enlarge the window.");
  // The first line has 52 characters. The number 80 alone would still fit within 60, but the size
  // is kept whole, and with it the line would come to 61. The last sentence starts a new line
  // although it would fit behind the size.
  EXPECT_THAT(TerminalConsole::too_small_lines(60, 20),
              ElementsAre("The terminal is 60 x 20; this program needs at least", "80 x 25.", "Enlarge the window."));
  // At every width: lines fit, break between words, and keep each size whole.
  for (int width = 10; width < 80; ++width) {
    SCOPED_TRACE(width);
    std::string joined;
    for (const std::string& line : TerminalConsole::too_small_lines(width, 20)) {
      EXPECT_LE(line.size(), std::size_t(std::max(width, 8)));
      EXPECT_FALSE(line.starts_with(" ") || line.ends_with(" ")) << line;
      if (width >= 8) {
        EXPECT_FALSE(line.starts_with("x ") || line.ends_with(" x")) << line;
      }
      joined += (joined.empty() ? "" : " ") + line;
    }
    // Joining the lines with single spaces must give the message back, so no word is lost,
    // repeated or cut.
    EXPECT_EQ(joined, TerminalConsole::too_small_message(width, 20));
  }
}

// Waits (up to two seconds) until the terminal has been sent `want` after
// `from`; returns what it was sent from there.
std::string sent_after(Pty& pty, std::size_t from, std::string_view want) {
  // 200 tries of 10 ms. When they run out, what has come so far is returned, so the caller's check
  // can show it. The position must not lie past the end of the output, where substr() would throw;
  // a size taken earlier is fine, as the output only grows.
  for (int i = 0; i < 200; ++i) {
    std::string out = pty.output().substr(from);
    if (out.find(want) != std::string::npos) return out;
    ::usleep(10000);
  }
  return pty.output().substr(from);
}

TEST(TerminalConsole, CursorShownAndHiddenOnEveryTerminalType) {
  struct Case {
    const char* term;
    const char* hide;          // civis
    const char* show;          // cnorm: what makes the cursor visible
    const char* very_visible;  // cvvis, after cnorm, for the insert-mode cursor
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[?25l", "\x1b[?12l\x1b[?25h", "\x1b[?12;25h"},
      {"tmux-256color", "\x1b[?25l", "\x1b[34h\x1b[?25h", "\x1b[34l"},
      {"screen-256color", "\x1b[?25l", "\x1b[34h\x1b[?25h", "\x1b[34l"},
      {"linux", "\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c", "\x1b[?25h\x1b[?8c"},
      {"vt100", "", "", ""},  // no cursor capabilities: nothing to send
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    TerminalConsole con(pty.slave(), pty.out(), c.term);
    ASSERT_TRUE(con.ok()) << con.error();
    con.put(1, 1, "start", kNormal);
    con.refresh();
    // Cursor sequences sent during the start lie before this position and do not count for the
    // steps below.
    std::size_t mark = sent_after(pty, 0, "start").size();

    // Each step draws a character too, so that its bytes are known to be out.
    auto step = [&](auto change, const char* tag, std::string_view want) {
      change();
      con.put(2, 1, tag, kNormal);
      con.refresh();
      std::string out = sent_after(pty, mark, tag);
      // Moves past what this step was sent, so the next one cannot be satisfied by the same bytes.
      mark += out.size();
      if (!want.empty()) {
        EXPECT_NE(out.find(want), std::string::npos) << tag << ": " << ::testing::PrintToString(out);
      }
      return out;
    };
    step([&] { con.show_cursor(false); }, "A", c.show);
    step([&] { con.hide_cursor(); }, "B", c.hide);
    const std::string insert = step([&] { con.show_cursor(true); }, "C", c.show);
    // cvvis is looked for behind cnorm; sent the other way round, cnorm would take the very
    // visible form away again.
    const std::size_t shown = insert.find(c.show);
    EXPECT_NE(insert.find(c.very_visible, shown == std::string::npos ? 0 : shown), std::string::npos)
        << ::testing::PrintToString(insert);
    step([&] { con.hide_cursor(); }, "D", c.hide);
    if (std::string_view(c.show).empty()) {
      const std::string all = pty.output();
      EXPECT_EQ(all.find("\x1b[?25"), std::string::npos);
      EXPECT_EQ(all.find("\x1b[34"), std::string::npos);
    }
  }
}

TEST(TerminalConsole, BarStandsOutWithoutColours) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  TerminalConsole con(pty.slave(), pty.out(), "vt100");
  ASSERT_TRUE(con.ok()) << con.error();
  // The two differ in colour only, which a vt100 cannot show, so some other rendition must tell
  // the bar from the rows around it.
  const uint8_t window = attr(kWhite, kBlue), bar = attr(kBlack, kCyan);
  con.put(3, 10, "window-row", window);
  con.put(4, 10, "bar-row", bar);
  con.put(5, 10, "again-window", window);
  con.refresh();
  const std::string out = sent_after(pty, 0, "again-window");
  // The rendition in force where each text starts: the last SGR before it.
  auto rendition = [&](std::string_view text) {
    const std::size_t at = out.find(text);
    std::string last = "none";
    // Skips the parameters of each sequence and looks at the letter behind them: m sets the
    // rendition, while others, such as H for a cursor move, are passed over. For ESC [ 0 ; 7 m at
    // p, end is p + 5 and six characters are kept.
    for (std::size_t p = out.find("\x1b["); p < at; p = out.find("\x1b[", p + 1)) {
      const std::size_t end = out.find_first_not_of("0123456789;", p + 2);
      if (end < at && out[end] == 'm') last = out.substr(p, end - p + 1);
    }
    return at == std::string::npos ? std::string("missing") : last;
  };
  EXPECT_NE(rendition("bar-row"), rendition("window-row")) << ::testing::PrintToString(out);
  EXPECT_NE(rendition("bar-row"), rendition("again-window")) << ::testing::PrintToString(out);
}

TEST(TerminalConsole, LastScreenGoesOnExit) {
  struct Case {
    const char* term;
    const char* leaving;  // what takes the program's screen away
  };
  const Case cases[] = {
      {"xterm-256color", "\x1b[?1049l"},  // back from the alternate screen
      {"linux", "\x1b[H\x1b[J"},          // no alternate screen: cleared
      {"vt100", "\x1b[H\x1b[J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    std::size_t mark = 0;
    {
      TerminalConsole con(pty.slave(), pty.out(), c.term);
      ASSERT_TRUE(con.ok()) << con.error();
      con.put(5, 10, "Net pay 1,234.56", kNormal);
      con.refresh();
      // Waits until the figures are out and marks the end, so that only what the destructor sends
      // is searched below.
      mark = sent_after(pty, 0, "1,234.56").size();
    }
    const std::string after = sent_after(pty, mark, c.leaving);
    const std::size_t end = after.find(kEnd);
    ASSERT_NE(end, std::string::npos);
    // The keyboard modes go back first, then the screen is taken away; without that second step
    // the last figures would stay readable after the program ends.
    EXPECT_NE(after.find(c.leaving, end), std::string::npos) << ::testing::PrintToString(after);
  }
}

}  // namespace
}  // namespace pay
