// An Env for tests that fails writes on demand, fills the disk, and simulates
// a power cut: every write not yet synced is dropped (or only some survive),
// and the boot id changes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/env.h"

namespace pay::test {

class FaultEnv : public EnvWrapper {
 public:
  FaultEnv() : EnvWrapper(posix_env()) {}

  // After `n` more successful writes, every write fails with `err`.
  void fail_writes_after(int n, int err = EIO) {
    writes_left_ = n;
    write_err_ = err;
  }
  void fail_syncs(bool on) { fail_sync_ = on; }
  void heal() {
    writes_left_ = -1;
    fail_sync_ = false;
  }
  // Everything fails from now on, as if the machine had stopped.
  void stop() { dead_ = true; }

  // The power fails in the middle of the next write to a file whose name ends
  // with `suffix`, at an offset >= min_off: only its first `bytes` bytes reach
  // the disk (a tear anywhere, not only at a sector boundary), and the machine
  // stops. power_cut() then starts the next boot.
  void tear_next_write(const std::string& suffix, uint64_t min_off, size_t bytes) {
    tear_suffix_ = suffix;
    tear_min_off_ = min_off;
    tear_bytes_ = bytes;
    tear_armed_ = true;
  }

  // Called before each write (path, offset), so a test can act at an exact
  // point of an operation.
  std::function<void(const std::string&, uint64_t)> before_write;
  // Called when a waiting lock request finds the lock taken, just before it
  // waits: a test learns that a station is blocked.
  std::function<void()> on_lock_wait;
  bool stopped() const { return dead_; }

  // Puts every file back to what was synced, plus (keep_fraction > 0) a random
  // part of the unsynced writes in their order, and starts a new boot.
  void power_cut(double keep_fraction, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (auto& [path, st] : files_) {
      std::string img = st.synced;
      for (auto& op : st.pending) {
        if (u(rng) >= keep_fraction) continue;
        if (op.truncate) {
          img.resize(op.off, '\0');
        } else {
          if (img.size() < op.off + op.data.size()) img.resize(op.off + op.data.size(), '\0');
          img.replace(op.off, op.data.size(), op.data);
        }
      }
      std::unique_ptr<EnvFile> f;
      if (base_->open_or_create(path, &f).ok()) {
        f->truncate(0);
        f->write(0, img.data(), img.size());
      }
      st.synced = img;
      st.pending.clear();
    }
    boot_++;
    dead_ = false;
    heal();
  }

  // The machine's own until the first power cut, then a new one for each.
  std::string boot_id() override {
    return boot_ == 1 ? base_->boot_id() : base_->boot_id() + "-after-cut-" + std::to_string(boot_);
  }

  IoStatus open(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    if (dead_) return IoStatus::Errno(EIO, "open " + p);
    IoStatus s = base_->open(p, o);
    if (s.ok()) wrap(p, o);
    return s;
  }
  IoStatus open_or_create(const std::string& p, std::unique_ptr<EnvFile>* o) override {
    if (dead_) return IoStatus::Errno(EIO, "open " + p);
    bool existed = base_->exists(p);
    IoStatus s = base_->open_or_create(p, o);
    if (s.ok()) {
      if (!existed) files_[p];  // a new file: nothing synced yet
      wrap(p, o);
    }
    return s;
  }

 private:
  struct Op {
    bool truncate;
    uint64_t off;
    std::string data;
  };
  struct State {
    std::string synced;
    std::vector<Op> pending;
  };

  class File : public EnvFile {
   public:
    File(FaultEnv* env, std::string path, std::unique_ptr<EnvFile> base)
        : env_(env), path_(std::move(path)), base_(std::move(base)) {}
    IoStatus read(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (env_->dead_) return IoStatus::Errno(EIO, "read");
      return base_->read(off, buf, n, got);
    }
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      if (env_->dead_) return IoStatus::Errno(EIO, "write");
      if (env_->before_write) env_->before_write(path_, off);
      if (env_->tear_armed_ && off >= env_->tear_min_off_ && path_.size() >= env_->tear_suffix_.size() &&
          path_.compare(path_.size() - env_->tear_suffix_.size(), std::string::npos, env_->tear_suffix_) == 0) {
        // What reached the platter: the synced image with the torn prefix.
        env_->tear_armed_ = false;
        const size_t k = std::min(n, env_->tear_bytes_);
        base_->write(off, buf, k);
        auto& st = env_->files_[path_];
        if (st.synced.size() < off + k) st.synced.resize(off + k, '\0');
        st.synced.replace(off, k, static_cast<const char*>(buf), k);
        env_->dead_ = true;
        return IoStatus::Errno(EIO, "write " + path_);
      }
      if (env_->writes_left_ == 0) return IoStatus::Errno(env_->write_err_, "write " + path_);
      if (env_->writes_left_ > 0) env_->writes_left_--;
      IoStatus s = base_->write(off, buf, n);
      if (s.ok()) env_->files_[path_].pending.push_back({false, off, std::string(static_cast<const char*>(buf), n)});
      return s;
    }
    IoStatus sync() override {
      if (env_->dead_ || env_->fail_sync_) return IoStatus::Errno(EIO, "sync " + path_);
      IoStatus s = base_->sync();
      if (s.ok()) {
        uint64_t sz = 0;
        base_->size(&sz);
        std::string img(sz, '\0');
        size_t got = 0;
        base_->read(0, img.data(), sz, &got);
        img.resize(got);
        auto& st = env_->files_[path_];
        st.synced = img;
        st.pending.clear();
      }
      return s;
    }
    IoStatus truncate(uint64_t size) override {
      if (env_->dead_) return IoStatus::Errno(EIO, "truncate");
      IoStatus s = base_->truncate(size);
      if (s.ok()) env_->files_[path_].pending.push_back({true, size, {}});
      return s;
    }
    IoStatus size(uint64_t* size) override { return base_->size(size); }
    IoStatus lock(uint64_t off, uint64_t len, LockKind k, bool wait) override {
      if (wait && env_->on_lock_wait) {
        IoStatus s = base_->lock(off, len, k, false);
        if (s.ok() || s.err != EAGAIN) return s;
        env_->on_lock_wait();
      }
      return base_->lock(off, len, k, wait);
    }
    IoStatus unlock(uint64_t off, uint64_t len) override { return base_->unlock(off, len); }
    bool locked_by_other(uint64_t off, uint64_t len) override { return base_->locked_by_other(off, len); }
    IoStatus read_fresh(uint64_t off, void* buf, size_t n, size_t* got) override {
      if (env_->dead_) return IoStatus::Errno(EIO, "read");
      return base_->read_fresh(off, buf, n, got);
    }
    IoStatus revalidate() override { return base_->revalidate(); }

   private:
    FaultEnv* env_;
    std::string path_;
    std::unique_ptr<EnvFile> base_;
  };

  void wrap(const std::string& p, std::unique_ptr<EnvFile>* o) {
    if (!files_.count(p)) {
      // Known for the first time: what is on disk now counts as synced.
      uint64_t sz = 0;
      (*o)->size(&sz);
      std::string img(sz, '\0');
      size_t got = 0;
      (*o)->read(0, img.data(), sz, &got);
      img.resize(got);
      files_[p].synced = img;
    }
    *o = std::make_unique<File>(this, p, std::move(*o));
  }

  std::map<std::string, State> files_;
  bool tear_armed_ = false;
  std::string tear_suffix_;
  uint64_t tear_min_off_ = 0;
  size_t tear_bytes_ = 0;
  int writes_left_ = -1;
  int write_err_ = EIO;
  bool fail_sync_ = false;
  bool dead_ = false;
  int boot_ = 1;
};

}  // namespace pay::test
