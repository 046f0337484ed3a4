// A list of one employee's records whose file cannot be read (a disk error,
// not the end of the records): the error is shown in the program-stop
// window, never taken for an employee without records.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "../data/forwarding_file.h"
#include "../data/test_util.h"

namespace pay {
namespace {

// Reads of files whose name ends with `suffix` fail with EIO once armed.
class ReadFaultEnv : public EnvWrapper {
 public:
  ReadFaultEnv() : EnvWrapper(posix_env()) {}
  std::string suffix;
  bool armed = false;

  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override { return wrap(p, base_->open(p, o), o); }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    return wrap(p, base_->open_or_create(p, o), o);
  }

 private:
  class File : public test::ForwardingFile {
   public:
    File(std::unique_ptr<EnvFile> f, ReadFaultEnv& env, bool watched)
        : ForwardingFile(std::move(f)), env_(env), watched_(watched) {}
    IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (failing()) return IoStatus::Errno(EIO, "read");
      return ForwardingFile::read(off, buf, n, got);
    }
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (failing()) return IoStatus::Errno(EIO, "read");
      return ForwardingFile::read_fresh(off, buf, n, got);
    }

   private:
    bool failing() const { return watched_ && env_.armed; }
    ReadFaultEnv& env_;
    bool watched_;
  };
  IoStatus wrap(const std::string& p, IoStatus st, std::unique_ptr<EnvFile>* o) {
    if (st.ok() && *o) {
      const bool watched = !suffix.empty() && p.size() >= suffix.size() && p.ends_with(suffix);
      *o = std::make_unique<File>(std::move(*o), *this, watched);
    }
    return st;
  }
};

TEST(ListReadError, AStandingAdjustmentsListThatCannotBeReadStopsWithTheError) {
  test::TempDir dir;
  ReadFaultEnv env;
  env.suffix = "MSTADJ.DAT";
  MemoryConsole con;
  Session s(con, dir.path(), &env);
  open_data_files(s);
  fixture::company(s);
  fixture::category(s, "DUES", "D");
  fixture::employee(s, "JD");
  fixture::standing(s, "JD", "DUES", "D", 5.0);
  // Another station opens the list: nothing of the file is in its cache.
  MemoryConsole other_con;
  Session other(other_con, dir.path(), &env);
  open_data_files(other);
  other.MST.CD = "JD";
  env.armed = true;
  // The first key is asked for by the stop window (whatever opens instead
  // of it is left at once).
  std::string shown;
  other_con.then([&] { shown = other_con.text(); });
  for (int i = 0; i < 4; ++i) other_con.push(kEsc);
  EXPECT_THROW(MSTADJTBL(other), ProgramEnd);
  EXPECT_NE(shown.find("FILE SYSTEM ERROR"), std::string::npos) << shown;
}

}  // namespace
}  // namespace pay
