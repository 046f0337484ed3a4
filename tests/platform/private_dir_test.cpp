// The station's own scratch directory: private, removed when done, and left
// behind by a killed program only until the next one starts.
#include "platform/private_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pay {
namespace {

class PrivateDirTest : public ::testing::Test {
 protected:
  PrivateDirTest() {
    std::string t = (std::filesystem::temp_directory_path() / "pd.XXXXXX").string();
    base = ::mkdtemp(t.data());
    const char* old = std::getenv("TMPDIR");
    had_tmpdir = old != nullptr;
    if (old) old_tmpdir = old;
    ::setenv("TMPDIR", base.c_str(), 1);
  }
  ~PrivateDirTest() override {
    if (had_tmpdir)
      ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::filesystem::remove_all(base);
  }
  std::string base, old_tmpdir;
  bool had_tmpdir = false;
};

TEST_F(PrivateDirTest, PrivateAndGoneWhenDone) {
  std::string dir;
  {
    PrivateDir d;
    const Status made = d.make(64);
    ASSERT_TRUE(made.ok()) << made.text();
    dir = d.path();
    EXPECT_EQ(std::filesystem::path(dir).parent_path(), std::filesystem::path(base));
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ofstream(dir + "/device.prn") << "report";
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST_F(PrivateDirTest, AKilledProgramsDirectoryGoesWithTheNextStart) {
  // A program that ends without cleaning up (killed): its directory stays.
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    auto* d = new PrivateDir;  // never destroyed
    (void)d->make(64);         // the parent finds out from the path it reads
    std::ofstream(d->path() + "/device.prn") << "half a report";
    ssize_t n = ::write(pipefd[1], d->path().data(), d->path().size());
    (void)n;
    _exit(0);
  }
  ::close(pipefd[1]);
  char buf[256];
  ssize_t n = ::read(pipefd[0], buf, sizeof buf);
  ::close(pipefd[0]);
  ::waitpid(pid, nullptr, 0);
  ASSERT_GT(n, 0);
  const std::string dead(buf, size_t(n));
  ASSERT_TRUE(std::filesystem::exists(dead + "/device.prn"));

  PrivateDir running;
  ASSERT_TRUE(running.make(64).ok());
  const std::string fresh = base + "/pay-abcdef";  // being made this moment: no lock file yet
  std::filesystem::create_directory(fresh);

  PrivateDir next;
  ASSERT_TRUE(next.make(64).ok());
  EXPECT_FALSE(std::filesystem::exists(dead));           // nobody holds it
  EXPECT_TRUE(std::filesystem::exists(running.path()));  // held by a running program
  EXPECT_TRUE(std::filesystem::exists(fresh));
}

TEST_F(PrivateDirTest, ALongTmpdirFallsBackToTmp) {
  ::setenv("TMPDIR", (base + "/" + std::string(40, 'x')).c_str(), 1);
  PrivateDir d;
  ASSERT_TRUE(d.make(18).ok());
  EXPECT_EQ(d.path().rfind("/tmp/pay-", 0), 0u);
  EXPECT_LE(d.path().size(), 18u);
}

}  // namespace
}  // namespace pay
