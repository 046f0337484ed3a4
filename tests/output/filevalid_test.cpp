// The names a report may not be saved under, however they are spelt, and
// those it may.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "output_fixture.h"

namespace pay {
namespace {

class FileValidTest : public test::OutputTest {
 protected:
  std::string check(const std::string& name) {
    std::string error;
    FILEVALID(s, name, &error);
    return error;
  }
};

TEST_F(FileValidTest, RefusedNames) {
  std::filesystem::create_directory(dir.file("sub"));
  ASSERT_EQ(::symlink(dir.file("MSTEMP.DAT").c_str(), dir.file("link.txt").c_str()), 0);
  ASSERT_EQ(::link(dir.file("EMPTRN.DAT").c_str(), dir.file("sub/checks.txt").c_str()), 0);
  ASSERT_EQ(::symlink(report.c_str(), dir.file("rep.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("dangling.txt").c_str()), 0);
  test::write_file(report, "r");
  const std::string rel_report = std::filesystem::relative(report, dir.path()).string();
  struct Case {
    std::string name, why;
  };
  const Case cases[] = {
      {"MSTEMP.DAT", "payroll data"},
      {"mstemp.dat", "payroll data"},
      {"  ./MSTEMP.DAT  ", "payroll data"},
      {"sub/../MSTEMP.DAT", "payroll data"},
      {dir.file("TRNADJ.DAT"), "payroll data"},
      {"QZMPNTR.IDX", "payroll data"},
      {"PAY.HLP", "payroll data"},
      {"PORTMAP.TXT", "payroll data"},
      {"NEW.DAT", "payroll data"},       // a kind of file the payroll keeps here
      {"STATIONS.LCK", "payroll data"},
      {"sub/MSTEMP.DAT", "payroll data"},  // a closed year's copy
      {"link.txt", "payroll data"},      // a link to the employee file
      {"sub/checks.txt", "payroll data"},  // the pay check file under another name
      {report, "report file"},
      {rel_report, "report file"},
      {"rep.txt", "report file"},
      {"+" + report, "report file"},
      {"", "Type the name"},
      {"   ", "Type the name"},
      {".", "folder"},
      {"sub", "folder"},
      {"sub/", "folder"},
      {"/", "folder"},
      {"missing/out.txt", "No such folder"},
      {"dangling.txt", "leads nowhere"},
      {"a\tb.txt", "Not a usable"},
      {"/dev/null", "Not a plain file"},
      {std::string(300, 'x'), "too long"},
  };
  for (const Case& c : cases) EXPECT_NE(check(c.name).find(c.why), std::string::npos) << "'" << c.name << "'";
}

TEST_F(FileValidTest, AcceptedNamesComeBackWithoutTheirBlanks) {
  std::filesystem::create_directory(dir.file("sub"));
  test::write_file(dir.file("old.txt"), "x");
  for (const std::string name : {"report.txt", "out.pdf", "old.txt", "sub/q3.txt", "MSTEMP.TXT"}) {
    EXPECT_EQ(check(name), "") << name;
  }
  std::string error;
  EXPECT_EQ(FILEVALID(s, "  q1 report.txt  ", &error), "q1 report.txt");
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace pay
