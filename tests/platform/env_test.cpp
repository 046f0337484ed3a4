// The real Env's file-system queries and new files: what a path leads to,
// with and without following links, and new files with exactly the
// permissions asked for.
#include "platform/env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "../data/test_util.h"

namespace pay {
namespace {

// Asks for each name twice, once through links and once about the entry itself. The dangling link
// tells the two apart best: stat gives ENOENT while lstat finds the link.
TEST(PosixEnv, StatFollowsLinksAndLstatDescribesThem) {
  test::TempDir d;
  // The temporary stream closes at the end of the statement, so the five bytes are written before
  // the file is queried.
  std::ofstream(d.file("file")) << "12345";
  ASSERT_EQ(::mkdir(d.file("dir").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(d.file("file").c_str(), d.file("link").c_str()), 0);
  // symlink() does not need its target to exist, which makes a dangling link possible.
  ASSERT_EQ(::symlink(d.file("none").c_str(), d.file("dangling").c_str()), 0);
  Env& env = *posix_env();
  struct Case {
    const char* name;
    int stat_err;  // 0: found
    bool is_file, is_dir;
    int lstat_err;
    bool is_link;
  };
  const Case cases[] = {
      {"file", 0, true, false, 0, false},
      {"dir", 0, false, true, 0, false},
      {"link", 0, true, false, 0, true},
      {"dangling", ENOENT, false, false, 0, true},
      {"none", ENOENT, false, false, ENOENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileInfo st, lst;
    EXPECT_EQ(env.stat(d.file(c.name), &st).err, c.stat_err);
    EXPECT_EQ(env.lstat(d.file(c.name), &lst).err, c.lstat_err);
    // The fields are compared only where the call is expected to succeed.
    if (c.stat_err == 0) {
      EXPECT_EQ(st.is_file, c.is_file);
      EXPECT_EQ(st.is_dir, c.is_dir);
      EXPECT_FALSE(st.is_link);
    }
    if (c.lstat_err == 0) {
      EXPECT_EQ(lst.is_link, c.is_link);
    }
  }
  FileInfo file, link;
  ASSERT_TRUE(env.stat(d.file("file"), &file).ok());
  ASSERT_TRUE(env.stat(d.file("link"), &link).ok());
  EXPECT_TRUE(file.same_file(link));
  // The size is that of the five-byte target, not of the link.
  EXPECT_EQ(link.size, 5u);
  std::string real_file, real_link;
  ASSERT_TRUE(env.real_path(d.file("file"), &real_file).ok());
  // Resolving this path takes both the ".." step and the link.
  ASSERT_TRUE(env.real_path(d.file("dir/../link"), &real_link).ok());
  EXPECT_EQ(real_link, real_file);
  EXPECT_EQ(env.real_path(d.file("dangling"), &real_link).err, ENOENT);
}

TEST(PosixEnv, ANewFileGetsExactlyItsModeAndNeverTakesAnotherFilesName) {
  test::TempDir d;
  Env& env = *posix_env();
  // With this mask a plain open() would turn 0640 into 0600, so the mode seen below proves the
  // mask has no say. The mask belongs to the whole process and is put back before an assertion can
  // leave the test.
  const mode_t old_mask = ::umask(077);
  std::unique_ptr<EnvFile> f;
  IoStatus st = env.create_new(d.file("a"), 0640, &f);
  ::umask(old_mask);
  ASSERT_TRUE(st.ok()) << st.msg;
  ASSERT_TRUE(f->write(0, "abc", 3).ok());
  FileInfo info;
  ASSERT_TRUE(env.stat(d.file("a"), &info).ok());
  EXPECT_EQ(info.mode, 0640u);
  // The second call must fail without touching the file; the content read below shows it was not
  // truncated.
  EXPECT_EQ(env.create_new(d.file("a"), 0600, &f).err, EEXIST);
  std::string content;
  ASSERT_TRUE(read_whole_file(env, d.file("a"), &content).ok());
  EXPECT_EQ(content, "abc");
}

TEST(PosixEnv, ADirectoryListsItsEntriesByNameAndAMissingOneIsAnError) {
  test::TempDir d;
  // "b" is made before "a", so the expected order cannot come from the order of creation.
  std::ofstream(d.file("b")) << "";
  ASSERT_EQ(::mkdir(d.file("a").c_str(), 0700), 0);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(posix_env()->list_dir(d.path(), &entries).ok());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a");
  EXPECT_TRUE(entries[0].is_dir);
  EXPECT_TRUE(entries[1].is_file);
  EXPECT_EQ(posix_env()->list_dir(d.file("none"), &entries).err, ENOENT);
}

}  // namespace
}  // namespace pay
