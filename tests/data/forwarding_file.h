// An EnvFile that hands every call on to the file it wraps: the base of the
// test Envs that watch or interrupt what the record layer does to its files.
#pragma once

#include <memory>

#include "platform/env.h"

namespace pay::test {

class ForwardingFile : public EnvFile {
 public:
  explicit ForwardingFile(std::unique_ptr<EnvFile> f) : f_(std::move(f)) {}
  IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override { return f_->read(off, buf, n, got); }
  IoStatus write(uint64_t off, const void* buf, size_t n) override { return f_->write(off, buf, n); }
  IoStatus sync() override { return f_->sync(); }
  IoStatus truncate(uint64_t size) override { return f_->truncate(size); }
  IoStatus size(uint64_t* size) override { return f_->size(size); }
  IoStatus lock(uint64_t off, uint64_t len, LockKind k, bool wait) override { return f_->lock(off, len, k, wait); }
  IoStatus unlock(uint64_t off, uint64_t len) override { return f_->unlock(off, len); }
  bool locked_by_other(uint64_t off, uint64_t len) override { return f_->locked_by_other(off, len); }
  IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
    return f_->read_fresh(off, buf, n, got);
  }
  IoStatus revalidate() override { return f_->revalidate(); }

 private:
  std::unique_ptr<EnvFile> f_;
};

}  // namespace pay::test
