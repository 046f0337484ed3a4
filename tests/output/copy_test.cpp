// Copying a report to its destination: control markers wherever the block
// boundaries fall, codes outside 1 to 35, cancelling, empty reports.
#include <string>
#include <vector>

#include "output_fixture.h"

namespace pay {
namespace {

using test::write_file;

struct Collect : ReportSink {
  std::vector<std::string> writes;
  std::string all() const {
    std::string a;
    for (const auto& w : writes) a += w;
    return a;
  }
  Status write(std::string_view b) override {
    writes.emplace_back(b);
    return Status();
  }
};

// Control strings by code: "<n>" for 1..35 with trailing blanks to drop.
std::string control(int code) {
  if (code < 1 || code > 35) return {};
  return "<" + std::to_string(code) + ">  ";
}

class CopyTest : public ::testing::Test {
 protected:
  std::string copy(const std::string& bytes, std::function<bool()> cancel = {}, Status* end = nullptr) {
    write_file(path, bytes);
    Collect sink;
    Status e = copy_report(*posix_env(), path, sink, control, cancel);
    if (end) *end = e;
    EXPECT_TRUE(e.ok() || e.code() == kOutputCancelled) << e.text();
    last_writes = sink.writes;
    return sink.all();
  }
  test::TempDir dir;
  std::string path = dir.file("device.prn");
  std::vector<std::string> last_writes;
};

TEST_F(CopyTest, MarkersAreReplacedWhereverTheBlocksEnd) {
  struct Case {
    size_t at;          // offset of the marker byte in the file
    std::string code;   // the byte(s) after it
    std::string shown;  // what takes their place
  };
  const Case cases[] = {
      {0, "\x01", "<1>"},
      {100, "\x23", "<35>"},
      {253, "\x05", "<5>"},             // marker and code at the end of the first block
      {254, "\x05", "<5>"},             // marker last in the block, code first in the next
      {255, "\x05", "<5>"},             // marker first in the second block
      {509, "\x0c", "<12>"},            // across the second block's end
      {254, std::string(1, '\0'), ""},  // codes outside 1 to 35 vanish with their marker
      {254, "\x24", ""},
      {10, "\xff", ""},
      {254, "\x07\x02", "<7>"},  // a marker as the code byte is a code (7), not a marker
  };
  for (const Case& c : cases) {
    const std::string before(c.at, 'a'), after(300, 'b');
    EXPECT_EQ(copy(before + "\x07" + c.code + after), before + c.shown + (c.code.size() > 1 ? "\x02" : "") + after)
        << "marker at " << c.at;
  }
}

TEST_F(CopyTest, AMarkerLastInTheFileSendsNothingAndEachRunIsOneWrite) {
  EXPECT_EQ(copy("end\x07"), "end");
  EXPECT_EQ(copy("a\x07\x01"
                 "b\x07\x02"
                 "c"),
            "a<1>b<2>c");
  EXPECT_EQ(last_writes, (std::vector<std::string>{"a", "<1>", "b", "<2>", "c"}));
  EXPECT_EQ(copy("\x07\x01\x07\x02"), "<1><2>");
}

TEST_F(CopyTest, EmptyReportWritesNothingAndLargeOnesComeThroughWhole) {
  Status end;
  EXPECT_EQ(copy("", {}, &end), "");
  EXPECT_TRUE(end.ok()) << end.text();
  std::string big;
  for (int i = 0; i < 5000; ++i) big += char('0' + i % 10) + std::string("\r\n");
  EXPECT_EQ(copy(big), big);
}

TEST_F(CopyTest, CancelEndsWithTheCancellationBlock) {
  const std::string report(2000, 'r');
  int asked = 0;
  Status end;
  // Cancelled at the fourth question: before the third block is copied.
  std::string out = copy(
      report, [&] { return ++asked == 4; }, &end);
  EXPECT_EQ(end.code(), kOutputCancelled);
  EXPECT_EQ(out, std::string(2 * kBlockSize, 'r') + cancellation_block());
  asked = 0;
  out = copy(
      report, [&] { return ++asked == 1; }, &end);
  EXPECT_EQ(out, cancellation_block());
  EXPECT_EQ(cancellation_block().size(), kBlockSize);
}

TEST_F(CopyTest, AMissingReportIsAnErrorNotAnEmptyCopy) {
  Collect sink;
  const Status st = copy_report(*posix_env(), dir.file("none.prn"), sink, control, {});
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.code(), kOutputCancelled);
  EXPECT_NE(st.text().find("report file"), std::string::npos);
}

}  // namespace
}  // namespace pay
