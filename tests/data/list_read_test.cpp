// Reads of a list from the cache after a check: the pages the cache lacks
// are read without the lock while nothing has changed, and through it as
// soon as another station has written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "data/files.h"
#include "data/forwarding_file.h"
#include "data/record_format.h"
#include "test_util.h"

namespace pay {
namespace {

using test::TempDir;

// An Env whose clock stands still (a list read never outlives its check)
// and that counts the locks taken on the files and the reads of the change
// counter.
class StillClockEnv : public EnvWrapper {
 public:
  StillClockEnv() : EnvWrapper(posix_env()) {}
  long long locks = 0;
  long long counter_reads = 0;
  int64_t now_ms() override { return 1000; }
  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override { return wrap(base_->open(p, o), o); }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    return wrap(base_->open_or_create(p, o), o);
  }

 private:
  struct File : test::ForwardingFile {
    File(StillClockEnv* e, std::unique_ptr<EnvFile> b) : ForwardingFile(std::move(b)), env(e) {}
    IoStatus lock(uint64_t off, uint64_t len, LockKind k, bool wait) override {
      env->locks++;
      return ForwardingFile::lock(off, len, k, wait);
    }
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (off == format::kDhSeq) env->counter_reads++;
      return ForwardingFile::read_fresh(off, buf, n, got);
    }
    StillClockEnv* env;
  };
  IoStatus wrap(IoStatus st, std::unique_ptr<EnvFile>* o) {
    if (st.ok()) *o = std::make_unique<File>(this, std::move(*o));
    return st;
  }
};

std::string code(int i) { return {char('A' + i / 676 % 26), char('A' + i / 26 % 26), char('A' + i % 26)}; }

constexpr int kCards = 2000;

// 2,000 cards, then the file opened again with a cache of 8 pages, so that
// a list of them reads most of its pages from the files.
struct ManyCards {
  ManyCards() {
    o.dir = dir.path();
    o.env = &env;
    o.sync = false;
    m.set_options(o);
    m.create();
    m.open();
    m.begin_batch();
    for (int i = 0; i < kCards; ++i) {
      m.clear();
      m.CD = code(i);
      m.add();
      EXPECT_EQ(m.error(), 0);
    }
    m.end_batch();
    m.close();
    o.cache_pages = 8;
    m.set_options(o);
    m.open();
    EXPECT_EQ(m.error(), 0);
    m.set_start(m.KEY);
    m.next();  // the check
    EXPECT_EQ(m.error(), 0);
    env.locks = 0;
    env.counter_reads = 0;
    m.reset_stats();
  }
  // The rest of the list: each card in order, none missing.
  void read_to_end(int from) {
    for (int i = from; i < kCards; ++i) {
      m.next();
      ASSERT_EQ(m.error(), 0) << i << " " << m.error_text();
      ASSERT_EQ(std::string(m.CD.view()), code(i));
    }
    m.next();
    EXPECT_EQ(m.error(), kEndOfFile);
  }
  TempDir dir;
  StillClockEnv env;
  FileOptions o;
  MstFile m;
};

TEST(ListRead, PagesTheCacheLacksAreReadWithoutTheLockWhileNothingChanged) {
  ManyCards c;
  c.read_to_end(1);
  EXPECT_GT(c.m.stats().pages_read, 100u);
  EXPECT_EQ(c.env.locks, 0);
}

// A read that needs several pages the cache lacks (a get by key: a key
// page and the record's page) checks the counter once, after all of them.
TEST(ListRead, ReadFromTheFileChecksTheCounterOncePerRecordNotPerPage) {
  ManyCards c;
  c.m.close();
  c.o.cache_pages = 3;  // every get reads its key page and its record's page from the files
  c.m.set_options(c.o);
  c.m.open();
  c.m.get(1);  // the check
  ASSERT_EQ(c.m.error(), 0);
  c.env.locks = c.env.counter_reads = 0;
  c.m.reset_stats();
  int gets = 0;
  for (int i = 0; i < kCards; i += 37, ++gets) {
    c.m.clear();
    c.m.CD = code(i);
    c.m.get(c.m.KEY);
    ASSERT_EQ(c.m.error(), 0) << i << " " << c.m.error_text();
  }
  EXPECT_GT(c.m.stats().pages_read, uint64_t(gets) * 3 / 2);
  EXPECT_LE(c.env.counter_reads, gets);
  EXPECT_EQ(c.env.locks, 0);
}

TEST(ListRead, AnotherStationsWriteSendsTheNextPageReadBackToTheLock) {
  ManyCards c;
  c.read_to_end(1);
  c.m.set_start(c.m.KEY);
  for (int i = 0; i < 10; ++i) c.m.next();
  ASSERT_EQ(c.m.error(), 0);
  c.env.locks = 0;
  // Another station's write, as this one sees it: the change counter moved on.
  const int fd = ::open((c.dir.path() + "/" + c.m.def().file_name).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  uint8_t b[8];
  ASSERT_EQ(pread(fd, b, 8, format::kDhSeq), 8);
  format::put64(b, format::get64(b) + 2);
  ASSERT_EQ(pwrite(fd, b, 8, format::kDhSeq), 8);
  ::close(fd);
  c.read_to_end(10);
  EXPECT_GE(c.env.locks, 1);
}

}  // namespace
}  // namespace pay
