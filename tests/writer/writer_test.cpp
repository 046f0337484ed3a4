// The report writer against checked-in report files. PAY_REGOLD=1 rewrites
// the expected files (read each one against the layouts before committing).
#include "writer/report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/fault_env.h"
#include "data/test_util.h"
#include "golden.h"

namespace pay::writer {
namespace {

using test::TempDir;

using test::read_file;

void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Compares with tests/writer/golden/<name>, or rewrites it under PAY_REGOLD.
void expect_golden(const std::string& name, const std::string& got) {
  test::expect_golden("tests/writer/golden", name, got, 60);
}

// A salary summary shaped like the real one: a 5-line header, 4-line
// entries, a 2-line footer with the page number and a form feed.
const LineDef kHead{.rows = 5,
                    .items = {{.row = 1, .col = 1, .name = "CONM", .width = 25},
                              {.row = 2, .col = 1, .name = "ADD1", .width = 30},
                              {.row = 3, .col = 1, .name = "CITY", .width = 15},
                              {.row = 3, .col = 17, .name = "STATE", .width = 2},
                              {.row = 3, .col = 20, .name = "ZIP", .width = 10, .fmt = kZip},
                              {.row = 5, .col = 18, .text = "Salary Summary for the period"},
                              {.row = 5, .col = 48, .name = "STDT", .width = 8, .fmt = kDate},
                              {.row = 5, .col = 57, .text = "to"},
                              {.row = 5, .col = 61, .name = "ENDDT", .width = 8, .fmt = kDate}}};

const LineDef kEntry{.rows = 4,
                     .items = {{.row = 2, .col = 1, .name = "NM", .width = 30},
                               {.row = 2, .col = 33, .name = "REG", .width = 10, .fmt = kMoney},
                               {.row = 2, .col = 45, .name = "OTHER", .width = 10, .fmt = kMoney.blank_if_zero()},
                               {.row = 2, .col = 58, .name = "DED", .width = 9, .fmt = kMoney},
                               {.row = 2, .col = 70, .name = "NET", .width = 10, .fmt = kMoney},
                               {.row = 3, .col = 6, .name = "SSNO", .width = 11, .fmt = kSsn},
                               {.row = 3, .col = 22, .name = "SOSEC", .width = 10, .fmt = kMoney},
                               {.row = 3, .col = 33, .name = "RATE", .width = 5, .fmt = kRate},
                               {.row = 3, .col = 45, .name = "HOURS", .width = 3, .fmt = kCount}}};

const LineDef kRule{
    .rows = 1,
    .items = {{.row = 1,
               .col = 1,
               .text = std::string_view(
                   "--------------------------------------------------------------------------------")}}};

const LineDef kFoot{.rows = 2,
                    .end = "\f",
                    .items = {{.row = 2, .col = 35, .text = "Page #:"},
                              {.row = 2, .col = 43, .width = 3, .fmt = kCount, .shows = Shows::Pages}}};

class Writer : public ::testing::Test {
 protected:
  Place place(std::string device, Env* env = nullptr) {
    return Place{
        .env = env, .dir = dir.path(), .device = [device] { return device; }, .lines = &RPTLINES, .pages = &RPTPAGES};
  }
  void fill_header(Report& r) {
    r.header()
        .set("CONM", "ACME TOOL AND DIE")
        .set("ADD1", "12 RIVER ROAD")
        .set("CITY", "ALBANY")
        .set("STATE", "NY")
        .set("ZIP", "122071234")
        .set("STDT", "01/01/93")
        .set("ENDDT", " 1/31/93");
  }
  // Entry i: amounts that walk through the formats' cases.
  static void fill_entry(Line& e, int i) {
    static const double regular[] = {1234.5, 0.5, 550.00 * 1.45 / 100, -1234.5, 123456789.0, 0.0, 2.674999999};
    e.set("NM", "EMPLOYEE NUMBER " + std::to_string(i + 1));
    e.set("REG", regular[i % 7]);
    e.set("OTHER", i % 3 == 0 ? 0.0 : 100.0 * i);
    e.set("DED", -0.001 * i);
    e.set("NET", regular[i % 7] + 100.0 * i);
    e.set("SSNO", std::to_string(100000000 + i * 1111111));
    e.set("SOSEC", regular[i % 7] * 0.062);
    e.set("RATE", 0.124);
    e.set("HOURS", 40 + i);
  }
  TempDir dir;
  Short RPTLINES;
  Short RPTPAGES;
};

// The lines of the file, each without its CR LF.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  size_t b = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') {
      out.push_back(s.substr(b, i - b));
      b = i + 1;
    }
  }
  out.push_back(s.substr(b));
  return out;
}

TEST_F(Writer, PagesOfFiftyThreeLinesEachEndWithTheFooterOnLineFiftyThree) {
  Report r({.page_length = 53, .header = &kHead, .footer = &kFoot}, place("device.prn"));
  fill_header(r);
  Line entry(kEntry);
  Line rule(kRule);
  ASSERT_TRUE(r.open().ok());
  EXPECT_EQ(RPTPAGES.value(), 1);
  EXPECT_EQ(RPTLINES.value(), 6);  // the header's 5 lines + 1
  for (int i = 0; i < 30; ++i) {
    entry.clear();
    fill_entry(entry, i);
    ASSERT_TRUE(r.print(entry).ok());
    if (i % 10 == 9) r.print(rule);
  }
  ASSERT_TRUE(r.close().ok());
  // 123 counted lines: 13 entries (52) + a rule on page 1 (53), 13 (52) on
  // page 2 with a rule (53), the rest on page 3.
  EXPECT_EQ(RPTPAGES.value(), 3);
  const std::string got = read_file(dir.file("device.prn"));
  expect_golden("paged.prn", got);

  // Read the pages as a printer would: every page is the header, 53 counted
  // lines, the footer.
  std::vector<std::string> pages;
  size_t b = 0;
  for (size_t f = got.find('\f'); f != std::string::npos; f = got.find('\f', b)) {
    pages.push_back(got.substr(b, f - b));
    b = f + 1;
  }
  EXPECT_EQ(got.substr(b), "");
  ASSERT_EQ(pages.size(), 3u);
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::string> ls = lines_of(pages[p]);
    ASSERT_EQ(ls.size(), 5u + 53u + 2u + 1u) << "page " << p + 1;
    EXPECT_EQ(ls[0], "ACME TOOL AND DIE        \r");
    EXPECT_EQ(ls[2], "ALBANY          NY 12207-1234\r");
    EXPECT_EQ(ls[59], "                                  Page #:   " + std::to_string(p + 1) + "\r");
    EXPECT_EQ(ls[60], "");
  }
}

TEST_F(Writer, WithoutAPageLengthTheFooterPrintsOnceAtTheEnd) {
  Report r({.page_length = 0, .header = &kHead, .footer = &kFoot}, place("device.prn"));
  fill_header(r);
  Line entry(kEntry);
  for (int i = 0; i < 20; ++i) {  // 80 lines, well past one page of 53
    fill_entry(entry, i);
    r.print(entry);  // opens the report on the first line
  }
  ASSERT_TRUE(r.close().ok());
  EXPECT_EQ(RPTPAGES.value(), 1);
  EXPECT_EQ(RPTLINES.value(), 6 + 80 + 2);
  const std::string got = read_file(dir.file("device.prn"));
  expect_golden("unpaged.prn", got);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\f'), 1);
  EXPECT_EQ(got.find("Salary Summary"), got.rfind("Salary Summary"));
  EXPECT_EQ(got.substr(got.size() - 6), "  1\r\n\f");
}

TEST_F(Writer, ASecondReportIsAppendedWithPlusAndAFreshOneReplacesTheFile) {
  write_file(dir.file("device.prn"), "what an earlier report left behind\r\n");
  const LineDef note{.rows = 1, .items = {{.row = 1, .col = 3, .name = "T", .width = 20}}};
  const LineDef head{.rows = 1, .items = {{.row = 1, .col = 1, .name = "T", .width = 12}}};
  const LineDef lone_cr{.rows = 0, .end = "\r"};
  Line n(note);
  {
    Report first({.page_length = 3, .header = &head}, place("device.prn"));
    first.header().set("T", "FIRST REPORT");
    for (const char* t : {"one", "two", "three", "four"}) first.print(n.set("T", t));
    ASSERT_TRUE(first.close().ok());
  }
  {
    Report second({.page_length = 0, .header = &head, .footer = &lone_cr}, place("+  device.prn"));
    second.header().set("T", "SECOND");
    for (const char* t : {"five", "six"}) second.print(n.set("T", t));
    ASSERT_TRUE(second.close().ok());
  }
  {
    Report empty({.page_length = 0, .header = &head, .footer = &kFoot}, place("+device.prn"));
    empty.header().set("T", "EMPTY");
    ASSERT_TRUE(empty.close().ok());  // never printed into: header and footer
  }
  const std::string got = read_file(dir.file("device.prn"));
  expect_golden("appended.prn", got);
  EXPECT_EQ(got.find("earlier"), std::string::npos);
  EXPECT_LT(got.find("FIRST"), got.find("SECOND"));
  EXPECT_LT(got.find("SECOND"), got.find("EMPTY"));
}

TEST_F(Writer, LinesLongerThanAPageStartOnAFreshPageWithoutAnEmptyOneBefore) {
  const LineDef tall{.rows = 5, .items = {{.row = 1, .col = 1, .name = "T", .width = 4}}};
  const LineDef head{.rows = 1, .items = {{.row = 1, .col = 1, .text = "HEAD"}}};
  const LineDef foot{.rows = 1, .items = {{.row = 1, .col = 1, .text = "FOOT"}}};
  Report r({.page_length = 3, .header = &head, .footer = &foot}, place("device.prn"));
  Line t(tall);
  r.print(t.set("T", "A"));
  r.print(t.set("T", "B"));
  ASSERT_TRUE(r.close().ok());
  // A page past its length gets no footer at the break; the last one ends
  // with the footer without filling.
  EXPECT_EQ(read_file(dir.file("device.prn")),
            "HEAD\r\nA   \r\n\r\n\r\n\r\n\r\n"
            "HEAD\r\nB   \r\n\r\n\r\n\r\n\r\n\rFOOT\r\n");
  EXPECT_EQ(RPTPAGES.value(), 2);
}

TEST_F(Writer, AFormFeedEndsItsSheetAndTheNextLineStartsAPageOnTheNext) {
  // Statements of 3 lines, each ending its sheet, on pages of 10 lines: each
  // starts a page of its own with the header, whatever room the page had.
  const LineDef statement{.rows = 3, .end = "\f", .items = {{.row = 1, .col = 1, .name = "T", .width = 2}}};
  const LineDef last{.rows = 1, .items = {{.row = 1, .col = 1, .text = "SUM"}}};
  const LineDef head{.rows = 1, .items = {{.row = 1, .col = 1, .text = "HEAD"}}};
  const LineDef foot{.rows = 1, .items = {{.row = 1, .col = 1, .text = "FOOT"}}};
  const LineDef lone_cr{.rows = 0, .end = "\r"};
  Report r({.page_length = 10, .header = &head, .footer = &foot}, place("device.prn"));
  Line st(statement);
  r.print(st.set("T", "A"));
  r.print(st.set("T", "B"));
  r.print(Line(last));
  ASSERT_TRUE(r.close().ok());
  // No footer on the sheets the form feeds ended; the last page has its own.
  EXPECT_EQ(read_file(dir.file("device.prn")),
            "HEAD\r\nA \r\n\r\n\r\n\f"
            "HEAD\r\nB \r\n\r\n\r\n\f"
            "HEAD\r\nSUM\r\n\r" +
                std::string(9, '\n') + "FOOT\r\n");
  EXPECT_EQ(RPTPAGES.value(), 3);

  // A line that feeds no line (the closing carriage return) stays behind
  // the form feed, and a sheet a form feed ended gets no footer at the close.
  Report r2({.page_length = 10, .header = &head, .footer = &foot}, place("other.prn"));
  r2.print(st.set("T", "C"));
  r2.print(Line(lone_cr));
  ASSERT_TRUE(r2.close().ok());
  EXPECT_EQ(read_file(dir.file("other.prn")), "HEAD\r\nC \r\n\r\n\r\n\f\r");
  EXPECT_EQ(RPTPAGES.value(), 1);
}

TEST_F(Writer, NeedBreaksThePageWhenTheLinesWouldNotFit) {
  const LineDef one{.rows = 1, .items = {{.row = 1, .col = 1, .name = "T", .width = 1}}};
  const LineDef head{.rows = 1, .items = {{.row = 1, .col = 1, .text = "HEAD"}}};
  const LineDef foot{.rows = 1, .items = {{.row = 1, .col = 1, .text = "FOOT"}}};
  Report r({.page_length = 4, .header = &head, .footer = &foot}, place("device.prn"));
  Line l(one);
  ASSERT_TRUE(r.need(4).ok());  // opens the report; an empty page is not broken
  r.print(l.set("T", "a"));
  r.print(l.set("T", "b"));
  r.need(2);  // two more fit: nothing happens
  r.print(l.set("T", "c"));
  r.need(2);  // one line is left: a new page
  r.print(l.set("T", "H"));
  r.print(l.set("T", "d"));
  ASSERT_TRUE(r.close().ok());
  EXPECT_EQ(read_file(dir.file("device.prn")),
            "HEAD\r\na\r\nb\r\nc\r\n\r\nFOOT\r\n"
            "HEAD\r\nH\r\nd\r\n\r\n\nFOOT\r\n");
  EXPECT_EQ(RPTPAGES.value(), 2);
}

TEST_F(Writer, ANumberTooWideReachesLeftOverBlanksKeepingItsRightEdge) {
  const LineDef row{.rows = 1,
                    .items = {{.row = 1, .col = 1, .name = "NM", .width = 8},
                              {.row = 1, .col = 10, .name = "CUR", .width = 6, .fmt = kMoney, .reach = 3},
                              {.row = 1, .col = 17, .name = "YTD", .width = 8, .fmt = kMoney, .reach = 3}}};
  struct Case {
    const char* nm;
    double cur, ytd;
    const char* want;
  };
  const Case cases[] = {
      {"LOAN", 200, 2350, "LOAN     200.00 2,350.00\r\n"},       // both fit
      {"LOAN", 1200, 2350, "LOAN   1,200.00 2,350.00\r\n"},      // into the name's blanks
      {"INSURANC", 1200, 2350, "INSURANC ****** 2,350.00\r\n"},  // no room left: asterisks
      {"HEALTH", 1200, 2350, "HEALTH 1,200.00 2,350.00\r\n"},    // one blank stays
      {"HEALTH1", 1200, 2350, "HEALTH1  ****** 2,350.00\r\n"},   // ... or none is taken
      {"LOAN", 200, 12350, "LOAN     200.00 ********\r\n"},      // a neighbour's figure is no room
      {"LOAN", 200, 123456789, "LOAN     200.00 ********\r\n"},  // more than the reach
  };
  for (const Case& c : cases) {
    Line l(row);
    l.set("NM", c.nm).set("CUR", c.cur).set("YTD", c.ytd);
    EXPECT_EQ(l.text(), c.want) << c.nm << " " << c.cur << " " << c.ytd;
  }
  // A reach past column 1 is a fault of the table.
  const LineDef bad{.rows = 1, .items = {{.row = 1, .col = 3, .name = "X", .width = 2, .reach = 3}}};
  EXPECT_THROW(Line{bad}, std::invalid_argument);
}

TEST_F(Writer, LabelsStayUntilChangedAndComeBackOnClear) {
  const LineDef row{.rows = 1,
                    .end = "\f",
                    .items = {{.row = 1, .col = 1, .text = "REG. PAY", .name = "LABEL", .width = 8},
                              {.row = 1, .col = 11, .name = "HRS", .width = 6, .fmt = kAmount},
                              {.row = 1, .col = 18, .width = 3, .fmt = kCount, .shows = Shows::Lines}}};
  Line l(row);
  EXPECT_EQ(l.line_count(), 1);
  EXPECT_EQ(l.text(1, 7), "REG. PAY    0.00   7\r\n\f");
  l.set("LABEL", "BONUS").set("HRS", 40);
  EXPECT_EQ(l.text(1, 8), "BONUS      40.00   8\r\n\f");
  l.clear();
  EXPECT_EQ(l.text(1, 9), "REG. PAY    0.00   9\r\n\f");
  // Any number, and the record fields' own types, go into a field.
  Short hours;
  hours = 12;
  Decimal<7, 2> gross;
  gross = 7.975;
  Text<8> label;
  label = "OVERTIME";
  l.set("HRS", 0).set("HRS", hours);
  EXPECT_EQ(l.text(1, 9), "REG. PAY   12.00   9\r\n\f");
  l.set("HRS", gross).set("LABEL", label);
  EXPECT_EQ(l.text(1, 9), "OVERTIME    7.98   9\r\n\f");
  EXPECT_THROW(l.set("NOPE", 1.0), std::invalid_argument);
}

TEST_F(Writer, LayoutFaultsAreFoundWhenTheLineIsBuilt) {
  const LineDef bad[] = {
      {.rows = 1, .items = {{.row = 2, .col = 1, .text = "below the line"}}},
      {.rows = 1, .items = {{.row = 1, .col = 0, .text = "left of column 1"}}},
      {.rows = 1, .items = {{.row = 1, .col = 1, .name = "W"}}},
      {.rows = 1,
       .items = {{.row = 1, .col = 1, .name = "A", .width = 2}, {.row = 1, .col = 5, .name = "A", .width = 2}}},
      {.rows = 1, .items = {{.row = 1, .col = 1, .text = "tab\there"}}},
  };
  for (const LineDef& d : bad) EXPECT_THROW(Line{d}, std::invalid_argument);
}

TEST_F(Writer, AFullDiskComesBackAsAnErrorAndStopsTheReport) {
  test::FaultEnv env;
  env.fail_writes_after(1, ENOSPC);  // the first 64 KiB block goes, then the disk is full
  Report r({.page_length = 53, .header = &kHead, .footer = &kFoot}, place("device.prn", &env));
  fill_header(r);
  Line entry(kEntry);
  IoStatus last;
  int printed = 0;
  for (int i = 0; i < 2000 && last.ok(); ++i, ++printed) {
    fill_entry(entry, i);
    last = r.print(entry);
  }
  EXPECT_EQ(last.err, ENOSPC);
  EXPECT_LT(printed, 2000);
  EXPECT_EQ(r.print(entry).err, ENOSPC);  // stays failed
  IoStatus st = r.close();
  EXPECT_EQ(st.err, ENOSPC);
  EXPECT_FALSE(st.msg.empty());
  EXPECT_FALSE(r.is_open());
}

TEST_F(Writer, AFailingLastWriteOrSyncFailsTheClose) {
  for (bool sync : {false, true}) {
    test::FaultEnv env;
    if (sync) {
      env.fail_syncs(true);
    } else {
      env.fail_writes_after(0, ENOSPC);
    }
    Report r({.page_length = 53, .header = &kHead, .footer = &kFoot}, place("device.prn", &env));
    fill_header(r);
    Line entry(kEntry);
    EXPECT_TRUE(r.print(entry).ok());  // still in the buffer
    EXPECT_FALSE(r.close().ok()) << (sync ? "sync" : "write");
  }
}

TEST_F(Writer, AReportFileThatCannotBeOpenedIsAnError) {
  for (std::string device : {"no/such/dir/device.prn", "+no/such/dir/device.prn", "", "+   "}) {
    Report r({.page_length = 53, .header = &kHead}, place(device));
    EXPECT_FALSE(r.open().ok()) << device;
    EXPECT_FALSE(r.print(Line(kRule)).ok()) << device;
    EXPECT_FALSE(r.close().ok()) << device;
  }
}

}  // namespace
}  // namespace pay::writer
