#include "platform/keys.h"

#include <vector>

#include "platform/cp437.h"

namespace pay {
namespace {

constexpr char kEscByte = 0x1B;

// Longest escape sequence we wait for; longer ones are garbage and dropped
// up to their final byte.
constexpr std::size_t kMaxSequence = 48;
constexpr int kTooLong = -2;  // scan result: start dropping

// Modifier bits of xterm's and kitty's modifier parameter (value - 1).
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModOthers = 8 | 16 | 32;  // super, hyper, meta
constexpr int kModLocks = 64 | 128;      // caps lock, num lock

// The keypad in application mode: ESC O j .. ESC O y.
constexpr char kKeypad[] = "*+,-./0123456789";

// A single byte below 0x80 outside a sequence.
int control_or_ascii(unsigned char c) {
  switch (c) {
    case 0x0D: return kEnter;
    case 0x0A: return kCtrlEnter;  // Ctrl-J
    case 0x09: return kTab;
    case 0x08:
    case 0x7F: return kBackspace;
    case 0x1B: return kEsc;
    case 0x18: return kCtrlEsc;  // Ctrl-X
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) return c;
  return 0;  // other control characters mean nothing here
}

// A character typed as text: its code page 437 code if printable.
int printable(char32_t ch) {
  std::optional<uint8_t> code = from_unicode(ch);
  if (code && is_printable_key(*code)) return *code;
  return kUnmappable;
}

// A key reported as a Unicode code point plus modifiers (kitty CSI u,
// xterm modifyOtherKeys CSI 27;m;k ~).
int modified_key(long key, int mods) {
  mods &= ~kModLocks;
  if (mods & (kModAlt | kModOthers)) return 0;
  const bool ctrl = mods & kModCtrl;
  const bool shift = mods & kModShift;
  switch (key) {
    case 27: return ctrl ? kCtrlEsc : kEsc;
    case 13: return ctrl ? kCtrlEnter : kEnter;
    case 9: return shift ? kShiftTab : kTab;
    case 8:
    case 127: return kBackspace;
    default: break;
  }
  if (key < 0 || key > 0x10FFFF) return 0;
  if (ctrl) {
    // Ctrl with a letter (or @[\]^_) is the control character: Ctrl-X,
    // Ctrl-J, Ctrl-M ... mean what they mean as plain bytes.
    if (key >= 0x40 && key <= 0x7F) return control_or_ascii(static_cast<unsigned char>(key & 0x1F));
    return 0;
  }
  if (key < 0x20) return control_or_ascii(static_cast<unsigned char>(key));
  if (key >= 0xE000 && key <= 0xF8FF) return 0;  // kitty's functional keys (keypad ...)
  // Some terminals report the key's own letter with Shift rather than the
  // capital it types.
  if (shift && key >= 'a' && key <= 'z') key -= 'a' - 'A';
  return printable(static_cast<char32_t>(key));
}

// ESC [ n ~ (and rxvt's ESC [ n ^ / $ with Ctrl / Shift).
int tilde_key(long n, int mods) {
  const bool ctrl = (mods & ~kModLocks) & kModCtrl;
  switch (n) {
    case 1:
    case 7: return ctrl ? kCtrlHome : kHome;
    case 4:
    case 8: return ctrl ? kCtrlEnd : kEnd;
    case 2: return kIns;
    case 3: return kDel;
    case 5: return ctrl ? kCtrlPgUp : kPgUp;
    case 6: return ctrl ? kCtrlPgDn : kPgDn;
    default: break;
  }
  if (n >= 11 && n <= 15) return key_f(static_cast<int>(n - 10));
  if (n >= 17 && n <= 21) return key_f(static_cast<int>(n - 11));
  return 0;
}

// Final byte of a cursor or function key (CSI or SS3 form).
int letter_key(char f, int mods) {
  const bool ctrl = (mods & ~kModLocks) & kModCtrl;
  switch (f) {
    case 'A':
    case 'a': return kUp;
    case 'B':
    case 'b': return kDown;
    case 'C':
    case 'c': return kRight;
    case 'D':
    case 'd': return kLeft;
    case 'H': return ctrl ? kCtrlHome : kHome;
    case 'F': return ctrl ? kCtrlEnd : kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    case 'Z': return kShiftTab;
    default: return 0;
  }
}

// Parameters of a CSI sequence: numbers separated by ';', each possibly
// with ':' sub-parameters (only the first counts). -1 marks an empty one.
std::vector<long> parameters(std::string_view p) {
  std::vector<long> out;
  if (p.empty()) return out;
  long value = -1;
  bool in_sub = false;
  for (char c : p) {
    if (c == ';') {
      out.push_back(value);
      value = -1;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0x7FFFFFF) value = 0x7FFFFFF;
    }
  }
  out.push_back(value);
  return out;
}

int modifier_bits(const std::vector<long>& p, std::size_t index) {
  if (p.size() > index && p[index] >= 1) return static_cast<int>((p[index] - 1) & 0xFF);
  return 0;
}

// A complete CSI sequence ESC [ params intermediates final.
int csi_key(std::string_view seq) {
  const char final_byte = seq.back();
  std::string_view body = seq.substr(2, seq.size() - 3);
  if (!body.empty() && (body[0] == '<' || body[0] == '=' || body[0] == '>' || body[0] == '?'))
    return 0;  // private sequences: reports, never keys
  for (char c : body)
    if (c >= 0x20 && c <= 0x2F) return 0;  // intermediates: not a key
  const std::vector<long> p = parameters(body);
  const long first = p.empty() ? -1 : p[0];
  const int mods = modifier_bits(p, 1);
  switch (final_byte) {
    case '~':
      if (first == 27 && p.size() >= 3) return modified_key(p[2], modifier_bits(p, 1));
      return tilde_key(first, mods);
    case '^': return tilde_key(first, mods | kModCtrl);
    case '$': return tilde_key(first, mods | kModShift);
    case 'u': return first < 0 ? 0 : modified_key(first, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      if (first > 1) return 0;
      return letter_key(final_byte, mods);
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
    case 'Z':
    case 'a':
    case 'b':
    case 'c':
    case 'd': return letter_key(final_byte, mods);
    default: return 0;
  }
}

// A complete SS3 sequence ESC O [params] final.
int ss3_key(std::string_view seq) {
  const char final_byte = seq.back();
  const std::vector<long> p = parameters(seq.substr(2, seq.size() - 3));
  // Old xterms put the modifier alone (ESC O 5 P) or after "1;".
  int mods = 0;
  if (p.size() == 1) mods = modifier_bits(p, 0);
  if (p.size() >= 2) mods = modifier_bits(p, 1);
  if (final_byte == 'M') return (mods & kModCtrl) ? kCtrlEnter : kEnter;
  if (final_byte >= 'j' && final_byte <= 'y') return kKeypad[final_byte - 'j'];
  if (final_byte == 'X') return '=';
  return letter_key(final_byte, mods);
}

}  // namespace

std::string key_name(int key) {
  switch (key) {
    case kEsc: return "Esc";
    case kEnter: return "Enter";
    case kBackspace: return "Backspace";
    case kTab: return "Tab";
    case kHome: return "Home";
    case kUp: return "Up";
    case kPgUp: return "PgUp";
    case kLeft: return "Left";
    case kRight: return "Right";
    case kEnd: return "End";
    case kDown: return "Down";
    case kPgDn: return "PgDn";
    case kIns: return "Ins";
    case kDel: return "Del";
    case kShiftTab: return "Shift-Tab";
    case kCtrlEsc: return "Ctrl-Esc";
    case kCtrlEnter: return "Ctrl-Enter";
    case kCtrlHome: return "Ctrl-Home";
    case kCtrlPgUp: return "Ctrl-PgUp";
    case kCtrlEnd: return "Ctrl-End";
    case kCtrlPgDn: return "Ctrl-PgDn";
    case kUnmappable: return "unmappable";
    default: break;
  }
  if (key >= kF1 && key <= kF10) return "F" + std::to_string(key - kF1 + 1);
  if (is_printable_key(key)) return std::string("'") + static_cast<char>(key) + "'";
  return "key " + std::to_string(key);
}

void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  process(false);
}

void KeyDecoder::timeout() { process(true); }

std::optional<int> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

std::optional<int> KeyDecoder::peek() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

bool KeyDecoder::add_sequence(std::string_view sequence, int key) {
  if (sequence.size() < 3 || sequence[0] != kEscByte) return false;
  Scan s = scan(sequence, false);
  if (s.need_more || s.length != sequence.size()) return false;
  extra_[std::string(sequence)] = key;
  return true;
}

void KeyDecoder::reset() {
  buffer_.clear();
  discarding_ = false;
  keys_.clear();
}

void KeyDecoder::process(bool flush) {
  std::size_t pos = skip_discarded(0);
  while (pos < buffer_.size()) {
    Scan s = scan(std::string_view(buffer_).substr(pos), flush);
    if (s.need_more) break;
    pos += s.length;
    if (s.key == kTooLong) {
      discarding_ = true;
      pos = skip_discarded(pos);
    } else if (s.key != 0) {
      keys_.push_back(s.key);
    }
  }
  buffer_.erase(0, pos);
  if (flush) discarding_ = false;
}

std::size_t KeyDecoder::skip_discarded(std::size_t pos) {
  while (discarding_ && pos < buffer_.size()) {
    const auto ch = static_cast<unsigned char>(buffer_[pos]);
    if (ch < 0x20 || ch > 0x7E) {
      discarding_ = false;  // not part of any sequence: decode it
      break;
    }
    ++pos;
    if (ch >= 0x40) discarding_ = false;  // the final byte
  }
  return pos;
}

std::optional<int> KeyDecoder::lookup(std::string_view sequence) const {
  auto it = extra_.find(sequence);
  if (it == extra_.end()) return std::nullopt;
  return it->second;
}

KeyDecoder::Scan KeyDecoder::scan(std::string_view b, bool flush) const {
  const auto c = static_cast<unsigned char>(b[0]);
  if (c == kEscByte) {
    if (b.size() == 1) return flush ? Scan{false, 1, kEsc} : Scan{true, 0, 0};
    if (b[1] == '[') return scan_csi(b, flush);
    if (b[1] == 'O') return scan_ss3(b, flush);
    return {false, 1, kEsc};  // the next byte stands on its own
  }
  if (c < 0x80) return {false, 1, control_or_ascii(c)};
  Utf8Step step = decode_utf8(b);
  switch (step.status) {
    case Utf8Step::Status::kOk: return {false, step.length, printable(step.ch)};
    case Utf8Step::Status::kIncomplete:
      if (!flush) return {true, 0, 0};
      return {false, b.size(), kUnmappable};
    case Utf8Step::Status::kInvalid: break;
  }
  return {false, step.length, kUnmappable};
}

KeyDecoder::Scan KeyDecoder::scan_csi(std::string_view b, bool flush) const {
  // ESC [ [ A..E: the Linux console's F1-F5.
  if (b.size() >= 3 && b[2] == '[') {
    if (b.size() < 4) return flush ? Scan{false, b.size(), 0} : Scan{true, 0, 0};
    std::string_view seq = b.substr(0, 4);
    if (auto k = lookup(seq)) return {false, 4, *k};
    const char x = b[3];
    if (x >= 'A' && x <= 'E') return {false, 4, key_f(x - 'A' + 1)};
    if (static_cast<unsigned char>(x) < 0x20) return {false, 3, 0};  // leave the control byte
    return {false, 4, 0};
  }
  for (std::size_t i = 2; i < b.size(); ++i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch >= 0x20 && ch <= 0x3F) {
      if (i + 1 >= kMaxSequence) return {false, i + 1, kTooLong};
      continue;
    }
    if (ch >= 0x40 && ch <= 0x7E) {
      std::string_view seq = b.substr(0, i + 1);
      if (auto k = lookup(seq)) return {false, i + 1, *k};
      return {false, i + 1, csi_key(seq)};
    }
    return {false, i, 0};  // broken off: drop what came so far, keep this byte
  }
  return flush ? Scan{false, b.size(), 0} : Scan{true, 0, 0};
}

KeyDecoder::Scan KeyDecoder::scan_ss3(std::string_view b, bool flush) const {
  for (std::size_t i = 2; i < b.size(); ++i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch >= 0x30 && ch <= 0x3F) {
      if (i + 1 >= kMaxSequence) return {false, i + 1, kTooLong};
      continue;
    }
    if (ch >= 0x40 && ch <= 0x7E) {
      std::string_view seq = b.substr(0, i + 1);
      if (auto k = lookup(seq)) return {false, i + 1, *k};
      return {false, i + 1, ss3_key(seq)};
    }
    return {false, i, 0};
  }
  return flush ? Scan{false, b.size(), 0} : Scan{true, 0, 0};
}

}  // namespace pay
