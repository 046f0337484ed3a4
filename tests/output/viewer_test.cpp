// The text view of a report: lines and pages, the page mark, CR LF, wide
// lines, the wait box, the error window.
#include "output/text_view.h"

#include "output_fixture.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::at;
using test::write_file;

class ViewerTest : public test::OutputTest {
 protected:
  void show() { SHOW_FILE(s, s.MEM.DEVICE.trimmed()); }
};

std::string numbered(int from, int to) {
  std::string t;
  for (int i = from; i <= to; ++i) t += "line " + std::to_string(i) + "\r\n";
  return t;
}

TEST_F(ViewerTest, ScrollsByLineAndPageAndJumpsToTheEnds) {
  write_file(report, numbered(1, 60));
  con.then([&] {
    EXPECT_EQ(at(con, 1, 1, 7), "line 1 ");
    EXPECT_EQ(at(con, 24, 1, 7), "line 24");
    EXPECT_NE(con.row_text(25).find("PGUP Page up"), std::string::npos);
    EXPECT_EQ(con.text().find("Please Wait"), std::string::npos);
  });
  con.push(kDown).then([&] { EXPECT_EQ(at(con, 1, 1, 7), "line 2 "); });
  con.push(kPgDn).then([&] { EXPECT_EQ(at(con, 1, 1, 7), "line 26"); });
  con.push(kEnd).then([&] {
    EXPECT_EQ(at(con, 1, 1, 7), "line 37");
    EXPECT_EQ(at(con, 24, 1, 7), "line 60");
  });
  con.push(kDown).then([&] { EXPECT_EQ(at(con, 24, 1, 7), "line 60"); });  // no further
  con.push(kPgUp).then([&] { EXPECT_EQ(at(con, 1, 1, 7), "line 13"); });
  con.push(kHome).then([&] { EXPECT_EQ(at(con, 1, 1, 7), "line 1 "); });
  con.push(kUp).then([&] { EXPECT_EQ(at(con, 1, 1, 7), "line 1 "); });
  con.push(kEsc);
  show();
  EXPECT_EQ(con.saved_count(), 0u);  // every window closed
}

TEST_F(ViewerTest, FormFeedsShowAsPageMarksAndWideLinesScrollSideways) {
  std::string wide = "W" + std::string(98, '-') + "E";
  write_file(report, "head\r\n\x0cpage two\r\n" + wide +
                         "\r\nlone lf\ntab\there\r\nmark\x07\x05"
                         "ed\r\n"
                         "\rback to\rover\r\n");
  con.then([&] {
    EXPECT_EQ(at(con, 1, 1, 5), "head ");
    EXPECT_NE(con.row_text(2).find("page"), std::string::npos);
    EXPECT_EQ(con.cell(2, 1).ch, 0xC4);  // a line across
    EXPECT_EQ(at(con, 3, 1, 9), "page two ");
    EXPECT_EQ(at(con, 4, 79, 2), "-\xAF");  // the line goes on past the edge
    EXPECT_EQ(at(con, 5, 1, 8), "lone lf ");
    EXPECT_EQ(at(con, 6, 1, 12), "tab     here");
    EXPECT_EQ(at(con, 7, 1, 7), "marked ");
    // A carriage return inside a line prints over the line's start, as the
    // printer does; it never shows as a character of its own.
    EXPECT_EQ(at(con, 8, 1, 8), "over to ");
  });
  con.push(kRight).push(kRight).push(kRight).then([&] { EXPECT_EQ(at(con, 4, 100 - 24, 5), "E    "); });
  con.push(kLeft).push(kLeft).push(kLeft).then([&] { EXPECT_EQ(at(con, 4, 1, 1), "W"); });
  con.push(kEsc);
  show();
}

TEST_F(ViewerTest, ALineThatGoesOnPastTheRightEdgeIsMarkedThere) {
  struct Case {
    std::string line;
    bool marked;
  };
  const Case cases[] = {
      {std::string(80, 'x'), false},  // fills the width, no more
      {std::string(81, 'x'), true},
      {std::string(80, 'x') + "     ", false},       // only blanks beyond
      {std::string(78, 'x') + "\t" + "y", true},     // a tab takes it past
      {std::string(90, 'x') + "\r" + "over", true},  // printed over, still wide
      {"short", false},
  };
  std::string text;
  for (const Case& c : cases) text += c.line + "\r\n";
  write_file(report, text);
  con.then([&] {
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(con.cell(int(i) + 1, 80).ch == 0xAF, cases[i].marked) << i;
  });
  con.push(kRight).then([&] {  // 8 columns on: the widest line (90) still goes on
    EXPECT_EQ(con.cell(5, 80).ch, 0xAF);
    EXPECT_NE(con.cell(2, 80).ch, 0xAF);
  });
  con.push(kEsc);
  show();
}

TEST_F(ViewerTest, AnEmptyReportShowsNothingAndAMissingOneTheErrorWindow) {
  write_file(report, "");
  con.then([&] { EXPECT_EQ(con.row_text(1), std::string(80, ' ')); }).push(kEsc);
  show();
  std::filesystem::remove(report);
  con.then([&] {
    EXPECT_NE(con.text().find("** Error **"), std::string::npos);
    EXPECT_NE(con.text().find("File not found"), std::string::npos);
    EXPECT_NE(con.text().find("Press any key to continue..."), std::string::npos);
  });
  con.push('x');
  show();
  EXPECT_EQ(con.saved_count(), 0u);
}

TEST_F(ViewerTest, ALineThatCannotBeReadEndsTheViewWithTheErrorWindow) {
  write_file(report, numbered(1, 30));
  // The pass that indexes the file reads twice (the text, then its end);
  // the first line shown fails.
  disk.fail_reads_after(2);
  con.then([&] {
    EXPECT_NE(con.text().find("** Error **"), std::string::npos);
    EXPECT_NE(con.text().find("Input/output error"), std::string::npos);
    EXPECT_EQ(con.text().find("line 1"), std::string::npos);
  });
  con.push('x');
  show();
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(con.saved_count(), 0u);
}

TEST(TextLines, IndexesALargeFileWithoutReadingItAgainPerLine) {
  test::TempDir d;
  std::string big;
  for (int i = 0; i < 100000; ++i) big += "row " + std::to_string(i) + "\r\n";
  test::write_file(d.file("big.prn"), big);
  TextLines t;
  const Status opened = t.open(*posix_env(), d.file("big.prn"));
  ASSERT_TRUE(opened.ok()) << opened.text();
  EXPECT_EQ(t.size(), 100000u);
  EXPECT_EQ(t.shown(99999, 0, 10), "row 99999 ");
  EXPECT_EQ(t.shown(5, 2, 4), "w 5 ");
}

}  // namespace
}  // namespace pay
