// Finding the external commands: beside the program before the path, only
// executable files, and names with a directory taken as they are.
#include "platform/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pay {
namespace {

namespace fs = std::filesystem;

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files.
    root = fs::temp_directory_path() / ("commands_test_" + std::to_string(::getpid()));
    fs::create_directories(root / "program");
    fs::create_directories(root / "bin");
  }
  ~CommandsTest() override { fs::remove_all(root); }
  // Writes a one-line script and replaces its permissions outright, so exec = false leaves the
  // owner read and write only. Returns the full path that find_command() should give.
  std::string make(const std::string& dir, const std::string& name, bool exec = true) {
    const fs::path p = root / dir / name;
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, exec ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return p.string();
  }
  // In search order: what is found under program must win over bin.
  std::vector<std::string> dirs() const { return {(root / "program").string(), (root / "bin").string()}; }
  fs::path root;
};

TEST_F(CommandsTest, BesideTheProgramComesBeforeThePath) {
  const std::string on_path = make("bin", "PAYBAKUP");
  EXPECT_EQ(find_command("PAYBAKUP", dirs()), on_path);
  const std::string beside = make("program", "PAYBAKUP");
  EXPECT_EQ(find_command("PAYBAKUP", dirs()), beside);
}

TEST_F(CommandsTest, OnlyExecutableFilesCount) {
  make("program", "PAYBAKUP", false);
  // Directories normally carry execute bits too, so a check of permissions alone would take this
  // one for a command.
  fs::create_directories(root / "bin" / "PAYBAKUP");  // a directory of that name
  EXPECT_EQ(find_command("PAYBAKUP", dirs()), "");
  EXPECT_EQ(find_command("", dirs()), "");
  const std::string real = make("bin", "other");
  // With no directories to search, the answer can only come from the name itself.
  EXPECT_EQ(find_command(real, {}), real);  // with a directory: as it is
  EXPECT_EQ(find_command((root / "bin" / "missing").string(), dirs()), "");
}

TEST_F(CommandsTest, TheProgramsOwnDirectoryIsSearchedFirst) {
  const std::vector<std::string> d = command_dirs();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(fs::path(d.front()), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST(ShellQuoting, KeepsEveryCharacter) {
  EXPECT_EQ(shell_quoted("/opt/pay roll/PAYBAKUP"), "'/opt/pay roll/PAYBAKUP'");
  // A single quote cannot stand inside single quotes, so the quoting is closed, the quote escaped,
  // and the quoting opened again.
  EXPECT_EQ(shell_quoted("it's"), "'it'\\''s'");
}

}  // namespace
}  // namespace pay
