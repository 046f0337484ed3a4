// The scrolling view of a text file (SHOWTEXT): the lines of a file in a
// rectangle of the screen, moved through with the cursor keys.
//
// The file is never loaded whole: opening it scans it once for its line
// starts (a few milliseconds for a 10 MB report) and each screen reads only
// the lines it shows. What a line shows:
//   - CR before LF is dropped, a lone LF or CR LF ends the line;
//   - a form feed ends the line and shows as a page mark of its own;
//   - tabs stop every 8 columns;
//   - a printer control marker (the byte 7 and its code byte) is dropped;
//   - lines wider than the rectangle are reached with Left and Right; a line
//     whose text goes on past the right edge ends in the mark "\xAF" there.
//
// Keys: Up, Down a line; PgUp, PgDn a page; Home, Ctrl-Home the top (and the
// first column); End, Ctrl-End the bottom; Left, Right 8 columns; F1 help;
// Esc or Ctrl-Esc returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/shapes/ui.h"
#include "platform/env.h"

namespace pay {

// The lines of a text file, indexed once and read on demand.
class TextLines {
 public:
  TextLines() = default;
  ~TextLines();
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // Opens (through `env`) and indexes the file, or says why it cannot be
  // shown.
  Status open(Env& env, const std::string& path);
  size_t size() const { return lines_.size(); }
  bool page_mark(size_t i) const { return lines_[i].mark; }
  // Line i as shown (see above), from display column `from`, at most
  // `width` columns, padded with blanks to `width`. *more (when given) says
  // whether text follows beyond those columns.
  std::string shown(size_t i, size_t from, size_t width, bool* more = nullptr) const;
  // The widest line in bytes (an upper bound before tabs are expanded).
  size_t widest() const { return widest_; }
  // The first read of a line that failed since open (the line then shows
  // what could be read); OK while every read went through.
  const Status& read_status() const { return read_status_; }
  // The text of the page mark line.
  static std::string mark_text(size_t width);
  // What the last column of a line shows when its text goes on.
  static constexpr char kMoreMark = '\xAF';

 private:
  struct Line {
    uint64_t off;
    uint32_t len;
    bool mark;
  };
  std::unique_ptr<EnvFile> file_;
  std::vector<Line> lines_;
  size_t widest_ = 0;
  mutable Status read_status_;
};

struct TextRect {
  int top, left, bottom, right;  // screen rows and columns, inclusive
};

// Shows `file` in `rect` in the colours given (foreground with its blink
// bit 16, background 0..7) until Esc. `ready` runs once the file is read,
// before the text is drawn (the caller takes its wait box away there).
// The file is read through `env`. A failure is the reason the file cannot be
// shown, or could not be shown further (a line that could not be read ends
// the view).
Status SHOWTEXT(Ui& ui, Env& env, const std::string& file, TextRect rect, int fg, int bg, const std::string& help_topic,
                const std::function<void()>& ready = {});

}  // namespace pay
