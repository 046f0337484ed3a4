#include "platform/terminal_console.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <vector>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace pay {
namespace {

// modifyOtherKeys 2 (mode 1 leaves Ctrl-Esc a plain Esc in xterm), kitty flags 1.
constexpr char kStartSequences[] = "\x1b[>4;2m\x1b[>1u";
constexpr char kEndSequences[] = "\x1b[<u\x1b[>4m";
constexpr int kIdleMs = 200;
constexpr int kDefaultEscDelayMs = 50;

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = std::size(kFatalSignals);

// --- Terminal restore on fatal signals ----------------------------------
//
// A signal handler can reach nothing but namespace-level data, so this is
// the one place of the program with such state: one slot per live
// TerminalConsole, holding the bytes and the terminal modes that give the
// terminal back. Slots are filled before they are marked active; the
// handler only reads them and calls write() and tcsetattr(), both
// async-signal-safe.

struct RestoreSlot {
  std::atomic<bool> active{false};
  bool in_use = false;  // taken by a console (guarded by g_signal_mutex)
  int fd = -1;
  char bytes[512] = {};
  std::size_t length = 0;
  struct termios modes {};
  bool have_modes = false;
};

constexpr int kSlots = 8;
RestoreSlot g_slots[kSlots];
std::mutex g_signal_mutex;
int g_signal_users = 0;
struct sigaction g_previous[kSignalCount];

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

extern "C" void restore_terminal_on_signal(int sig) {
  const int saved_errno = errno;
  for (RestoreSlot& s : g_slots) {
    if (!s.active.load(std::memory_order_acquire)) continue;
    write_all(s.fd, s.bytes, s.length);
    if (s.have_modes) ::tcsetattr(s.fd, TCSANOW, &s.modes);
  }
  errno = saved_errno;
  // SA_RESETHAND has put the default action back; the signal is blocked
  // until we return, and then takes that action.
  ::raise(sig);
}

// Called before newterm(): remembers the dispositions to put back when the
// last console is gone.
void acquire_signals() {
  std::lock_guard<std::mutex> lock(g_signal_mutex);
  if (g_signal_users++ == 0)
    for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], nullptr, &g_previous[i]);
}

void install_handlers() {
  struct sigaction sa {};
  sa.sa_handler = restore_terminal_on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
}

void release_signals() {
  std::lock_guard<std::mutex> lock(g_signal_mutex);
  if (--g_signal_users == 0)
    for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
}

RestoreSlot* take_slot() {
  std::lock_guard<std::mutex> lock(g_signal_mutex);
  for (RestoreSlot& s : g_slots) {
    if (!s.in_use) {
      s.in_use = true;
      return &s;
    }
  }
  return nullptr;
}

void give_back_slot(RestoreSlot* s) {
  if (!s) return;
  s->active.store(false, std::memory_order_release);
  std::lock_guard<std::mutex> lock(g_signal_mutex);
  s->in_use = false;
}

// --- Helpers ----------------------------------------------------------------

// A terminfo string capability without its padding ("$<5>"), or "".
std::string capability(const char* name) {
  char* s = ::tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

bool utf8_locale() {
  const char* cs = ::nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// PC colour number (0..7) -> curses colour number.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool terminal_type_known(const char* term, int fd);  // at the end of the file

int env_int(const char* name, int fallback, int lo, int hi) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < lo || n > hi) return fallback;
  return static_cast<int>(n);
}

// Key capabilities of the terminfo entry that are added to the decoder.
struct KeyCapability {
  const char* cap;
  int key;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"khome", kHome},     {"kend", kEnd},   {"kpp", kPgUp},       {"knp", kPgDn},      {"kich1", kIns},
    {"kdch1", kDel},      {"kcuu1", kUp},   {"kcud1", kDown},     {"kcub1", kLeft},    {"kcuf1", kRight},
    {"kcbt", kShiftTab},  {"kent", kEnter}, {"kHOM5", kCtrlHome}, {"kEND5", kCtrlEnd}, {"kPRV5", kCtrlPgUp},
    {"kNXT5", kCtrlPgDn}, {"kf1", kF1},     {"kf2", kF2},         {"kf3", kF3},        {"kf4", kF4},
    {"kf5", kF5},         {"kf6", kF6},     {"kf7", kF7},         {"kf8", kF8},        {"kf9", kF9},
    {"kf10", kF10},
};

}  // namespace

struct TerminalConsole::Impl {
  int in_fd = -1;
  FILE* out = nullptr;
  int out_fd = -1;
  FILE* in_file = nullptr;  // for newterm(); the console reads in_fd itself
  SCREEN* screen = nullptr;
  std::string error;
  KeyDecoder decoder;
  int esc_delay = kDefaultEscDelayMs;
  int rows = kScreenRows;
  int cols = kScreenCols;
  bool full_redraw = true;
  enum class Colours { kNone, k8, k16 } colours = Colours::kNone;
  RestoreSlot* slot = nullptr;
  bool signals_acquired = false;
  int cursor_shown = -1;  // as last set: 0 hidden, 1 normal, 2 very visible; -1 unknown
  std::chrono::steady_clock::time_point last_input{};

  void select() const { ::set_term(screen); }

  void send(const char* bytes) {
    std::fflush(out);
    write_all(out_fd, bytes, std::strlen(bytes));
  }

  bool query_size(int& r, int& c) const {
    struct winsize ws {};
    if (::ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      r = ws.ws_row, c = ws.ws_col;
      return true;
    }
    if (::ioctl(in_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      r = ws.ws_row, c = ws.ws_col;
      return true;
    }
    return false;
  }

  // Follows a change of the terminal's size.
  void update_size() {
    int r, c;
    if (!query_size(r, c) || (r == rows && c == cols)) return;
    rows = r, cols = c;
    ::resize_term(rows, cols);
    full_redraw = true;
  }

  bool too_small() const { return rows < kScreenRows || cols < kScreenCols; }

  short pair_for(uint8_t a, attr_t& attrs) const {
    const int fg = attr_fg(a), bg = attr_bg(a);
    switch (colours) {
      case Colours::k16: return static_cast<short>(1 + bg * 16 + fg);
      case Colours::k8: {
        if (fg & 8) attrs |= A_BOLD;
        const int idx = bg * 8 + (fg & 7);
        return static_cast<short>(idx == 7 ? 0 : (idx < 7 ? idx + 1 : idx));
      }
      case Colours::kNone:
        // Without colours the dark backgrounds (black, and the blue of the
        // windows) are the terminal's own; the light ones (the cyan of bars
        // and highlights, white, red ...) are reverse video, so a bar stands
        // out from the window it is in.
        if (fg & 8) attrs |= A_BOLD;
        if (bg != kBlack && bg != kBlue) attrs |= A_REVERSE;
        break;
    }
    return 0;
  }

  void setup_colours() {
    if (!::has_colors() || ::start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      colours = Colours::k16;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          ::init_pair(static_cast<short>(1 + bg * 16 + fg), static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                      kCursesColour[bg]);
    } else if (COLOR_PAIRS >= 64) {
      colours = Colours::k8;
      for (int idx = 0; idx < 64; ++idx) {
        if (idx == 7) continue;  // white on black: pair 0
        const short pair = static_cast<short>(idx < 7 ? idx + 1 : idx);
        ::init_pair(pair, kCursesColour[idx % 8], kCursesColour[idx / 8]);
      }
    }
  }

  void add_terminfo_keys() {
    for (const KeyCapability& c : kKeyCapabilities) {
      std::string seq = capability(c.cap);
      if (!seq.empty()) decoder.add_sequence(seq, c.key);
    }
  }

  // Shows or hides the cursor. cnorm shows it; cvvis alone does not show a
  // hidden cursor everywhere (tmux and screen send only ESC[34l for it), so
  // the very visible cursor of insert mode is cnorm followed by cvvis.
  void set_cursor(int want) {
    if (want == cursor_shown) return;
    if (want == 2 && cursor_shown != 1) ::curs_set(1);
    ::curs_set(want);
    cursor_shown = want;
  }

  // The last screen stays on a terminal without an alternate screen (the
  // Linux console, vt100) unless it is cleared on the way out.
  std::string leave_screen() const {
    std::string rmcup = capability("rmcup");
    return rmcup.empty() ? capability("clear") : rmcup;
  }

  void fill_slot() {
    if (!slot) return;
    std::string bytes = kEndSequences;
    bytes += capability("sgr0");
    bytes += capability("cnorm");
    bytes += leave_screen();
    slot->fd = out_fd;
    slot->length = std::min(bytes.size(), sizeof slot->bytes);
    std::memcpy(slot->bytes, bytes.data(), slot->length);
    slot->active.store(true, std::memory_order_release);
  }

  void draw_message() {
    ::werase(stdscr);
    int y = 0;
    for (const std::string& line : too_small_lines(cols, rows)) {
      if (y >= rows) break;
      ::mvwaddnstr(stdscr, y++, 0, line.c_str(), static_cast<int>(line.size()));
    }
    set_cursor(0);
  }

  void draw_grid(const Console& con) {
    cchar_t line[kScreenCols];
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenCols; ++c) {
        const Cell cell = con.cell(r, c);
        attr_t attrs = A_NORMAL;
        const short pair = pair_for(cell.attr, attrs);
        wchar_t wc[2] = {static_cast<wchar_t>(screen_glyph(cell.ch)), L'\0'};
        if (colours == Colours::kNone && (attr_fg(cell.attr) & 7) == attr_bg(cell.attr) && !(attr_fg(cell.attr) & 8))
          wc[0] = L' ';  // text in its background's colour stays unreadable
        ::setcchar(&line[c - 1], wc, attrs, pair, nullptr);
      }
      ::mvwadd_wchnstr(stdscr, r - 1, 0, line, kScreenCols);
    }
    const CursorState& cur = con.cursor();
    ::wmove(stdscr, cur.row - 1, cur.col - 1);
    set_cursor(cur.visible ? (cur.insert ? 2 : 1) : 0);
  }
};

std::string TerminalConsole::too_small_message(int width, int height) {
  return "The terminal is " + std::to_string(width) + " x " + std::to_string(height) +
         "; this program needs at least 80 x 25. Enlarge the window.";
}

std::vector<std::string> TerminalConsole::too_small_lines(int width, int height) {
  const std::string msg = too_small_message(width, height);
  const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
  if (msg.size() <= room) return {msg};
  // One sentence a line, each wrapped between words; a size ("80 x 25") is
  // one word.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < msg.size()) {
    std::size_t end = msg.find(". ", start);
    end = end == std::string::npos ? msg.size() : end + 1;
    std::vector<std::string> words;
    for (std::size_t p = start; p < end;) {
      std::size_t q = msg.find(' ', p);
      if (q == std::string::npos || q > end) q = end;
      std::string w = msg.substr(p, q - p);
      if (!words.empty() && (w == "x" || words.back().ends_with(" x")))
        words.back() += " " + w;
      else if (!w.empty())
        words.push_back(w);
      p = q + 1;
    }
    std::string line;
    for (const std::string& w : words) {
      if (!line.empty() && line.size() + 1 + w.size() > room) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + w;
      while (line.size() > room) {  // a word wider than the terminal
        lines.push_back(line.substr(0, room));
        line.erase(0, room);
      }
    }
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TerminalConsole::TerminalConsole(int in_fd, FILE* out, const char* term) : impl_(new Impl) {
  Impl& d = *impl_;
  d.in_fd = in_fd;
  d.out = out;
  d.out_fd = out ? ::fileno(out) : -1;
  if (in_fd < 0 || d.out_fd < 0) {
    d.error = "no terminal to run on";
    return;
  }
  if (!utf8_locale()) {
    std::setlocale(LC_CTYPE, "");
    if (!utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!utf8_locale()) {
      d.error = "no UTF-8 locale is available for the terminal";
      return;
    }
  }
  d.esc_delay = env_int("ESCDELAY", kDefaultEscDelayMs, 0, 10000);

  struct termios shell_modes {};
  const bool have_modes = ::tcgetattr(d.out_fd, &shell_modes) == 0;

  const int in_copy = ::dup(in_fd);
  d.in_file = in_copy >= 0 ? ::fdopen(in_copy, "r") : nullptr;
  if (!d.in_file) {
    if (in_copy >= 0) ::close(in_copy);
    d.error = std::string("cannot use the terminal input: ") + std::strerror(errno);
    return;
  }
  // newterm() leaks when it fails, so a terminal type without a terminfo
  // entry is caught first.
  if (terminal_type_known(term, d.out_fd)) {
    acquire_signals();
    d.signals_acquired = true;
    d.screen = ::newterm(term, out, d.in_file);
  }
  if (!d.screen) {
    const char* name = term ? term : std::getenv("TERM");
    d.error = std::string("cannot start the terminal of type \"") + (name ? name : "") + "\"";
    std::fclose(d.in_file);
    d.in_file = nullptr;
    if (d.signals_acquired) release_signals();
    d.signals_acquired = false;
    return;
  }
  d.select();
  ::raw();
  ::noecho();
  ::nonl();
  ::keypad(stdscr, FALSE);
  ::intrflush(stdscr, FALSE);
  ::typeahead(-1);
  ::set_escdelay(d.esc_delay);
  ::leaveok(stdscr, FALSE);
  d.set_cursor(0);
  d.setup_colours();
  d.add_terminfo_keys();

  int r, c;
  if (!d.query_size(r, c)) {
    r = env_int("LINES", kScreenRows, 1, 1000);
    c = env_int("COLUMNS", kScreenCols, 1, 1000);
  }
  d.rows = r, d.cols = c;
  ::resize_term(d.rows, d.cols);

  d.slot = take_slot();
  if (d.slot) {
    d.slot->have_modes = have_modes;
    if (have_modes) d.slot->modes = shell_modes;
  }
  d.fill_slot();
  install_handlers();

  // The first update enters the alternate screen; the keyboard modes are
  // per screen in some terminals, so ask for them after it.
  ::werase(stdscr);
  ::wnoutrefresh(stdscr);
  ::doupdate();
  d.send(kStartSequences);
  d.full_redraw = true;
}

TerminalConsole::~TerminalConsole() {
  Impl& d = *impl_;
  if (d.screen) {
    d.select();
    d.send(kEndSequences);
    const bool alternate = !capability("rmcup").empty();
    const std::string clear = capability("clear");
    ::endwin();
    if (!alternate) d.send(clear.c_str());
    ::delscreen(d.screen);
    d.screen = nullptr;
  }
  if (d.in_file) std::fclose(d.in_file);
  give_back_slot(d.slot);
  if (d.signals_acquired) release_signals();
  if (d.out) std::fflush(d.out);
}

bool TerminalConsole::ok() const { return impl_->screen != nullptr; }
const std::string& TerminalConsole::error() const { return impl_->error; }
int TerminalConsole::terminal_rows() const { return impl_->rows; }
int TerminalConsole::terminal_cols() const { return impl_->cols; }
bool TerminalConsole::too_small() const { return impl_->too_small(); }
int TerminalConsole::esc_delay_ms() const { return impl_->esc_delay; }

void TerminalConsole::refresh() {
  Impl& d = *impl_;
  if (!d.screen) return;
  d.select();
  d.update_size();
  const bool changed = take_changed();
  if (!changed && !d.full_redraw) return;
  if (d.full_redraw) {
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
  }
  if (d.too_small())
    d.draw_message();
  else
    d.draw_grid(*this);
  d.full_redraw = false;
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

void TerminalConsole::beep() {
  if (!impl_->screen) return;
  impl_->select();
  ::beep();
}

int TerminalConsole::get_key() {
  Impl& d = *impl_;
  if (!d.screen) return kCtrlEsc;
  refresh();
  char buf[256];
  for (;;) {
    while (std::optional<int> k = d.decoder.next()) {
      if (*k == kUnmappable || d.too_small()) {
        beep();
        continue;
      }
      return *k;
    }
    struct pollfd p {
      d.in_fd, POLLIN, 0
    };
    const int n = ::poll(&p, 1, d.decoder.pending() ? d.esc_delay : kIdleMs);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) break;
    } else if (n == 0) {
      if (d.decoder.pending()) {
        d.decoder.timeout();
      } else {
        run_idle();
      }
    } else {
      const ssize_t got = ::read(d.in_fd, buf, sizeof buf);
      if (got > 0) {
        d.decoder.feed(std::string_view(buf, static_cast<std::size_t>(got)));
        d.last_input = std::chrono::steady_clock::now();
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        break;
      }
    }
    refresh();  // the idle hook's drawing, or a change of size
  }
  // The terminal is gone: give it back and end as a hang-up would.
  ::raise(SIGHUP);
  d.select();
  d.send(kEndSequences);
  ::endwin();
  std::_Exit(128 + SIGHUP);
}

bool TerminalConsole::key_waiting() {
  Impl& d = *impl_;
  if (!d.screen) return false;
  char buf[256];
  struct pollfd p {
    d.in_fd, POLLIN, 0
  };
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t got = ::read(d.in_fd, buf, sizeof buf);
    if (got <= 0) break;  // get_key() deals with the end of input
    d.decoder.feed(std::string_view(buf, static_cast<std::size_t>(got)));
    d.last_input = std::chrono::steady_clock::now();
  }
  if (d.decoder.pending() && std::chrono::steady_clock::now() - d.last_input >= std::chrono::milliseconds(d.esc_delay))
    d.decoder.timeout();
  // Characters that cannot be typed are refused here already.
  while (d.decoder.has_key()) {
    std::optional<int> k = d.decoder.peek();
    if (*k != kUnmappable && !d.too_small()) return true;
    d.decoder.next();
    beep();
  }
  return false;
}

int TerminalConsole::run_external(const std::string& command) {
  Impl& d = *impl_;
  if (!d.screen) return -1;
  d.select();
  d.send(kEndSequences);
  ::endwin();
  std::fflush(d.out);

  // Everything the child needs is prepared before fork().
  std::string cmd = command;
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};
  const int in_fd = d.in_fd, out_fd = d.out_fd;
  const bool out_is_tty = ::isatty(out_fd);

  // As system() does: the parent ignores the keyboard signals meanwhile.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  int status = -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &dfl, nullptr);
    if (in_fd != STDIN_FILENO) ::dup2(in_fd, STDIN_FILENO);
    if (out_fd != STDOUT_FILENO) ::dup2(out_fd, STDOUT_FILENO);
    if (out_is_tty && out_fd != STDERR_FILENO) ::dup2(out_fd, STDERR_FILENO);
    ::execv(sh, argv);
    ::_exit(127);
  }
  if (pid > 0) {
    int ws = 0;
    pid_t w;
    do {
      w = ::waitpid(pid, &ws, 0);
    } while (w < 0 && errno == EINTR);
    if (w == pid) {
      if (WIFEXITED(ws))
        status = WEXITSTATUS(ws);
      else if (WIFSIGNALED(ws))
        status = 128 + WTERMSIG(ws);
    }
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);

  // Take the terminal again: the update re-enters the program's screen,
  // then the keyboard modes are asked for again.
  d.select();
  ::reset_prog_mode();
  d.full_redraw = true;
  d.cursor_shown = -1;  // the command may have left it either way
  d.decoder.reset();
  refresh();
  d.send(kStartSequences);
  return status;
}

}  // namespace pay

// term.h defines a macro for every terminfo capability name, so it comes
// last, for this one function.
#include <ncursesw/term.h>

namespace pay {
namespace {

bool terminal_type_known(const char* term, int fd) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  const bool known = ::setupterm(term, fd, &status) == OK;
  if (known) {
    TERMINAL* const probe = cur_term;
    ::set_curterm(previous);
    ::del_curterm(probe);
  }
  return known;
}

}  // namespace
}  // namespace pay
