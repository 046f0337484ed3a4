// Every message the program can put on a form's message field fits that
// field whole. The texts are read from the sources, so a text added later is
// checked too: what is assigned to MESSAGE, the reasons checks refuse with,
// the message constants, the pictures' refusals, the letters one-letter
// fields take, and each form's "... will be Added/Changed/Deleted" texts,
// which must fit the form's own field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "frame/shapes/entry.h"
#include "frame/shapes/form.h"
#include "pay/check_form.h"

namespace pay {
namespace {

namespace fs = std::filesystem;

struct Source {
  std::string path, text;
};

std::vector<Source> sources() {
  const char* root = std::getenv("PAY_SOURCE_DIR");
  std::vector<Source> out;
  if (!root) return out;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(root) / "src")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream f(e.path());
    std::stringstream ss;
    ss << f.rdbuf();
    out.push_back({fs::relative(e.path(), root).string(), ss.str()});
  }
  return out;
}

std::vector<std::string> all(const std::string& text, const std::regex& re) {
  std::vector<std::string> out;
  for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) out.push_back((*i)[1].str());
  return out;
}

// The narrowest message field of the program: the forms' fields and the pay
// check forms' one.
size_t narrowest(const std::vector<Source>& src) {
  size_t w = kCheckMessageWidth;
  const std::regex width(R"(msg_width = (\d+))");
  for (const Source& s : src)
    for (const std::string& n : all(s.text, width)) w = std::min(w, size_t(std::stoi(n)));
  return w;
}

TEST(Messages, EveryMessageFitsTheNarrowestField) {
  const std::vector<Source> src = sources();
  ASSERT_FALSE(src.empty()) << "PAY_SOURCE_DIR is not set";
  const size_t width = narrowest(src);
  EXPECT_EQ(width, 30u);
  const std::regex texts[] = {
      std::regex(R"(MESSAGE = \"([^\"]+)\")"),                      // MESSAGE = "..."
      std::regex(R"(Verdict::refuse\(\"([^\"]+)\"\))"),             // a check's reason
      std::regex(R"(refuse\(l, \"([^\"]+)\"\))"),                   // the pay check forms' refusals
      std::regex(R"(constexpr const char\* k\w+ = \"([^\"]+)\")"),  // message constants
  };
  int found = 0;
  for (const Source& s : src) {
    for (const std::regex& re : texts) {
      for (const std::string& t : all(s.text, re)) {
        ++found;
        EXPECT_TRUE(message_fits(t, width)) << s.path << ": \"" << t << "\" (" << t.size() << ")";
        EXPECT_EQ(message_field(t, width).find(t), message_field(t, width).find_first_not_of(' ')) << t;
      }
    }
    // One-letter fields: "Enter W, B, S or M".
    for (const std::string& letters : all(s.text, std::regex(R"(one_of(?:_text)?\([^\"]*\"([A-Z]+)\"\))"))) {
      ++found;
      EXPECT_TRUE(message_fits(one_of_text(letters), width)) << s.path << ": " << one_of_text(letters);
    }
  }
  EXPECT_GT(found, 30);  // the scan reads what it should
  for (int r = int(Refusal::NotANumber); r <= int(Refusal::NotText); ++r) {
    const std::string_view t = refusal_text(Refusal(r));
    EXPECT_FALSE(t.empty());
    EXPECT_TRUE(message_fits(t, width)) << t;
  }
  EXPECT_TRUE(message_fits(kNotTyped, width));
}

// Each form's three request texts fit its own message field; where the
// Part's wording is longer than the field, the shorter one is taken.
TEST(Messages, EveryFormsRequestTextsFitItsField) {
  const std::vector<Source> src = sources();
  ASSERT_FALSE(src.empty()) << "PAY_SOURCE_DIR is not set";
  // A FormLayout with its msg_width, then will_be("...") and any text set
  // in its place (".changed = "...").
  const std::regex layout(R"re(msg_width = (\d+)\}(?:;\s*lay)?\.will_be\("([^"]+)"\)((?:\.\w+ = "[^"]*")*))re");
  const std::regex override_text(R"re(\.(\w+) = "([^"]*)")re");
  int forms = 0;
  for (const Source& s : src) {
    for (std::sregex_iterator i(s.text.begin(), s.text.end(), layout), end; i != end; ++i) {
      ++forms;
      FormLayout lay{.row = 1, .col = 1, .height = 3, .width = 40, .msg_width = std::stoi((*i)[1].str())};
      lay.will_be((*i)[2].str());
      const std::string tail = (*i)[3].str();
      for (std::sregex_iterator o(tail.begin(), tail.end(), override_text); o != end; ++o) {
        if ((*o)[1] == "added") lay.added = (*o)[2];
        if ((*o)[1] == "changed") lay.changed = (*o)[2];
        if ((*o)[1] == "deleted") lay.deleted = (*o)[2];
      }
      for (const std::string& t : {lay.added, lay.changed, lay.deleted}) {
        const std::string shown = message_field(t, size_t(lay.msg_width));
        EXPECT_NE(shown.find(t), std::string::npos)
            << s.path << ": \"" << t << "\" in " << lay.msg_width << " columns shows [" << shown << "]";
      }
    }
  }
  // Employee cards, tax brackets and names, categories, rates, the company,
  // passwords, employee taxes and adjustments, the pay line forms, the
  // printer setup.
  EXPECT_GE(forms, 11);
}

}  // namespace
}  // namespace pay
