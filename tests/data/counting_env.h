// An Env that counts the syncs of every file opened through it, whoever asks
// for them.
#pragma once

#include <memory>
#include <string>

#include "data/forwarding_file.h"
#include "platform/env.h"

namespace pay::test {

class CountingEnv : public EnvWrapper {
 public:
  CountingEnv() : EnvWrapper(posix_env()) {}
  long long syncs = 0;
  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override { return wrap(base_->open(p, o), o); }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    return wrap(base_->open_or_create(p, o), o);
  }

 private:
  struct File : ForwardingFile {
    File(CountingEnv* e, std::unique_ptr<EnvFile> b) : ForwardingFile(std::move(b)), env(e) {}
    IoStatus sync() override {
      env->syncs++;
      return ForwardingFile::sync();
    }
    CountingEnv* env;
  };
  IoStatus wrap(IoStatus st, std::unique_ptr<EnvFile>* o) {
    if (st.ok()) *o = std::make_unique<File>(this, std::move(*o));
    return st;
  }
};

}  // namespace pay::test
