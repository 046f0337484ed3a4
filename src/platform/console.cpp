#include "platform/console.h"

#include <algorithm>
#include <utility>

namespace pay {
namespace {

// Clips a rectangle to the screen; false when nothing of it is on screen.
bool clip_to_screen(int& row, int& col, int& height, int& width) {
  if (height <= 0 || width <= 0) return false;
  int bottom = row + height - 1;
  int right = col + width - 1;
  row = std::max(row, 1);
  col = std::max(col, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenCols);
  if (row > bottom || col > right) return false;
  height = bottom - row + 1;
  width = right - col + 1;
  return true;
}

}  // namespace

FrameChars frame_chars(Frame f) {
  switch (f) {
    case Frame::Single: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    case Frame::Double: return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    case Frame::None: break;
  }
  return {' ', ' ', ' ', ' ', ' ', ' '};
}

std::string frame_separator(Frame f, int width) {
  if (width <= 0) return {};
  std::string line(static_cast<std::size_t>(width), '\xC4');
  if (f == Frame::None || width < 2) return line;
  line.front() = f == Frame::Double ? '\xC7' : '\xC3';
  line.back() = f == Frame::Double ? '\xB6' : '\xB4';
  return line;
}

Console::Console() = default;
Console::~Console() = default;

void Console::put(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long c = static_cast<long>(col) + static_cast<long>(i);
    if (c > kScreenCols) break;
    if (c < 1) continue;
    at(row, static_cast<int>(c)) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
  changed_ = true;
}

void Console::fill(int row, int col, int height, int width, uint8_t ch, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) at(r, c) = Cell{ch, attr};
  changed_ = true;
}

void Console::paint(int row, int col, int height, int width, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) at(r, c).attr = attr;
  changed_ = true;
}

void Console::clear(uint8_t attr) { fill(1, 1, kScreenRows, kScreenCols, ' ', attr); }

Cell Console::cell(int row, int col) const {
  if (!on_screen(row, col)) return Cell{};
  return at(row, col);
}

void Console::set_cell(int row, int col, Cell c) {
  if (!on_screen(row, col)) return;
  at(row, col) = c;
  changed_ = true;
}

void Console::box(int row, int col, int height, int width, Frame f, uint8_t attr) {
  if (height <= 0 || width <= 0) return;
  const FrameChars fc = frame_chars(f);
  const int bottom = row + height - 1;
  const int right = col + width - 1;
  if (height == 1) {
    fill(row, col, 1, width, fc.horizontal, attr);
    return;
  }
  if (width == 1) {
    fill(row, col, height, 1, fc.vertical, attr);
    return;
  }
  fill(row, col + 1, 1, width - 2, fc.horizontal, attr);
  fill(bottom, col + 1, 1, width - 2, fc.horizontal, attr);
  fill(row + 1, col, height - 2, 1, fc.vertical, attr);
  fill(row + 1, right, height - 2, 1, fc.vertical, attr);
  set_cell(row, col, {fc.top_left, attr});
  set_cell(row, right, {fc.top_right, attr});
  set_cell(bottom, col, {fc.bottom_left, attr});
  set_cell(bottom, right, {fc.bottom_right, attr});
}

void Console::shadow(int row, int col, int height, int width) {
  if (height <= 0 || width <= 0) return;
  paint(row + height, col + 2, 1, width, kShadow);      // below
  paint(row + 1, col + width, height - 1, 2, kShadow);  // right
}

void Console::scroll_up(int row, int col, int height, int width, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row; r < row + height - 1; ++r)
    for (int c = col; c < col + width; ++c) at(r, c) = at(r + 1, c);
  fill(row + height - 1, col, 1, width, ' ', attr);
}

void Console::scroll_down(int row, int col, int height, int width, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row + height - 1; r > row; --r)
    for (int c = col; c < col + width; ++c) at(r, c) = at(r - 1, c);
  fill(row, col, 1, width, ' ', attr);
}

int Console::save(int row, int col, int height, int width) {
  Saved s{row, col, 0, 0, {}, cursor_};
  if (clip_to_screen(row, col, height, width)) {
    s = Saved{row, col, height, width, {}, cursor_};
    s.cells.reserve(static_cast<std::size_t>(height) * width);
    for (int r = row; r < row + height; ++r)
      for (int c = col; c < col + width; ++c) s.cells.push_back(at(r, c));
  }
  const int handle = next_handle_++;
  saved_.emplace(handle, std::move(s));
  return handle;
}

bool Console::restore(int handle) {
  auto it = saved_.find(handle);
  if (it == saved_.end()) return false;
  const Saved& s = it->second;
  std::size_t i = 0;
  for (int r = s.row; r < s.row + s.height; ++r)
    for (int c = s.col; c < s.col + s.width; ++c) at(r, c) = s.cells[i++];
  cursor_ = s.cursor;
  saved_.erase(it);
  changed_ = true;
  return true;
}

bool Console::discard(int handle) { return saved_.erase(handle) > 0; }

const Cell* Console::layer_cell(int level, int row, int col) const {
  if (!on_screen(row, col)) return nullptr;
  for (auto it = saved_.upper_bound(level); it != saved_.end(); ++it) {
    const Saved& s = it->second;
    if (row >= s.row && row < s.row + s.height && col >= s.col && col < s.col + s.width)
      return &s.cells[static_cast<std::size_t>((row - s.row) * s.width + (col - s.col))];
  }
  return &at(row, col);
}

Cell* Console::layer_cell(int level, int row, int col) {
  const Cell* c = std::as_const(*this).layer_cell(level, row, col);
  if (c == &at(row, col)) changed_ = true;
  return const_cast<Cell*>(c);
}

void Console::put(int level, int row, int col, std::string_view text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long c = static_cast<long>(col) + static_cast<long>(i);
    if (c > kScreenCols) break;
    if (Cell* cell = c < 1 ? nullptr : layer_cell(level, row, static_cast<int>(c)))
      *cell = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void Console::fill(int level, int row, int col, int height, int width, uint8_t ch, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) *layer_cell(level, r, c) = Cell{ch, attr};
}

void Console::paint(int level, int row, int col, int height, int width, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) layer_cell(level, r, c)->attr = attr;
}

void Console::scroll_up(int level, int row, int col, int height, int width, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row; r < row + height - 1; ++r)
    for (int c = col; c < col + width; ++c) *layer_cell(level, r, c) = *layer_cell(level, r + 1, c);
  fill(level, row + height - 1, col, 1, width, ' ', attr);
}

void Console::scroll_down(int level, int row, int col, int height, int width, uint8_t attr) {
  if (!clip_to_screen(row, col, height, width)) return;
  for (int r = row + height - 1; r > row; --r)
    for (int c = col; c < col + width; ++c) *layer_cell(level, r, c) = *layer_cell(level, r - 1, c);
  fill(level, row, col, 1, width, ' ', attr);
}

Cell Console::cell(int level, int row, int col) const {
  const Cell* c = layer_cell(level, row, col);
  return c ? *c : Cell{};
}

void Console::set_cursor(int row, int col) {
  cursor_.row = std::clamp(row, 1, kScreenRows);
  cursor_.col = std::clamp(col, 1, kScreenCols);
  changed_ = true;
}

void Console::hide_cursor() {
  cursor_.visible = false;
  changed_ = true;
}

void Console::show_cursor(bool insert_shape) {
  cursor_.visible = true;
  cursor_.insert = insert_shape;
  changed_ = true;
}

std::string Console::text() const {
  std::string out;
  out.reserve(kScreenRows * (kScreenCols + 1) * 2);
  for (int r = 1; r <= kScreenRows; ++r) {
    if (r > 1) out.push_back('\n');
    for (int c = 1; c <= kScreenCols; ++c) append_utf8(out, screen_glyph(at(r, c).ch));
  }
  return out;
}

std::string Console::row_text(int row) const {
  std::string out;
  if (row < 1 || row > kScreenRows) return out;
  for (int c = 1; c <= kScreenCols; ++c) append_utf8(out, screen_glyph(at(row, c).ch));
  return out;
}

std::string Console::row_text(int row, int col, int width) const {
  std::string out;
  int height = 1;
  if (!clip_to_screen(row, col, height, width)) return out;
  for (int c = col; c < col + width; ++c) append_utf8(out, screen_glyph(at(row, c).ch));
  return out;
}

uint8_t Console::attr_at(int row, int col) const { return cell(row, col).attr; }

void Console::run_idle() {
  if (!idle_) return;
  // A copy: the hook may replace itself.
  std::function<void()> hook = idle_;
  hook();
}

bool Console::take_changed() {
  bool c = changed_;
  changed_ = false;
  return c;
}

// --- Window -----------------------------------------------------------------

Window::Window(Console& con, int row, int col, int height, int width, Frame frame, uint8_t attr, bool shadow,
               std::string_view title)
    : con_(&con),
      row_(row),
      col_(col),
      height_(std::max(height, 0)),
      width_(std::max(width, 0)),
      frame_(frame),
      attr_(attr) {
  handle_ = con.save(row_, col_, height_ + (shadow ? 1 : 0), width_ + (shadow ? 2 : 0));
  con.fill(row_, col_, height_, width_, ' ', attr_);
  if (frame_ != Frame::None) con.box(row_, col_, height_, width_, frame_, attr_);
  if (shadow) con.shadow(row_, col_, height_, width_);
  if (!title.empty()) set_title(title);
}

Window::~Window() { close(); }

void Window::close() {
  if (handle_ == 0) return;
  con_->restore(handle_);
  handle_ = 0;
}

bool Window::clip(int& r, int& c, int& h, int& w) const {
  if (h <= 0 || w <= 0) return false;
  int bottom = std::min(r + h - 1, height_);
  int right = std::min(c + w - 1, width_);
  r = std::max(r, 1);
  c = std::max(c, 1);
  if (r > bottom || c > right) return false;
  h = bottom - r + 1;
  w = right - c + 1;
  return true;
}

void Window::put(int r, int c, std::string_view text, uint8_t attr) {
  if (!is_open() || r < 1 || r > height_) return;
  // Cut the text to the window's columns.
  if (c < 1) {
    const std::size_t skip = static_cast<std::size_t>(1 - static_cast<long>(c));
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    c = 1;
  }
  if (c > width_) return;
  text = text.substr(0, static_cast<std::size_t>(width_ - c + 1));
  con_->put(handle_, row_ + r - 1, col_ + c - 1, text, attr);
}

void Window::put_centred(int r, std::string_view text, uint8_t attr) {
  const int inner = frame_ == Frame::None ? width_ : width_ - 2;
  const int first = frame_ == Frame::None ? 1 : 2;
  const int len = static_cast<int>(std::min<std::size_t>(text.size(), std::max(inner, 0)));
  put(r, first + (inner - len) / 2, text.substr(0, static_cast<std::size_t>(len)), attr);
}

void Window::fill(int r, int c, int height, int width, uint8_t ch, uint8_t attr) {
  if (!is_open() || !clip(r, c, height, width)) return;
  con_->fill(handle_, row_ + r - 1, col_ + c - 1, height, width, ch, attr);
}

void Window::paint(int r, int c, int height, int width, uint8_t attr) {
  if (!is_open() || !clip(r, c, height, width)) return;
  con_->paint(handle_, row_ + r - 1, col_ + c - 1, height, width, attr);
}

void Window::clear() {
  if (frame_ == Frame::None)
    fill(1, 1, height_, width_, ' ', attr_);
  else
    fill(2, 2, height_ - 2, width_ - 2, ' ', attr_);
}

void Window::set_title(std::string_view title) {
  if (!is_open()) return;
  if (frame_ != Frame::None) {
    const FrameChars fc = frame_chars(frame_);
    fill(1, 2, 1, width_ - 2, fc.horizontal, attr_);
  }
  put_centred(1, title, attr_);
}

void Window::set_cursor(int r, int c) { con_->set_cursor(row_ + r - 1, col_ + c - 1); }

void Window::scroll_up(int r, int c, int height, int width) {
  if (!is_open() || !clip(r, c, height, width)) return;
  con_->scroll_up(handle_, row_ + r - 1, col_ + c - 1, height, width, attr_);
}

void Window::scroll_down(int r, int c, int height, int width) {
  if (!is_open() || !clip(r, c, height, width)) return;
  con_->scroll_down(handle_, row_ + r - 1, col_ + c - 1, height, width, attr_);
}

Cell Window::cell(int r, int c) const {
  if (r < 1 || r > height_ || c < 1 || c > width_) return Cell{};
  return con_->cell(handle_, row_ + r - 1, col_ + c - 1);
}

}  // namespace pay
