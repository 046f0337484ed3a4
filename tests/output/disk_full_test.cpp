// A disk copy of the report on a disk that fills up while it is written: the
// operator is told, the name keeps what it held (nothing, or the file it
// named), and no part of the copy is left beside it.
#include <filesystem>
#include <set>

#include "output_fixture.h"

namespace pay {
namespace {

using test::read_file;
using test::write_file;

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class DiskFullTest : public test::OutputTest {};

TEST_F(DiskFullTest, ACopyThatMeetsAFullDiskIsReportedAndLeavesNoPartBehind) {
  std::string big;
  for (int i = 0; i < 100; ++i) big += "line " + std::to_string(i) + " of the report\r\n";
  struct Case {
    std::string name;
    bool exists;    // a file of that name is there before
    uint64_t room;  // bytes the disk still takes
  };
  const Case cases[] = {
      {"copy.txt", false, 700},
      {"old.txt", true, 700},
      {"copy.pdf", false, 100},
      {"old.pdf", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(report, big);
    const std::string dest = dir.file(c.name);
    if (c.exists) write_file(dest, "what it held");
    const std::set<std::string> before = names_in(dir.path());
    disk.fill(c.room);
    bool told = false;
    con.type(c.name).push({kEnter, kEnter}).then([&] {
      told = con.text().find("The report was not saved:") != std::string::npos &&
             con.text().find("The disk is full") != std::string::npos;
    });
    con.push(kEnter);
    const Status saved = save_report(s, report);
    disk.fill(std::nullopt);
    EXPECT_TRUE(told) << con.text();
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(con.script_left(), 0u);
    if (c.exists)
      EXPECT_EQ(read_file(dest), "what it held");
    else
      EXPECT_FALSE(std::filesystem::exists(dest));
    EXPECT_EQ(names_in(dir.path()), before);
  }
}

}  // namespace
}  // namespace pay
