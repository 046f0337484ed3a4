// An Env for tests of crashes: it kills its own process (SIGKILL, as kill -9
// does) at the n-th change it makes to the files: a file created, written,
// synced, truncated or removed. Counting starts when it is armed.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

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
  class File : public EnvFile {
   public:
    File(KillingEnv* env, std::unique_ptr<EnvFile> f) : env_(env), f_(std::move(f)) {}
    IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override { return f_->read(off, buf, n, got); }
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      env_->tick();
      return f_->write(off, buf, n);
    }
    IoStatus sync() override {
      env_->tick();
      return f_->sync();
    }
    IoStatus truncate(uint64_t size) override {
      env_->tick();
      return f_->truncate(size);
    }
    IoStatus size(uint64_t* size) override { return f_->size(size); }
    IoStatus lock(uint64_t off, uint64_t len, LockKind k, bool wait) override { return f_->lock(off, len, k, wait); }
    IoStatus unlock(uint64_t off, uint64_t len) override { return f_->unlock(off, len); }
    bool locked_by_other(uint64_t off, uint64_t len) override { return f_->locked_by_other(off, len); }
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override { return f_->read_fresh(off, buf, n, got); }
    IoStatus revalidate() override { return f_->revalidate(); }

   private:
    KillingEnv* env_;
    std::unique_ptr<EnvFile> f_;
  };
  int at_;
  int done_ = 0;
  bool armed_ = false;
};

}  // namespace pay::test
