// The direct deposit files of the fixture company read back by a NACHA
// parser the project does not write (ach_check.js, with the npm package that
// tools/setup.sh test installs): no error, the same counts and totals. The
// test is skipped where node or the package is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "ach_company.h"
#include "platform/memory_console.h"
#include "reports/ach_file.h"
#include "session/start_files.h"
#include "../data/test_util.h"

namespace pay {
namespace {

// Where tools/setup.sh installs the parser; PAY_NODE_PATH says otherwise.
constexpr const char* kNodeModules = "/usr/local/lib/pay-test/node_modules";

struct Checked {
  int exit = -1;
  std::string output;
};

Checked run_checker(const std::string& path, const DepositRun& run) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  const char* modules = std::getenv("PAY_NODE_PATH");
  const std::string cmd = "NODE_PATH='" + std::string(modules ? modules : kNodeModules) + "' node '" +
                          std::string(src ? src : ".") + "/tests/reports/ach_check.js' '" + path + "' " +
                          std::to_string(run.entries) + " " + std::to_string(run.credit_total) + " " +
                          std::to_string(run.debit_total) + " 2>&1";
  Checked c;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return c;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) c.output += buf;
  const int st = pclose(p);
  c.exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return c;
}

TEST(AchParser, FilesReadBackWithoutAnError) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const struct {
    const char* balance;
    const char* prenotes;
    int entries;
  } cases[] = {{"Y", "Y", 5}, {"N", "Y", 4}, {"N", "N", 4}, {"Y", "N", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("balance ") + c.balance + ", prenotes " + c.prenotes);
    test::TempDir dir;
    MemoryConsole con;
    Session s(con, dir.path());
    FileOptions o = s.PRM.options();
    o.sync = false;
    s.set_options(o);
    open_data_files(s);
    test::fixture_company(s);
    test::deposit_company(s);
    test::bank_setup(s, {.balance = c.balance, .prenotes = c.prenotes});
    std::string file;
    DepositRun run;
    ASSERT_TRUE(ach_file(s, "12/18/26", "12/21/26", &file, &run).ok());
    EXPECT_EQ(run.entries, c.entries);
    const std::string path = dir.file("dd.ach");
    ASSERT_TRUE(save_ach_file(*s.env, path, file).ok());
    const Checked r = run_checker(path, run);
    if (r.exit == 77) GTEST_SKIP() << r.output;
    EXPECT_EQ(r.exit, 0) << r.output;
  }
}

}  // namespace
}  // namespace pay
