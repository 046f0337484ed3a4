#include "platform/help.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/text.h"

namespace pay {
namespace {

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::string expand_tabs(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      do out.push_back(' ');
      while (out.size() % 8 != 0);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shows one topic in the help window until Esc, Ctrl-Esc or F1 (returned).
int show_topic(Console& con, Window& w, const HelpFile& help, std::string_view topic) {
  std::vector<std::string> message;
  const std::vector<std::string>* lines = help.find(topic);
  if (!help.found()) {
    message.push_back("Help file " + help.name() + " not found");
    lines = &message;
  } else if (!lines) {
    message.push_back("No help for topic " + std::string(topic));
    lines = &message;
  }

  const int count = static_cast<int>(lines->size());
  const int last_top = std::max(0, count - kHelpTextLines);
  const FrameChars fc = frame_chars(Frame::Double);
  int top = 0;
  for (;;) {
    w.fill(2, 2, kHelpTextLines, kHelpWidth - 2, ' ', kHelpAttr);
    for (int i = 0; i < kHelpTextLines && top + i < count; ++i) {
      std::string_view l = (*lines)[static_cast<std::size_t>(top + i)];
      w.put(2 + i, 3, l.substr(0, kHelpLineMax), kHelpAttr);
    }
    // Marks in the right border: more above, more below.
    w.put(2, kHelpWidth, std::string(1, static_cast<char>(top > 0 ? 0x1E : fc.vertical)));
    w.put(kHelpHeight - 1, kHelpWidth, std::string(1, static_cast<char>(top < last_top ? 0x1F : fc.vertical)));

    const int key = con.get_key();
    switch (key) {
      case kEsc:
      case kCtrlEsc:
      case kF1: return key;
      case kUp: top = std::max(0, top - 1); break;
      case kDown: top = std::min(last_top, top + 1); break;
      case kPgUp: top = std::max(0, top - kHelpTextLines); break;
      case kPgDn: top = std::min(last_top, top + kHelpTextLines); break;
      case kHome:
      case kCtrlHome:
      case kCtrlPgUp: top = 0; break;
      case kEnd:
      case kCtrlEnd:
      case kCtrlPgDn: top = last_top; break;
      default: con.beep(); break;
    }
  }
}

}  // namespace

HelpFile HelpFile::load(const std::string& path, Env& env) {
  HelpFile missing;
  missing.name_ = base_name(path);
  std::string contents;
  if (IoStatus st = read_whole_file(env, path, &contents); !st.ok()) {
    missing.error_ = std::strerror(st.err);
    return missing;
  }
  return parse(contents, missing.name_);
}

HelpFile HelpFile::parse(std::string_view text, std::string name) {
  HelpFile h;
  h.found_ = true;
  h.name_ = std::move(name);
  auto problem = [&h](std::size_t line, const std::string& what) {
    h.problems_.push_back("line " + std::to_string(line) + ": " + what);
  };

  bool in_topic = false;
  std::size_t line_no = 0;
  while (!text.empty()) {
    ++line_no;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (line.starts_with("##") || line.starts_with("@@")) {
      line.remove_prefix(1);  // an escaped first character: text
    } else if (line.starts_with("#")) {
      continue;
    } else if (line.starts_with("@")) {
      std::vector<std::string_view> w = words(line.substr(1));
      if (w.empty() || upper_ascii(w[0]) != "TOPIC") {
        problem(line_no, "unknown line \"" + std::string(line.substr(0, 20)) + "\"");
        continue;
      }
      if (w.size() < 2) problem(line_no, "@TOPIC without a name");
      h.texts_.emplace_back();
      in_topic = true;
      for (std::size_t i = 1; i < w.size(); ++i) {
        std::string key = upper_ascii(w[i]);
        if (key.size() > kHelpTopicNameMax) {
          problem(line_no, "topic name " + key + " is longer than 8 characters");
          continue;
        }
        if (!h.index_.emplace(key, h.texts_.size() - 1).second)
          problem(line_no, "topic " + key + " appears again; the first one counts");
      }
      continue;
    }

    // A text line.
    std::size_t replaced = 0;
    std::string cp = expand_tabs(utf8_to_cp437_lossy(line, '?', &replaced));
    while (!cp.empty() && cp.back() == ' ') cp.pop_back();
    if (!in_topic) {
      if (!cp.empty()) problem(line_no, "text before the first @TOPIC line");
      continue;
    }
    if (replaced) problem(line_no, "characters without a code page 437 form shown as '?'");
    if (cp.size() > kHelpLineMax) problem(line_no, "longer than 70 characters");
    h.texts_.back().push_back(std::move(cp));
  }

  for (std::vector<std::string>& t : h.texts_) {
    while (!t.empty() && blank(t.back())) t.pop_back();
    auto first = std::find_if(t.begin(), t.end(), [](const std::string& s) { return !blank(s); });
    t.erase(t.begin(), first);
  }
  return h;
}

const std::vector<std::string>* HelpFile::find(std::string_view topic) const {
  if (!found_) return nullptr;
  std::string key = upper_ascii(topic);
  while (!key.empty() && key.back() == ' ') key.pop_back();  // names from fixed-width fields
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  return &texts_[it->second];
}

std::vector<std::string> HelpFile::topics() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : index_) out.push_back(k);
  return out;
}

int show_help(Console& con, const HelpFile& help, std::string_view topic) {
  return show_help(con, help, std::vector<std::string>{std::string(topic)});
}

int show_help(Console& con, const HelpFile& help, const std::vector<std::string>& topics) {
  // The topics the file has, each once; the first asked when it has none.
  std::vector<std::string> chain;
  for (const std::string& t : topics) {
    if (t.empty() || !help.find(t)) continue;
    const std::string key = upper_ascii(t);
    if (std::find(chain.begin(), chain.end(), key) == chain.end()) chain.push_back(key);
  }
  const std::string asked = topics.empty() ? std::string() : topics.front();
  if (chain.empty()) chain.push_back(asked);

  Window w(con, kHelpRow, kHelpCol, kHelpHeight, kHelpWidth, Frame::Double, kHelpAttr, true, "[ H E L P ]");
  con.hide_cursor();
  const FrameChars fc = frame_chars(Frame::Double);
  std::size_t shown = 0;
  for (;;) {
    const bool more = shown + 1 < chain.size();
    w.fill(kHelpHeight, 2, 1, kHelpWidth - 2, static_cast<uint8_t>(fc.horizontal), kHelpAttr);
    w.put_centred(kHelpHeight,
                  more ? " Esc=Close  F1=More  \x18\x19 PgUp PgDn Home End=Scroll "
                       : " Esc=Close  \x18\x19 PgUp PgDn Home End=Scroll ",
                  kHelpAttr);
    const int key = show_topic(con, w, help, chain[shown]);
    if (key != kF1) return key;
    if (more)
      ++shown;
    else
      con.beep();
  }
}

}  // namespace pay
