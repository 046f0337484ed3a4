// The key-range cursor: the end of a range is not an error, every other
// failed read is, and the list is never taken as complete after one.
#include "data/range_cursor.h"

#include <gtest/gtest.h>

#include "data/files.h"
#include "test_util.h"

namespace pay {
namespace {

class RangeCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    o.dir = dir.path();
    o.sync = false;
    o.hold_wait = 0;
    a.set_options(o);
    a.create();
    a.open();
    ASSERT_EQ(a.error(), 0) << a.error_text();
    for (const char* type : {"FED", "FED", "SIT", "SIT", "SIT", "ZZZ"}) {
      a.clear();
      a.TAXTYPE = type;
      a.LOWLIMIT = int32_t(a.records() * 1000);
      a.add();
      ASSERT_EQ(a.error(), 0) << a.error_text();
    }
  }
  // The brackets of one tax type, in key order, as their low limits; the
  // cursor's status in *st.
  std::vector<int32_t> walk(TaxFile& f, const char* type, Status* st) {
    std::vector<int32_t> lows;
    f.clear();
    f.TAXTYPE = type;
    RangeCursor c(f, f.KEY, [&] { return f.TAXTYPE.trimmed() == type; });
    while (c.next()) lows.push_back(f.LOWLIMIT);
    *st = c.status();
    EXPECT_EQ(c.at_end(), st->ok());
    EXPECT_FALSE(c.next()) << "a cursor that stopped stays stopped";
    return lows;
  }
  test::TempDir dir;
  FileOptions o;
  TaxFile a;
};

TEST_F(RangeCursorTest, StopsAtTheRangeEndAndAtTheFileEndWithoutError) {
  struct Case {
    const char* type;
    std::vector<int32_t> lows;
  } cases[] = {
      {"FED", {0, 1000}},  // the next type ends it
      {"SIT", {2000, 3000, 4000}},
      {"ZZZ", {5000}},  // the end of the file ends it
      {"ABC", {}},      // before every record: empty
      {"ZZZZ", {}},     // after every record: empty
  };
  for (const Case& c : cases) {
    Status st;
    EXPECT_EQ(walk(a, c.type, &st), c.lows) << c.type;
    EXPECT_TRUE(st.ok()) << c.type << ": " << st.text();
  }
  int n = 0;
  a.clear();
  a.TAXTYPE = "SIT";  // the whole file, whatever the buffer holds
  auto all = file_cursor(a, a.KEY);
  while (all.next()) ++n;
  EXPECT_EQ(n, 6);
  EXPECT_TRUE(all.at_end());
}

TEST_F(RangeCursorTest, AHeldRecordInTheRangeIsAnErrorNamingTheFile) {
  TaxFile other;
  other.set_options(o);
  other.open();
  ASSERT_EQ(other.error(), 0);
  other.clear();
  other.TAXTYPE = "SIT";
  other.set(other.KEY);
  other.next();
  other.next();  // the second SIT bracket
  ASSERT_EQ(other.LOWLIMIT, 3000);
  other.hold();
  other.get(other.pointer());
  ASSERT_EQ(other.error(), 0) << other.error_text();

  Status st;
  EXPECT_EQ(walk(a, "SIT", &st), std::vector<int32_t>({2000}));
  EXPECT_EQ(st.code(), kNotAvailable);
  EXPECT_EQ(st.text(), "TAXFILE.DAT: RECORD NOT AVAILABLE");
  // Another range does not meet it.
  EXPECT_EQ(walk(a, "FED", &st).size(), 2u);
  EXPECT_TRUE(st.ok());
  other.release();
  EXPECT_EQ(walk(a, "SIT", &st).size(), 3u);
  EXPECT_TRUE(st.ok());
}

TEST_F(RangeCursorTest, AFileThatIsNotOpenFailsAtTheFirstStep) {
  TaxFile closed;
  closed.set_options(o);
  Status st;
  EXPECT_TRUE(walk(closed, "SIT", &st).empty());
  EXPECT_EQ(st.code(), kNotOpen);
}

TEST(StatusTest, ErrorIsNeverSuccessAndContextGoesInFront) {
  EXPECT_TRUE(Status().ok());
  EXPECT_FALSE(Status::Error(0, "x").ok()) << "code 0 with a text is still a failure";
  EXPECT_EQ(Status::Error(kEndOfFile, "END OF FILE").with_context("EMPTRN.DAT").text(), "EMPTRN.DAT: END OF FILE");
  EXPECT_TRUE(Status().with_context("EMPTRN.DAT").ok());
  EXPECT_EQ(Status::FromIo(IoStatus::Errno(28, "PAYTRN.DAT")).code(), kSystemError);
}

}  // namespace
}  // namespace pay
