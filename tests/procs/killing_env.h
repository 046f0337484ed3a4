// An Env for tests of crashes: it kills its own process (SIGKILL, as kill -9
// does) at the n-th change it makes to the files: a file created, written,
// synced, truncated or removed. Counting starts when it is armed.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "data/forwarding_file.h"
#include "platform/env.h"

namespace pay::test {

class KillingEnv : public EnvWrapper {
 public:
  explicit KillingEnv(int at) : EnvWrapper(posix_env()), at_(at) {}
  void arm() { armed_ = true; }
  void tick() {
    if (armed_ && ++done_ >= at_) kill(getpid(), SIGKILL);
  }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    tick();
    IoStatus s = base_->open_or_create(p, o);
    if (s.ok()) *o = std::make_unique<File>(this, std::move(*o));
    return s;
  }
  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    IoStatus s = base_->open(p, o);
    if (s.ok()) *o = std::make_unique<File>(this, std::move(*o));
    return s;
  }
  IoStatus remove(const std::string& p) override {
    tick();
    return base_->remove(p);
  }

 private:
  class File : public ForwardingFile {
   public:
    File(KillingEnv* env, std::unique_ptr<EnvFile> f) : ForwardingFile(std::move(f)), env_(env) {}
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      env_->tick();
      return ForwardingFile::write(off, buf, n);
    }
    IoStatus sync() override {
      env_->tick();
      return ForwardingFile::sync();
    }
    IoStatus truncate(uint64_t size) override {
      env_->tick();
      return ForwardingFile::truncate(size);
    }

   private:
    KillingEnv* env_;
  };
  int at_;
  int done_ = 0;
  bool armed_ = false;
};

}  // namespace pay::test
