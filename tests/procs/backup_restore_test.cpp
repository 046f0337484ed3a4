// Backup/Restore Data and the stations: the program signs off while the
// backup command runs (so a restore the command makes does not count it as
// another station), signs on again before it opens a file, waits while
// another station holds the lock alone (a restore under way), and has a
// restore that was cut off completed before it goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "data/stations.h"
#include "frame/procedures.h"
#include "pay/year_close.h"
#include "platform/commands.h"
#include "platform/memory_console.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TempDir;

// A console whose external commands run an action of the test, and which
// keeps what the screen showed at every refresh.
class CommandConsole : public MemoryConsole {
 public:
  int run_external(const std::string& command) override {
    const int status = MemoryConsole::run_external(command);
    if (command_action) command_action(commands().size());
    return status;
  }
  void refresh() override {
    MemoryConsole::refresh();
    if (on_refresh) on_refresh();
  }
  std::function<void(size_t)> command_action;  // with the command's number, from 1
  std::function<void()> on_refresh;
};

class BackupRestoreTest : public ::testing::Test {
 protected:
  BackupRestoreTest() : s(con, dir.path()) {
    s.backup_command = "true";  // found on the path
    sign_on_station(s);         // as start-up does
    open_data_files(s);
  }
  // Whether a station of its own could hold the lock alone now, and how many
  // others it sees.
  bool alone_possible() {
    Stations other(nullptr, dir.path());
    return other.open().ok() && other.try_exclusive();
  }
  int others_seen() {
    Stations other(nullptr, dir.path());
    if (!other.open().ok()) return -1;
    return other.others();
  }
  void backup_entry() { con.push({kDown, kDown, kDown, kEnter}); }
  void quit() { con.push(kCtrlEsc).type("y").push(kEnter); }

  TempDir dir;
  CommandConsole con;
  Session s;
};

TEST_F(BackupRestoreTest, TheStationSignsOffWhileTheCommandRunsAndOnAgainAfter) {
  ASSERT_EQ(others_seen(), 1);
  ASSERT_FALSE(alone_possible());
  bool ran = false;
  con.command_action = [&](size_t) {
    ran = true;
    EXPECT_TRUE(alone_possible()) << "the program still holds its station lock";
    EXPECT_EQ(others_seen(), 0);
    EXPECT_FALSE(s.MST.is_open());
  };
  backup_entry();
  con.then([&] {
    EXPECT_FALSE(alone_possible()) << "the program did not sign on again";
    EXPECT_EQ(others_seen(), 1);
    EXPECT_TRUE(s.MST.is_open());
    EXPECT_NE(con.row_text(5).find("M A I N"), std::string::npos);
  });
  quit();
  MAIN(s);
  EXPECT_TRUE(ran);
  EXPECT_EQ(con.script_left(), 0u);
  ASSERT_EQ(con.commands().size(), 1u);
  // The data tool of the installation goes to the command.
  const std::string tool = find_command("paydata", command_dirs());
  if (!tool.empty()) {
    EXPECT_EQ(con.commands()[0].rfind("PAYDATA=" + shell_quoted(tool) + " ", 0), 0u) << con.commands()[0];
  }
  EXPECT_TRUE(con.commands()[0].ends_with("/true'")) << con.commands()[0];
}

TEST_F(BackupRestoreTest, FilesAreOpenedOnlyWhenAStationHoldingTheLockAloneHasLetGo) {
  // The command ends while another station restores (it holds the lock
  // alone); it lets go a little later.
  Stations restoring(nullptr, dir.path());
  std::thread later;
  bool waited = false, opened_early = false;
  con.command_action = [&](size_t) {
    ASSERT_TRUE(restoring.open().ok());
    ASSERT_TRUE(restoring.try_exclusive());
    later = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      restoring.release();
    });
  };
  con.on_refresh = [&] {
    if (con.text().find("Another Station Works Alone") == std::string::npos) return;
    waited = true;
    if (s.MST.is_open()) opened_early = true;
  };
  backup_entry();
  con.then([&] {
    EXPECT_TRUE(s.MST.is_open());
    EXPECT_EQ(others_seen(), 1);
  });
  quit();
  MAIN(s);
  if (later.joinable()) later.join();
  EXPECT_TRUE(waited) << "the program did not wait for the other station";
  EXPECT_FALSE(opened_early);
  EXPECT_EQ(con.script_left(), 0u);
}

TEST_F(BackupRestoreTest, ARestoreCutOffIsCompletedBeforeTheFilesAreOpened) {
  const std::string mark = dir.file("RESTORE.RUN");
  con.command_action = [&](size_t n) {
    if (n == 1) {
      std::ofstream(mark) << ".paybakup.AAAAAA\n";  // the restore stopped halfway
    } else {
      // The command again: it may hold the lock alone to complete it.
      EXPECT_TRUE(alone_possible());
      EXPECT_FALSE(s.MST.is_open());
      std::filesystem::remove(mark);
    }
  };
  backup_entry();
  con.then([&] {
    EXPECT_NE(con.text().find("A Restore Was Cut Off: Enter Runs true To Complete It"), std::string::npos)
        << con.text();
    EXPECT_FALSE(s.MST.is_open());
    EXPECT_TRUE(alone_possible());
  });
  con.push(kEnter);
  con.then([&] {
    EXPECT_TRUE(s.MST.is_open());
    EXPECT_EQ(others_seen(), 1);
    EXPECT_NE(con.row_text(5).find("M A I N"), std::string::npos);
  });
  quit();
  MAIN(s);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(con.commands().size(), 2u);
}

TEST_F(BackupRestoreTest, EscAtARestoreCutOffEndsTheProgram) {
  con.command_action = [&](size_t) { std::ofstream(dir.file("RESTORE.RUN")) << ".paybakup.AAAAAA\n"; };
  backup_entry();
  con.push(kEsc);
  EXPECT_THROW(MAIN(s), ProgramEnd);
  EXPECT_EQ(con.commands().size(), 1u);
  EXPECT_FALSE(s.MST.is_open());
}

}  // namespace
}  // namespace pay
