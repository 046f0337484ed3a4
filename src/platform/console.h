// The text console every screen is drawn on: a 25 x 80 grid of cells, each
// a code page 437 character and a PC text attribute, with windows that save
// and restore what they cover, boxes, shadows, rectangle scrolling, a
// cursor, beep, a key queue and an idle hook.
//
// Coordinates are 1-based: row 1..25, column 1..80. Everything drawn is
// clipped at the screen edge; nothing outside the screen is an error.
//
// Console holds the grid and the drawing logic; a backend supplies the
// keyboard, the bell, external commands and getting the grid to the user:
// TerminalConsole (ncursesw) for the program, MemoryConsole for tests.
//
// Text passed to put() is code page 437, byte for byte (write "\x82" for
// e acute, not a UTF-8 literal); text() and row_text() answer in UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace pay {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// The 16 PC colours. The background takes 0..7 only.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kCyan = 3;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kMagenta = 5;
inline constexpr uint8_t kBrown = 6;
inline constexpr uint8_t kWhite = 7;  // the PC's "white": light grey
inline constexpr uint8_t kLightGray = 7;
inline constexpr uint8_t kDarkGray = 8;
inline constexpr uint8_t kGray = 8;
inline constexpr uint8_t kBrightBlue = 9;
inline constexpr uint8_t kBrightGreen = 10;
inline constexpr uint8_t kBrightCyan = 11;
inline constexpr uint8_t kBrightRed = 12;
inline constexpr uint8_t kBrightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kBrightWhite = 15;

// A PC text attribute: foreground in the low nibble (0..15), background in
// bits 4..6 (0..7). Bit 7 (blink on the PC) is kept in cells but not shown.
constexpr uint8_t attr(int fg, int bg) { return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15)); }
constexpr int attr_fg(uint8_t a) { return a & 15; }
constexpr int attr_bg(uint8_t a) { return (a >> 4) & 7; }

inline constexpr uint8_t kNormal = attr(kWhite, kBlack);   // white on black
inline constexpr uint8_t kReverse = attr(kBlack, kWhite);  // black on white
inline constexpr uint8_t kShadow = attr(kDarkGray, kBlack);

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kNormal;
  bool operator==(const Cell&) const = default;
};

enum class Frame { None, Single, Double };

// Code page 437 line characters of the frames.
struct FrameChars {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
FrameChars frame_chars(Frame f);  // None: blanks
// A single-line separator across a framed window `width` columns wide,
// joined to its sides: "\xC7\xC4...\xC4\xB6" in a double frame,
// "\xC3\xC4...\xC4\xB4" in a single one (plain line without a frame).
std::string frame_separator(Frame f, int width);

struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = false;
  bool insert = false;  // the insert-mode shape
  bool operator==(const CursorState&) const = default;
};

class Console {
 public:
  Console();
  virtual ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- The grid -----------------------------------------------------------

  // Writes `text` (code page 437) from (row, col) to the right, clipped at
  // the screen edge; no wrapping.
  void put(int row, int col, std::string_view text, uint8_t attr);
  void fill(int row, int col, int height, int width, uint8_t ch, uint8_t attr);
  // Changes only the colours of a rectangle (a selector bar).
  void paint(int row, int col, int height, int width, uint8_t attr);
  // Blanks the whole screen.
  void clear(uint8_t attr = kNormal);
  // The cell at (row, col); a blank normal cell outside the screen.
  Cell cell(int row, int col) const;
  void set_cell(int row, int col, Cell c);

  // The border of a rectangle in line characters; the inside is left
  // alone. A rectangle one row high or one column wide is a line.
  void box(int row, int col, int height, int width, Frame f, uint8_t attr);
  // Darkens the PC shadow of a rectangle: the row below it (shifted two
  // columns right) and the two columns to its right (from its second row).
  // The characters stay, their colour becomes kShadow.
  void shadow(int row, int col, int height, int width);
  // Moves the rows of a rectangle up (down) by one; the freed bottom (top)
  // row is blanked in `attr`. Cells outside the rectangle are untouched.
  void scroll_up(int row, int col, int height, int width, uint8_t attr);
  void scroll_down(int row, int col, int height, int width, uint8_t attr);

  // Saves the cells of a rectangle and the cursor state; returns a handle
  // (> 0). restore() puts them back and releases the handle; it returns
  // false (and does nothing) for a handle that is unknown or already
  // restored. Handles are independent: LIFO order is the normal use, any
  // order is safe. discard() releases a handle without restoring.
  int save(int row, int col, int height, int width);
  bool restore(int handle);
  bool discard(int handle);
  std::size_t saved_count() const { return saved_.size(); }

  // Drawing at a level: what a window draws (its level is its save handle)
  // lands on the screen only where no later save covers it; a cell that a
  // later save covers goes into that save, and shows when it is restored.
  // So nothing drawn under an open window (a clock under a help window)
  // ever appears in it. cell(level, ...) reads the same way.
  void put(int level, int row, int col, std::string_view text, uint8_t attr);
  void fill(int level, int row, int col, int height, int width, uint8_t ch, uint8_t attr);
  void paint(int level, int row, int col, int height, int width, uint8_t attr);
  void scroll_up(int level, int row, int col, int height, int width, uint8_t attr);
  void scroll_down(int level, int row, int col, int height, int width, uint8_t attr);
  Cell cell(int level, int row, int col) const;

  // --- Cursor -------------------------------------------------------------

  void set_cursor(int row, int col);
  void hide_cursor();
  void show_cursor(bool insert_shape = false);
  const CursorState& cursor() const { return cursor_; }

  // --- The screen as text (tests) -----------------------------------------

  // The whole screen as UTF-8: 25 lines of 80 characters joined by '\n'
  // (no '\n' after the last), trailing blanks kept.
  std::string text() const;
  std::string row_text(int row) const;  // one line, "" outside the screen
  // `width` cells of a row from column `col` (clipped to the screen).
  std::string row_text(int row, int col, int width) const;
  uint8_t attr_at(int row, int col) const;

  // --- Backend ------------------------------------------------------------

  // The next key (see keys.h). Shows the grid first, then waits, calling
  // the idle hook while it waits.
  virtual int get_key() = 0;
  // True when a key can be read without waiting.
  virtual bool key_waiting() = 0;
  virtual void beep() = 0;
  // Shows the grid to the user.
  virtual void refresh() = 0;
  // Hands the terminal to `command` (run with /bin/sh -c), waits for it,
  // takes the terminal back and redraws. Returns the command's exit status
  // (128 + n when killed by signal n), or -1 when it could not be started.
  virtual int run_external(const std::string& command) = 0;

  // The routine to call while get_key() waits; an empty function for none.
  void set_idle(std::function<void()> hook) { idle_ = std::move(hook); }
  bool has_idle() const { return static_cast<bool>(idle_); }

 protected:
  void run_idle();
  // True once after anything on the grid or the cursor changed.
  bool take_changed();
  void mark_changed() { changed_ = true; }

 private:
  static bool on_screen(int row, int col) { return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols; }
  Cell& at(int row, int col) { return cells_[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells_[(row - 1) * kScreenCols + (col - 1)]; }
  // The cell a drawing at `level` reaches: in the first later save that
  // covers it, else on the screen. Null outside the screen.
  Cell* layer_cell(int level, int row, int col);
  const Cell* layer_cell(int level, int row, int col) const;

  struct Saved {
    int row, col, height, width;  // clipped to the screen
    std::vector<Cell> cells;
    CursorState cursor;
  };

  std::array<Cell, kScreenRows * kScreenCols> cells_;
  CursorState cursor_;
  std::map<int, Saved> saved_;
  int next_handle_ = 1;
  std::function<void()> idle_;
  bool changed_ = true;
};

// A window on a console: saves what it covers (its shadow included),
// blanks its area in its colour, draws its frame, shadow and title, and
// restores the covered cells (and the cursor) when it is closed or
// destroyed.
//
// Its drawing functions take coordinates relative to the window: row 1,
// column 1 is its top-left cell, the frame included, so the middle row of a
// 3-row window is row 2. They clip at the window's edge.
class Window {
 public:
  Window(Console& con, int row, int col, int height, int width, Frame frame = Frame::None, uint8_t attr = kNormal,
         bool shadow = false, std::string_view title = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Restores what the window covers; later drawing through it is ignored.
  void close();
  bool is_open() const { return handle_ != 0; }

  void put(int r, int c, std::string_view text, uint8_t attr);
  void put(int r, int c, std::string_view text) { put(r, c, text, attr_); }
  // `text` centred in row r (inside the frame when there is one).
  void put_centred(int r, std::string_view text, uint8_t attr);
  void fill(int r, int c, int height, int width, uint8_t ch, uint8_t attr);
  void paint(int r, int c, int height, int width, uint8_t attr);
  // Blanks the inside (all of it without a frame) in the window's colour.
  void clear();
  // Redraws the top border with `title` centred in it.
  void set_title(std::string_view title);
  void set_cursor(int r, int c);
  // Scrolls a rectangle of the window by one row, blanking in its colour.
  void scroll_up(int r, int c, int height, int width);
  void scroll_down(int r, int c, int height, int width);
  Cell cell(int r, int c) const;

  Console& console() const { return *con_; }
  int row() const { return row_; }
  int col() const { return col_; }
  int height() const { return height_; }
  int width() const { return width_; }
  Frame frame() const { return frame_; }
  uint8_t attr() const { return attr_; }

 private:
  // Clips a relative rectangle to the window; false when nothing is left.
  bool clip(int& r, int& c, int& h, int& w) const;

  Console* con_;
  int row_, col_, height_, width_;
  Frame frame_;
  uint8_t attr_;
  int handle_ = 0;
};

}  // namespace pay
