#include "output/text_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "data/record_file.h"  // kSystemError

namespace pay {

namespace {

constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kMarker = 7;
// A line longer than this is shown up to here.
constexpr uint32_t kLongestShown = 8192;

std::string os_error(int err) {
  switch (err) {
    case ENOENT: return "File not found";
    case EACCES:
    case EPERM: return "Access denied";
    case EISDIR: return "Not a file";
    default: return std::strerror(err);
  }
}

}  // namespace

TextLines::~TextLines() = default;

Status TextLines::open(Env& env, const std::string& path) {
  file_.reset();
  lines_.clear();
  widest_ = 0;
  read_status_ = Status();
  auto failed = [](int err) { return Status::Error(kSystemError, os_error(err)); };
  FileInfo info;
  IoStatus io = env.stat(path, &info);
  if (!io.ok()) return failed(io.err);
  if (!info.is_file) return failed(EISDIR);
  io = env.open_read(path, &file_);
  if (!io.ok()) return failed(io.err);
  // One pass over the file: a line ends at LF or at a form feed, which
  // makes a page mark line of its own.
  std::vector<char> buf(1 << 20);
  uint64_t pos = 0, start = 0;
  auto end_line = [&](uint64_t end) {
    uint64_t len = end - start;
    lines_.push_back({start, uint32_t(std::min<uint64_t>(len, kLongestShown)), false});
    widest_ = std::max<size_t>(widest_, size_t(len));
  };
  for (;;) {
    size_t n = 0;
    io = file_->read(pos, buf.data(), buf.size(), &n);
    if (!io.ok()) {
      file_.reset();
      lines_.clear();
      return failed(io.err);
    }
    if (n == 0) break;
    const char* p = buf.data();
    const char* e = p + n;
    while (p < e) {
      // memchr for the line end is fast; form feeds are looked for in each line.
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)));
      const char* stop = lf ? lf : e;
      const char* ff = static_cast<const char*>(std::memchr(p, kFormFeed, size_t(stop - p)));
      while (ff) {
        uint64_t at = pos + uint64_t(ff - buf.data());
        if (at > start) end_line(at);
        lines_.push_back({at, 0, true});
        start = at + 1;
        ff = static_cast<const char*>(std::memchr(ff + 1, kFormFeed, size_t(stop - ff - 1)));
      }
      if (!lf) break;
      end_line(pos + uint64_t(lf - buf.data()));
      start = pos + uint64_t(lf - buf.data()) + 1;
      p = lf + 1;
    }
    pos += uint64_t(n);
  }
  if (pos > start) end_line(pos);
  return Status();
}

std::string TextLines::mark_text(size_t width) {
  const std::string label = " page ";
  std::string t(width, char(0xC4));  // a single line
  if (width > label.size() + 4) t.replace(2, label.size(), label);
  return t;
}

std::string TextLines::shown(size_t i, size_t from, size_t width, bool* more) const {
  const Line& l = lines_[i];
  if (more) *more = false;
  if (l.mark) return mark_text(width);  // the page mark stays put when the text scrolls sideways
  std::string raw(l.len, ' ');
  size_t got = 0;
  // A line that can no longer be read shows what could be; the first
  // failure is kept for the caller.
  if (IoStatus io = file_->read(l.off, raw.data(), l.len, &got); !io.ok() && read_status_.ok())
    read_status_ = Status::Error(kSystemError, os_error(io.err));
  raw.resize(got);
  // `col` is where the printer's head stands: a carriage return inside a
  // line sends it back to the first column, and what follows prints over
  // what stood there, as on paper.
  std::string out;
  out.reserve(from + width);
  size_t col = 0;
  auto put = [&](char ch) {
    if (col < out.size()) {
      if (ch != ' ') out[col] = ch;
    } else {
      out.push_back(ch);
    }
    ++col;
  };
  // The whole line is laid out when the caller asks what follows: a
  // carriage return may bring the head back from beyond the edge.
  const size_t stop = more ? std::numeric_limits<size_t>::max() : from + width;
  for (size_t k = 0; k < raw.size() && col < stop; ++k) {
    const uint8_t c = uint8_t(raw[k]);
    if (c == '\r') {
      col = 0;
      continue;
    }
    if (c == kMarker) {
      ++k;  // the marker and its code show nothing
      continue;
    }
    if (c == '\t') {
      for (size_t n = 8 - col % 8; n > 0; --n) put(' ');
      continue;
    }
    put(char(c));
  }
  if (more) {
    const size_t last = out.find_last_not_of(' ');
    *more = last != std::string::npos && last >= from + width;
  }
  out.resize(std::max(out.size(), from + width), ' ');
  return out.substr(from, width);
}

Status SHOWTEXT(Ui& ui, Env& env, const std::string& file, TextRect rect, int fg, int bg, const std::string& help_topic,
                const std::function<void()>& ready) {
  TextLines text;
  const Status opened = text.open(env, file);
  if (ready) ready();
  if (!opened.ok()) return opened;

  const uint8_t face = uint8_t(((bg & 7) << 4) | (fg & 15) | ((fg & 16) ? 0x80 : 0));
  const int height = rect.bottom - rect.top + 1;
  const int width = rect.right - rect.left + 1;
  const size_t last_top = text.size() > size_t(height) ? text.size() - size_t(height) : 0;
  size_t top = 0, col = 0;
  Console& con = ui.con;
  con.hide_cursor();
  for (;;) {
    for (int r = 0; r < height; ++r) {
      size_t i = top + size_t(r);
      if (i < text.size()) {
        bool more = false;
        std::string line = text.shown(i, col, size_t(width), &more);
        if (more) line.back() = TextLines::kMoreMark;
        con.put(rect.top + r, rect.left, line, face);
      } else
        con.fill(rect.top + r, rect.left, 1, width, ' ', face);
    }
    if (!text.read_status().ok()) return text.read_status();
    int k = con.get_key();
    switch (k) {
      case kEsc:
      case kCtrlEsc: return Status();
      case kUp: top = top > 0 ? top - 1 : 0; break;
      case kDown: top = std::min(top + 1, last_top); break;
      case kPgUp: top = top > size_t(height) ? top - size_t(height) : 0; break;
      case kPgDn: top = std::min(top + size_t(height), last_top); break;
      case kHome:
      case kCtrlHome:
        top = 0;
        col = 0;
        break;
      case kEnd:
      case kCtrlEnd: top = last_top; break;
      case kLeft: col = col >= 8 ? col - 8 : 0; break;
      case kRight:
        if (col + size_t(width) < text.widest()) col += 8;
        break;
      case kF1: ui.show_help(help_topic); break;
      default: con.beep(); break;
    }
  }
}

}  // namespace pay
