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
  // The reason a name is refused; empty when it is not.
  std::string check(std::string name) {
    const Status st = FILEVALID(s, &name);
    EXPECT_TRUE(st.ok() || st.code() == kNameRefused) << st.code();
    return st.text();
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
      {"MSTEMP.DAT", "of a payroll"},
      {"mstemp.dat", "of a payroll"},
      {"  ./MSTEMP.DAT  ", "of a payroll"},
      {"sub/../MSTEMP.DAT", "of a payroll"},
      {dir.file("TRNADJ.DAT"), "of a payroll"},
      {"QZMPNTR.IDX", "of a payroll"},
      {"PAY.HLP", "of a payroll"},
      {"PORTMAP.TXT", "of a payroll"},
      {"NEW.DAT", "of a payroll"},  // a kind of file the payroll keeps here
      {"STATIONS.LCK", "of a payroll"},
      {"AUDIT.JNL", "of a payroll"},
      {"audit.jnl.tmp", "of a payroll"},   // the new year's trail on its way
      {"sub/MSTEMP.DAT", "of a payroll"},  // a closed year's copy
      {"link.txt", "of a payroll"},        // a link to the employee file
      {"sub/checks.txt", "of a payroll"},  // the pay check file under another name
      {report, "report file"},
      {rel_report, "report file"},
      {"rep.txt", "report file"},
      {"+" + report, "report file"},
      {scratch + "/device.csv", "report file"},  // the report's CSV beside it
      {"device.csv", "report file"},             // as a station without a folder of its own keeps it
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

// Files of any payroll, seen from here: the live payroll from one of its
// closed years, another company's directory, the backups, the new year's
// marker and work folder wherever they are typed.
TEST_F(FileValidTest, RefusesTheFilesOfEveryPayroll) {
  namespace fs = std::filesystem;
  test::TempDir other;  // another company
  for (const char* f : {"PRMPAY.DAT", "MSTEMP.DAT"}) test::write_file(other.file(f), "x");
  fs::create_directories(dir.file("YEAR-2025"));
  fs::create_directories(dir.file("BACKUP"));
  for (const char* f :
       {"YEAR-2025/PRMPAY.DAT", "YEAR-2025/MSTEMP.DAT", "BACKUP/PAY-20261201-101010.tar.gz", "MSTEMP.DAT.OLD"})
    test::write_file(dir.file(f), "x");
  fs::create_directories(other.file("export"));
  ASSERT_EQ(::symlink(other.file("MSTEMP.DAT").c_str(), other.file("export/cards.txt").c_str()), 0);
  ASSERT_EQ(::link(dir.file("YEAR-2025/MSTEMP.DAT").c_str(), other.file("export/old.txt").c_str()), 0);
  const std::string cases[] = {
      other.file("MSTEMP.DAT"),  // another company, absolute
      other.file("EMPTRN.DAT"),  // ... a file it does not have yet
      other.file("TRNADJ.IDX"),
      other.file("PAYCLAIM.LCK"),
      other.file("export/cards.txt"),  // through a link into it
      other.file("export/old.txt"),    // a closed year's cards under another name
      "YEAR-2025/MSTEMP.DAT",
      "YEAR-2025/notes.txt",  // anything in a closed year
      "BACKUP/PAY-20261201-101010.tar.gz",
      "BACKUP/mine.txt",
      "MSTEMP.DAT.OLD",  // the salvage's kept copy
      "MSTEMP.DAT.OLD2",
      "NEWYEAR.RUN",  // the new year's marker, anywhere
      "newyear.run",
      other.file("export/NEWYEAR.RUN"),
      "NEWYEAR.RUN.TMP",
      "NEWYEAR.TMP",
      "RESTORE.RUN",  // the restore's mark
      other.file("export/restore.run.tmp"),
  };
  for (const std::string& c : cases) EXPECT_EQ(check(c), "A file of a payroll: choose another") << "'" << c << "'";
  // The files of another directory that holds no payroll are anyone's.
  EXPECT_EQ(check(other.file("export/report.txt")), "");
  EXPECT_EQ(check(other.file("export/MSTEMP.TXT")), "");
}

// Started in a closed year's folder, the live payroll around it is refused.
TEST_F(FileValidTest, AClosedYearCannotReachTheLivePayroll) {
  namespace fs = std::filesystem;
  const std::string year = dir.file("YEAR-2026");
  fs::create_directories(year);
  MemoryConsole con2;
  Session closed(con2, year);
  open_data_files(closed);
  for (const char* name : {"../MSTEMP.DAT", "../EMPTRN.IDX", "../STATIONS.LCK", "../PAY.HLP", "../NEWYEAR.RUN"}) {
    std::string typed = name;
    EXPECT_EQ(FILEVALID(closed, &typed).text(), "A file of a payroll: choose another") << name;
  }
  std::string typed = "../w2-2026.txt";
  EXPECT_TRUE(FILEVALID(closed, &typed).ok());
}

TEST_F(FileValidTest, AcceptedNamesComeBackWithoutTheirBlanks) {
  std::filesystem::create_directory(dir.file("sub"));
  test::write_file(dir.file("old.txt"), "x");
  for (const std::string name : {"report.txt", "out.pdf", "old.txt", "sub/q3.txt", "MSTEMP.TXT"}) {
    EXPECT_EQ(check(name), "") << name;
  }
  std::string typed = "  q1 report.txt  ";
  EXPECT_TRUE(FILEVALID(s, &typed).ok());
  EXPECT_EQ(typed, "q1 report.txt");
}

}  // namespace
}  // namespace pay
