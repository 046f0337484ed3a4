#include "reports/legal_name.h"

#include <string>
#include <vector>

#include "data/range_cursor.h"
#include "platform/text.h"

namespace pay {

namespace {

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && s[at] == ' ') ++at;
    size_t end = at;
    while (end < s.size() && s[end] != ' ') ++end;
    if (end > at) words.emplace_back(s.substr(at, end - at));
    at = end;
  }
  return words;
}

bool is_suffix(std::string word) {
  if (!word.empty() && word.back() == '.') word.pop_back();
  word = upper(word);
  for (const char* s : {"JR", "SR", "II", "III", "IV", "V"})
    if (word == s) return true;
  return false;
}

}  // namespace

LgnRec legal_name_from_card(const MstRec& card) {
  LgnRec r{};
  r.CD = card.CD.view();
  std::vector<std::string> w = words_of(card.NM.view());
  if (w.size() >= 3 && is_suffix(w.back())) {
    std::string suffix = w.back();
    if (suffix.back() == '.') suffix.pop_back();
    r.SUFFIX = suffix;
    w.pop_back();
  }
  if (!w.empty()) {
    r.LAST = w.back();
    w.pop_back();
  }
  if (!w.empty()) {
    r.FIRST = w.front();
    std::string middle;
    for (size_t i = 1; i < w.size(); ++i) middle += (i > 1 ? " " : "") + w[i];
    r.MIDDLE = middle;
  }
  r.DELIVERY = trim_blanks(card.ADD1.view());
  r.CITY = trim_blanks(card.CITY.view());
  r.STATE = trim_blanks(card.MSTSTATE.view());
  const std::string zip(trim_blanks(card.MSTZIP.view()));
  const size_t dash = zip.find('-');
  r.ZIP = trim_blanks(zip.substr(0, dash));
  if (dash != std::string::npos) r.ZIP4 = trim_blanks(zip.substr(dash + 1));
  return r;
}

Status read_legal_name(Session& s, const MstRec& card, LgnRec* out) {
  *out = legal_name_from_card(card);
  s.LGN.clear();
  s.LGN.CD = card.CD.view();
  s.LGN.get(s.LGN.KEY);
  if (s.LGN.error() == kRecordNotFound) return Status();
  if (s.LGN.error()) return status_of(s.LGN);
  *out = s.LGN.rec();
  return Status();
}

}  // namespace pay
