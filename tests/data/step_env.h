// An Env for tests that numbers the steps that change files (each write,
// sync and truncate through it) and fails one of them: only that step, as a
// passing fault, or that step and every call after it, as when the
// connection to the file server is lost (reads, locks and all).
#pragma once

#include <cerrno>
#include <memory>
#include <string>

#include "data/forwarding_file.h"
#include "platform/env.h"

namespace pay::test {

class StepEnv : public EnvWrapper {
 public:
  enum Mode { Pass, Once, Gone };
  StepEnv() : EnvWrapper(posix_env()) {}

  // Counts from 0 again; step `at` fails as `mode` says (Pass: none does).
  void arm(Mode mode, int at) {
    mode_ = mode;
    at_ = at;
    steps = 0;
    gone_ = false;
  }
  int steps = 0;  // steps since arm()

  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    if (gone_) return IoStatus::Errno(ESTALE, "open " + p);
    return wrap(base_->open(p, o), o);
  }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    if (gone_) return IoStatus::Errno(ESTALE, "open " + p);
    return wrap(base_->open_or_create(p, o), o);
  }
  IoStatus remove(const std::string& p) override { return gone_ ? IoStatus::Errno(ESTALE, p) : base_->remove(p); }
  IoStatus rename(const std::string& f, const std::string& t) override {
    return gone_ ? IoStatus::Errno(ESTALE, f) : base_->rename(f, t);
  }
  IoStatus sync_dir(const std::string& d) override { return gone_ ? IoStatus::Errno(ESTALE, d) : base_->sync_dir(d); }

 private:
  // Whether the step now taken fails.
  bool fails() {
    if (gone_) return true;
    const bool hit = mode_ != Pass && steps == at_;
    steps++;
    if (hit && mode_ == Gone) gone_ = true;
    return hit;
  }
  struct File : ForwardingFile {
    File(StepEnv* e, std::unique_ptr<EnvFile> b) : ForwardingFile(std::move(b)), env(e) {}
    IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
      return env->gone_ ? IoStatus::Errno(ESTALE, "read") : ForwardingFile::read(off, buf, n, got);
    }
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
      return env->gone_ ? IoStatus::Errno(ESTALE, "read") : ForwardingFile::read_fresh(off, buf, n, got);
    }
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      return env->fails() ? IoStatus::Errno(env->err(), "write") : ForwardingFile::write(off, buf, n);
    }
    IoStatus sync() override { return env->fails() ? IoStatus::Errno(env->err(), "sync") : ForwardingFile::sync(); }
    IoStatus truncate(uint64_t size) override {
      return env->fails() ? IoStatus::Errno(env->err(), "truncate") : ForwardingFile::truncate(size);
    }
    IoStatus size(uint64_t* size) override {
      return env->gone_ ? IoStatus::Errno(ESTALE, "stat") : ForwardingFile::size(size);
    }
    IoStatus lock(uint64_t off, uint64_t len, LockKind k, bool wait) override {
      return env->gone_ ? IoStatus::Errno(ESTALE, "lock") : ForwardingFile::lock(off, len, k, wait);
    }
    StepEnv* env;
  };
  int err() const { return mode_ == Gone ? ESTALE : EIO; }
  IoStatus wrap(IoStatus st, std::unique_ptr<EnvFile>* o) {
    if (st.ok()) *o = std::make_unique<File>(this, std::move(*o));
    return st;
  }
  Mode mode_ = Pass;
  int at_ = -1;
  bool gone_ = false;
};

}  // namespace pay::test
