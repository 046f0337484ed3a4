/*
 * Tests the help file parser and the window that shows its topics. Parser tests feed text to
 * HelpFile and look at the topics, their lines and the reported problems. Window tests first queue
 * keys and checks on a MemoryConsole, then call show_help, which works through that script until a
 * closing key. Checks queued with then() therefore run while the window is open, and those after
 * the call see the restored screen.
 */
#include "platform/help.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/memory_console.h"

namespace pay {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

TEST(HelpFile, TopicsCommentsAndEscapes) {
  const HelpFile h = HelpFile::parse(
      "# PAY.HLP\r\n"
      "# comments anywhere\r\n"
      "@TOPIC MainM\r\n"
      "\r\n"
      "The main menu.\r\n"
      "# not part of the text\r\n"
      "##1 starts with a hash\r\n"
      "@@home starts with an at\r\n"
      "\tindented\r\n"
      "\r\n"
      "@topic MEMPSWRD memdt\n"
      "Caf\xc3\xa9 \xe2\x82\xac\n");
  EXPECT_TRUE(h.found());
  EXPECT_THAT(h.topics(), ElementsAre("MAINM", "MEMDT", "MEMPSWRD"));
  const std::vector<std::string>* m = h.find("mainm");
  ASSERT_NE(m, nullptr);
  EXPECT_THAT(*m,
              ElementsAre("The main menu.", "#1 starts with a hash", "@home starts with an at", "        indented"));
  ASSERT_NE(h.find("MEMDT"), nullptr);
  // Compares pointers, not contents: both names must lead to the same stored text.
  EXPECT_EQ(h.find("MEMDT"), h.find("MemPswrd")) << "two names, one text";
  EXPECT_THAT(*h.find("MEMDT"), ElementsAre("Caf\x82 ?"));
  EXPECT_EQ(h.find("MAINM   "), m) << "a name from a blank-padded field";
  EXPECT_EQ(h.find("NOSUCH"), nullptr);
  EXPECT_EQ(h.find(""), nullptr);
  EXPECT_THAT(h.problems(), ElementsAre(HasSubstr("line 12: characters without")));
}

TEST(HelpFile, RuleBreakersAreReportedAndTheRestIsUsed) {
  const HelpFile h = HelpFile::parse(
      "stray text\n"            // 1
      "@TOPIC A\n"              // 2
      "first A\n"               // 3
      "@INCLUDE other\n"        // 4
      "@TOPIC a\n"              // 5: again
      "second A\n"              // 6
      "@TOPIC TOOLONGNAME B\n"  // 7
      + std::string(75, 'x') +
      "\n"          // 8
      "@TOPIC\n");  // 9
  EXPECT_THAT(h.problems(), ElementsAre(HasSubstr("line 1:"), HasSubstr("line 4:"), HasSubstr("line 5:"),
                                        HasSubstr("line 7:"), HasSubstr("line 8:"), HasSubstr("line 9:")));
  EXPECT_THAT(*h.find("A"), ElementsAre("first A"));
  EXPECT_THAT(*h.find("B"), ElementsAre(std::string(75, 'x')));
  EXPECT_EQ(h.find("TOOLONGNAME"), nullptr);
}

// The help file the program ships: every line within the window's 70
// columns, no topic twice, nothing the reader has to skip.
TEST(HelpFile, TheDeliveredFileBreaksNoRule) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  // Must stop the test here, since building a std::string from a null pointer is undefined.
  ASSERT_NE(src, nullptr);
  const HelpFile h = HelpFile::load(std::string(src) + "/data/PAY.HLP");
  ASSERT_TRUE(h.found()) << h.error();
  EXPECT_THAT(h.problems(), ElementsAre());
}

TEST(HelpFile, LoadFromDiskAndMissingFile) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("help_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "PAY.HLP").string();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("@TOPIC QUITYN\nAnswer Y to leave.\n", f);
    // Closing flushes the buffered text, which load() could otherwise miss.
    std::fclose(f);
  }
  const HelpFile h = HelpFile::load(path);
  EXPECT_TRUE(h.found());
  EXPECT_EQ(h.name(), "PAY.HLP");
  EXPECT_THAT(*h.find("quityn"), ElementsAre("Answer Y to leave."));

  const HelpFile missing = HelpFile::load((dir / "NONE.HLP").string());
  EXPECT_FALSE(missing.found());
  // The name is kept even when loading fails; the window needs it for its message.
  EXPECT_EQ(missing.name(), "NONE.HLP");
  EXPECT_FALSE(missing.error().empty());
  EXPECT_EQ(missing.find("QUITYN"), nullptr);

  EXPECT_FALSE(HelpFile::load(dir.string()).found()) << "a directory is no help file";
  EXPECT_FALSE(HelpFile().found());
  std::filesystem::remove_all(dir);
}

// A help window over a patterned screen, with a topic longer than the window.
class HelpWindowTest : public ::testing::Test {
 protected:
  // The patterned screen makes a faulty restore visible: neighbouring rows differ in letter and
  // colour, for example row 1 is filled with 'b' and row 2 with 'c'. Forty lines are more than the
  // window's 18 text rows, so the LONG topic has to scroll.
  HelpWindowTest() {
    std::string text = "@TOPIC LONG\n";
    for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + "\n";
    text += "@TOPIC SHORT\nOnly one line.\n";
    help_ = HelpFile::parse(text);
    for (int r = 1; r <= kScreenRows; ++r)
      con_.put(r, 1, std::string(kScreenCols, static_cast<char>('a' + r % 26)), attr(r % 16, 1));
    con_.set_cursor(24, 10);
    con_.show_cursor();
    before_ = con_.text();
  }

  // The first text line the window shows, without its padding.
  std::string first_line() const {
    std::string s = con_.row_text(kHelpRow + 1, kHelpCol + 2, 70);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // Records the first line shown at this point of the script.
  void record() {
    con_.then([this] { shown_.push_back(first_line()); });
  }

  MemoryConsole con_;
  HelpFile help_;
  std::string before_;
  std::vector<std::string> shown_;
};

TEST_F(HelpWindowTest, ShowsTheTopicInAFramedWindowAndRestoresTheScreen) {
  con_.then([this] {
    // row_text returns UTF-8, where the corner character takes three bytes, so substr(0, 3) is one
    // screen cell.
    EXPECT_EQ(con_.row_text(3, 4, 74).substr(0, 3), "\u2554");
    EXPECT_THAT(con_.row_text(3), HasSubstr("[ H E L P ]"));
    EXPECT_EQ(con_.row_text(4, 6, 14), "Only one line.");
    EXPECT_EQ(con_.attr_at(4, 6), kHelpAttr);
    EXPECT_EQ(con_.cell(22, 77).ch, 0xBC) << "bottom right corner at row 22, column 77";
    EXPECT_EQ(con_.attr_at(23, 8), kShadow);
    EXPECT_FALSE(con_.cursor().visible);
  });
  con_.push(kEsc);
  EXPECT_EQ(show_help(con_, help_, "short"), kEsc);
  EXPECT_EQ(con_.text(), before_);
  // The text comparison above says nothing about colours, so a cell the shadow had covered is
  // checked for its old attribute.
  EXPECT_EQ(con_.attr_at(23, 8), attr(23 % 16, 1));
  EXPECT_TRUE(con_.cursor().visible);
  EXPECT_EQ(con_.cursor().row, 24);
  EXPECT_EQ(con_.script_left(), 0u);
}

// Text rows 4 to 21 give a page of 18 lines, and the last possible top line is 40 - 18 + 1 = 23.
// PgDn goes from 2 to 20, then would reach 38 and stops at 23; PgUp goes from 22 to 4, then stops
// at 1.
TEST_F(HelpWindowTest, ScrollsWithTheMovementKeys) {
  record();  // Line 1
  con_.push(kDown);
  record();  // 2
  con_.push(kPgDn);
  record();  // 20
  con_.push(kPgDn);
  record();  // 23: the last page
  con_.push(kDown);
  record();  // still 23
  con_.push(kUp);
  record();  // 22
  con_.push(kPgUp);
  record();  // 4
  con_.push(kPgUp);
  record();  // 1
  con_.push(kEnd);
  record();  // 23
  con_.push(kHome);
  record();  // 1
  con_.push(kUp);
  record();  // 1
  con_.push(kCtrlEsc);
  EXPECT_EQ(show_help(con_, help_, "LONG"), kCtrlEsc);
  EXPECT_THAT(shown_, ElementsAre("Line 1", "Line 2", "Line 20", "Line 23", "Line 23", "Line 22", "Line 4", "Line 1",
                                  "Line 23", "Line 1", "Line 1"));
  EXPECT_EQ(con_.text(), before_);
  // Moving past either end is silent, unlike a key without meaning.
  EXPECT_EQ(con_.beeps(), 0);
}

TEST_F(HelpWindowTest, MarksTellThereIsMoreAboveOrBelow) {
  const int right = kHelpCol + kHelpWidth - 1;
  con_.then([&] {
    EXPECT_EQ(con_.cell(4, right).ch, 0xBA);
    EXPECT_EQ(con_.cell(21, right).ch, 0x1F);
    EXPECT_EQ(con_.row_text(21, 6, 7), "Line 18");
  });
  con_.push(kEnd).then([&] {
    EXPECT_EQ(con_.cell(4, right).ch, 0x1E);
    EXPECT_EQ(con_.cell(21, right).ch, 0xBA);
    EXPECT_EQ(con_.row_text(21, 6, 7), "Line 40");
  });
  con_.push(kEsc);
  show_help(con_, help_, "LONG");
}

TEST_F(HelpWindowTest, MissingTopicOrFileIsSaidInTheWindow) {
  con_.then([this] { shown_.push_back(first_line()); }).push('x').push(kEsc);
  show_help(con_, help_, "NOSUCH");
  EXPECT_EQ(con_.beeps(), 1) << "a key without meaning beeps";

  con_.then([this] { shown_.push_back(first_line()); }).push(kEsc);
  // The message names the file without its directory.
  show_help(con_, HelpFile::load("/nonexistent/PAY.HLP"), "MAINM");
  EXPECT_THAT(shown_, ElementsAre("No help for topic NOSUCH", "Help file PAY.HLP not found"));
  EXPECT_EQ(con_.text(), before_);
}

TEST_F(HelpWindowTest, LongLinesAreCutAtTheTextWidth) {
  // The line has 69 + 3 = 72 characters, so the 70 text columns end with X while Y and Z are cut.
  // The 72 columns read back also take in the blank and the frame.
  help_ = HelpFile::parse("@TOPIC WIDE\n" + std::string(69, '-') + "XYZ\n");
  con_.then([this] { EXPECT_EQ(con_.row_text(4, 6, 72), std::string(69, '-') + "X \u2551"); });
  con_.push(kEsc);
  show_help(con_, help_, "WIDE");
  EXPECT_THAT(help_.problems(), SizeIs(1));
}

}  // namespace
}  // namespace pay

namespace pay {
namespace {

// F1 in the help window goes on through the topics asked for (the field's,
// the window's, the keys), passing over those the file lacks and repeats;
// F1 on the last one beeps. The bottom border says while there is more.
TEST(HelpChain, F1GoesOnToTheWindowsTopicAndThenTheKeys) {
  MemoryConsole con;
  const HelpFile help = HelpFile::parse("@TOPIC FIELD\nThe field.\n@TOPIC FORM\nThe form.\n@TOPIC KEYS\nThe keys.\n");
  auto first = [&] { return con.row_text(kHelpRow + 1, kHelpCol + 2, 9); };
  auto more = [&] { return con.row_text(kHelpRow + kHelpHeight - 1).find("F1=More") != std::string::npos; };
  con.then([&] {
    EXPECT_EQ(first(), "The field");
    EXPECT_TRUE(more());
  });
  con.push(kF1).then([&] { EXPECT_EQ(first(), "The form."); });
  con.push(kF1).then([&] {
    EXPECT_EQ(first(), "The keys.");
    EXPECT_FALSE(more());
  });
  // Read while the script is still being built, so it is the count before show_help runs.
  const int beeps = con.beeps();
  con.push(kF1).then([&] {
    EXPECT_EQ(first(), "The keys.");
    EXPECT_EQ(con.beeps(), beeps + 1);
  });
  con.push(kEsc);
  // Five names give three texts: NOSUCH is not in the file, and "field" repeats FIELD in another
  // case. The third F1 therefore finds nothing further and beeps.
  EXPECT_EQ(show_help(con, help, {"FIELD", "NOSUCH", "FORM", "field", std::string(kKeysTopic)}), kEsc);

  // A topic the file lacks: the next one opens; asked alone, it says so.
  con.then([&] { EXPECT_EQ(con.row_text(kHelpRow + 1, kHelpCol + 2, 9), "The keys."); });
  con.push(kCtrlEsc);
  EXPECT_EQ(show_help(con, help, {"NOSUCH", std::string(kKeysTopic)}), kCtrlEsc);
  con.then([&] { EXPECT_EQ(con.row_text(kHelpRow + 1, kHelpCol + 2, 24), "No help for topic NOSUCH"); });
  con.push(kEsc);
  // The vector is spelled out because a lone name in braces could also initialise a string, the
  // form the single-topic calls use.
  EXPECT_EQ(show_help(con, help, std::vector<std::string>{"NOSUCH"}), kEsc);
}

TEST(HelpChain, TheDeliveredFileHasTheKeysTopic) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const HelpFile h = HelpFile::load(std::string(src) + "/data/PAY.HLP");
  // Must hold before the loop below dereferences the result.
  ASSERT_NE(h.find(kKeysTopic), nullptr);
  bool saving = false;
  // One line naming Ctrl-J anywhere in the topic is enough.
  for (const std::string& l : *h.find(kKeysTopic)) saving = saving || l.find("Ctrl-J") != std::string::npos;
  EXPECT_TRUE(saving);
}

}  // namespace
}  // namespace pay
