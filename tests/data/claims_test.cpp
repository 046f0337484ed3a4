// Calculation claims between holders in one process and between processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "data/claims.h"
#include "data/record_file.h"
#include "test_util.h"

namespace pay {
namespace {

using test::TempDir;

TEST(Claims, OneHolderPerPairAndEmployeeRangesCoverTheirDates) {
  TempDir dir;
  Claims a(nullptr, dir.path()), b(nullptr, dir.path());
  EXPECT_FALSE(b.held_elsewhere("JD", "12/22/26"));  // no lock file yet
  ASSERT_EQ(a.take("JD", "12/22/26").code(), kOk);
  EXPECT_EQ(a.take("JD", "12/22/26").code(), kOk);  // again: still granted
  EXPECT_TRUE(a.holds("jd", "12/22/26"));
  EXPECT_EQ(b.take("jd", "12/22/26").code(), kNotAvailable);   // the keys' case rule
  EXPECT_EQ(b.take("JD ", "12/22/26").code(), kNotAvailable);  // blanks fill the code
  EXPECT_TRUE(b.held_elsewhere("JD", "12/22/26"));
  EXPECT_FALSE(a.held_elsewhere("JD", "12/22/26"));  // its own
  EXPECT_EQ(b.take("JD", "12/29/26").code(), kOk);   // another date
  EXPECT_EQ(b.take("AB", "12/22/26").code(), kOk);   // another employee
  // A whole employee only when no date of his is claimed elsewhere.
  EXPECT_EQ(b.take_employee("JD").code(), kNotAvailable);
  EXPECT_TRUE(b.employee_held_elsewhere("JD"));
  a.release("JD", "12/22/26");
  EXPECT_FALSE(a.holds("JD", "12/22/26"));
  EXPECT_FALSE(b.held_elsewhere("JD", "12/22/26"));
  ASSERT_EQ(b.take_employee("JD").code(), kOk);
  EXPECT_TRUE(b.holds_employee("jd"));
  EXPECT_TRUE(b.holds("JD", " 1/05/26"));
  EXPECT_FALSE(a.holds_employee("JD"));
  EXPECT_EQ(a.take("JD", " 1/05/26").code(), kNotAvailable);
  b.release_employee("JD");
  EXPECT_FALSE(b.holds_employee("JD"));
  // The date b claimed before it took the range is still b's.
  EXPECT_EQ(a.take("JD", "12/29/26").code(), kNotAvailable);
  EXPECT_EQ(a.take("JD", " 1/05/26").code(), kOk);
}

TEST(Claims, RealDatesNeverShareAByte) {
  std::map<uint64_t, std::string> seen;
  for (const char* cd : {"JD", "JDA", "AB", "\x9A\x9A\x9A", "   "})
    for (int yy : {0, 26, 99})
      for (int mm = 1; mm <= 12; ++mm)
        for (int dd = 1; dd <= 31; ++dd) {
          char dt[9];
          std::snprintf(dt, sizeof dt, "%2d/%02d/%02d", mm, dd, yy);
          std::string pair = std::string(cd) + "|" + dt;
          auto [it, fresh] = seen.emplace(Claims::byte_of(cd, dt), pair);
          ASSERT_TRUE(fresh) << pair << " and " << it->second;
          const uint64_t first = Claims::employee_first(cd);
          EXPECT_GE(it->first, first);
          EXPECT_LT(it->first, first + Claims::kEmployeeSpan);
        }
  // A text that is no date stays inside its employee's range too.
  for (const char* junk : {"", "13/45/26", "xx/yy/zz", "12-22-26"}) {
    uint64_t b = Claims::byte_of("JD", junk);
    EXPECT_GE(b, Claims::employee_first("JD") + 100 * 12 * 31);
    EXPECT_LT(b, Claims::employee_first("JD") + Claims::kEmployeeSpan);
  }
}

TEST(Claims, ClaimOfAKilledProcessIsFreedAndSeenBeforeThat) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Claims c(nullptr, dir.path());
    char ok = c.take("JD", "12/22/26").code() == kOk ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();  // until killed
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  Claims mine(nullptr, dir.path());
  EXPECT_TRUE(mine.held_elsewhere("JD", "12/22/26"));
  EXPECT_EQ(mine.take("JD", "12/22/26").code(), kNotAvailable);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(mine.held_elsewhere("JD", "12/22/26"));
  EXPECT_EQ(mine.take("JD", "12/22/26").code(), kOk);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace pay
