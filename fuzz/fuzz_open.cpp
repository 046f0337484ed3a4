// Fuzz target: opening and using an employee file whose MSTEMP.DAT and
// MSTEMP.IDX come from the fuzzer.
//
// Input layout:
//   byte 0      flags: bit 0 recomputes every checksum before the files are
//               written (so the fuzzer reaches the code behind the checksum
//               tests: damaged trees, wrong counts, bad slot states); bit 1
//               leaves MSTEMP.IDX out; bits 4-7, when not zero, shrink the
//               page cache to that many pages (eviction under pressure).
//   bytes 1-3   length of the data-file part, little-endian, capped at what
//               is left;
//   bytes 4-11  a script of eight operations (each byte modulo the number of
//               operations), run first, so that writes also meet damaged
//               keys before any read has repaired them;
//   the rest    the data file, then the key file.
//
// Each input: open (46 -> build and open again), the script, then records, a
// forward and a backward scan, gets by key and by record number, a hold, an
// add, a put, a del and check. Any error code is acceptable. What is not: an
// operation that reports success and did something else, or reports failure
// and did it anyway (an add must add exactly one record; a del that fails
// must leave the record; a put that succeeds must have stored the record),
// unless the failure is 36 or 90, which say the file or the system is broken.
// Then the files are rebuilt and the same work runs again; after a successful
// build the keys must match the records throughout. A broken rule aborts, so
// the fuzzer keeps the input as a crash.
//
// LLVMFuzzerInitialize writes seeds (an empty file, 3 records, 40 records,
// a file left open with its dirty flag set, a key file missing) into the
// corpus directory when it is empty.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/crc32c.h"
#include "data/files.h"
#include "data/record_format.h"

namespace {

using pay::MstFile;

constexpr int kMaxSteps = 300;  // more than the records a capped input holds
// Inputs beyond this are not run: a few dozen records and a few key pages
// reach every code path, and small files keep each run short (tools/fuzz.sh
// passes the same bound as -max_len, so the corpus stays small too).
constexpr size_t kMaxInput = 24 * 1024;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Where this process writes its files; one directory per process, so that
// parallel fuzzing jobs stay apart.
std::string work_dir() {
  const char* t = std::getenv("TMPDIR");
  return std::string(t && *t ? t : "/tmp") + "/fuzz_open." + std::to_string(getpid());
}

void remove_work_dir() {
  std::error_code ec;
  std::filesystem::remove_all(work_dir(), ec);
}

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz_open: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

bool write_file(const std::string& path, const uint8_t* p, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(p, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t slot_size() {
  uint32_t s = 16;
  while (s < sizeof(pay::MstRec) + 6) s *= 2;
  return s;
}

// Recomputes the checksums the formats carry (see data/record_format.h).
void fix_checksums(std::vector<uint8_t>& dat, std::vector<uint8_t>& idx) {
  constexpr size_t kPage = 4096;
  if (dat.size() >= 52) put32(dat.data() + 48, pay::crc32c(dat.data(), 48));
  const uint32_t slot = slot_size();
  const size_t reclen = sizeof(pay::MstRec);
  for (size_t off = kPage, n = 1; off + slot <= dat.size(); off += slot, ++n) {
    uint8_t* s = dat.data() + off;
    if (s[0] != 'L' && s[0] != 'D') continue;
    uint8_t head[5];
    put32(head, uint32_t(n));
    head[4] = s[0];
    put32(s + 2, pay::crc32c(s + 6, reclen, pay::crc32c(head, 5)));
  }
  using pay::format::kHxCrc;
  if (idx.size() >= kHxCrc + 4) put32(idx.data() + kHxCrc, pay::crc32c(idx.data(), kHxCrc));
  for (size_t off = kPage; off + kPage <= idx.size(); off += kPage) {
    put32(idx.data() + off + 12, 0);
    put32(idx.data() + off + 12, pay::crc32c(idx.data() + off, kPage));
  }
}

// Live records counted straight from the slots; -1 when the scan fails.
int64_t live_slots(MstFile& f) {
  int64_t n = 0;
  f.scan([&](int32_t, const uint8_t*) { ++n; });
  return f.error() ? -1 : n;
}

// Walks the file forward in key order and counts the records; -1 when the
// walk stops on an error or runs past kMaxSteps. *ordered tells whether the
// codes came in key order (which only counts against a sound file).
int64_t forward_scan(MstFile& f, bool* ordered) {
  *ordered = true;
  f.set_start(f.KEY);
  std::string last;
  int64_t n = 0;
  for (int i = 0; i < kMaxSteps; ++i) {
    f.next();
    if (f.error() == pay::kEndOfFile) return n;
    if (f.error()) return -1;
    std::string cd = pay::upper(f.CD.view());
    for (char& c : cd)
      if (c == '\0') c = ' ';  // the key stores a zero byte as a blank
    if (n > 0 && cd < last) *ordered = false;
    last = cd;
    ++n;
  }
  return -1;
}

// A write that fails because the data file turns out to be damaged (or the
// system fails) may have done its part already; the error says so.
bool damaged(int rc) { return rc == pay::kInvalidFile || rc == pay::kSystemError; }

// Operations a script can run; each checks what it can know for sure.
struct Checker {
  MstFile& f;
  const uint8_t* data;
  size_t size;
  bool sound;  // the keys were just rebuilt: they must agree with the records

  void scan_forward() {
    int64_t count = f.records();
    int64_t keyed = f.records(f.KEY);
    bool ordered = true;
    int64_t seen = forward_scan(f, &ordered);
    if (sound && seen >= 0) {
      if (!ordered) broken("forward scan out of key order");
      if (seen != count || seen != keyed)
        broken("counts disagree", "scan " + std::to_string(seen) + ", records() " + std::to_string(count) +
                                      ", records(KEY) " + std::to_string(keyed));
    }
  }

  void scan_backward() {
    bool ordered;
    int64_t seen = sound ? forward_scan(f, &ordered) : -1;
    f.set_end(f.KEY);
    int64_t back = 0;
    for (int i = 0; i < kMaxSteps; ++i) {
      f.previous();
      if (f.error()) break;
      ++back;
    }
    if (sound && seen >= 0 && f.error() == pay::kEndOfFile && back != seen)
      broken("backward scan saw a different number of records",
             std::to_string(back) + " against " + std::to_string(seen));
  }

  void get_by_key() {
    f.clear();
    f.CD = std::string_view(reinterpret_cast<const char*>(data), size < 3 ? size : 3);
    f.get(f.KEY);
    f.clear();
    f.CD = "~~~";
    f.get(f.KEY);
    if (sound && f.error() == 0 && !(f.CD == "~~~")) broken("get by key returned another key");
  }

  void positions() {
    f.clear();
    f.CD = "B";
    f.set(f.KEY);
    f.skip(3);
    f.eof();
    f.bof();
    f.next();
    f.previous();
    f.set(f.KEY, 2);
    f.next();
  }

  void get_by_number() {
    int64_t count = f.records();
    int32_t from_input = 0;
    if (size >= 8) std::memcpy(&from_input, data + size - 4, 4);
    const int32_t numbers[] = {1, 2, 3, int32_t(count), int32_t(count + 1), from_input, 0, -1, 0x7fffffff};
    for (int32_t rn : numbers) {
      f.get(rn);
      if (f.error() == 0 && f.pointer() != rn) broken("get by number moved the pointer elsewhere");
    }
  }

  void hold_and_release() {
    f.hold();
    f.get(1);
    f.release();
  }

  void add() {
    int64_t before = live_slots(f);
    f.clear();
    f.CD = "FZZ";
    f.NM = "FUZZ ADDED";
    f.add();
    const int rc = f.error();
    int64_t after = live_slots(f);
    if (before >= 0 && after >= 0) {
      if (rc == 0 && after != before + 1)
        broken("add reported success but the records went from",
               std::to_string(before) + " to " + std::to_string(after));
      if (rc != 0 && !damaged(rc) && after != before)
        broken("add reported failure but the records went from",
               std::to_string(before) + " to " + std::to_string(after) + " (" + std::to_string(rc) + ")");
    }
    if (sound && rc == 0) {
      f.clear();
      f.CD = "FZZ";
      f.get(f.KEY);
      if (f.error() != 0) broken("the added record is not found by its key", f.error_text());
    }
  }

  void put() {
    f.get(1);
    if (f.error() != 0) return;
    f.NM = "FUZZ CHANGED";
    f.CD = "FZY";
    f.put();
    const int rc = f.error();
    f.get(1);
    if (rc == 0 && f.error() == 0 && !(f.NM == "FUZZ CHANGED"))
      broken("put reported success but the record was not changed");
  }

  void del() {
    const int32_t rn = size >= 2 ? 1 + data[size - 1] % 4 : 2;
    f.get(rn);
    if (f.error() != 0) return;
    f.del();
    const int rc = f.error();
    f.get(rn);
    if (rc == 0 && f.error() != pay::kRecordNotFound) broken("a deleted record can still be read");
    if (rc != 0 && !damaged(rc) && f.error() == pay::kRecordNotFound)
      broken("del reported failure but the record is gone", std::to_string(rc));
  }

  void check() {
    std::vector<std::string> problems = f.check();
    if (sound && !problems.empty()) {
      std::string all;
      for (const auto& p : problems) all += p + "; ";
      broken("check found problems on a rebuilt file", all);
    }
  }

  void reopen() {
    f.close();
    f.open();
    if (f.error() == pay::kRebuildKeys) {
      f.build();
      f.open();
    }
    if (sound && f.error() != 0) broken("reopening a sound file failed", f.error_text());
  }

  // Runs operation `op`; false when the file is no longer open.
  bool run(int op) {
    switch (op) {
      case 0: scan_forward(); break;
      case 1: scan_backward(); break;
      case 2: get_by_key(); break;
      case 3: get_by_number(); break;
      case 4: add(); break;
      case 5: put(); break;
      case 6: del(); break;
      case 7: positions(); break;
      case 8: hold_and_release(); break;
      case 9: check(); break;
      default: reopen(); break;
    }
    return f.is_open();
  }
  static constexpr int kOps = 11;
};

// The script, then every operation once.
void exercise(MstFile& f, const uint8_t* script, const uint8_t* data, size_t size, bool sound) {
  Checker c{f, data, size, sound};
  for (int i = 0; i < 8; ++i)
    if (!c.run(script[i] % Checker::kOps)) return;
  for (int op = 0; op < Checker::kOps - 1; ++op)
    if (!c.run(op)) return;
  c.check();
}

// The files of one input live for a moment: making them durable would only
// cost time (a sync is milliseconds, most of a run), so syncs succeed at once.
class NoSyncEnv : public pay::EnvWrapper {
 public:
  NoSyncEnv() : EnvWrapper(pay::posix_env()) {}
  pay::IoStatus open(const std::string& p, std::unique_ptr<pay::EnvFile>* o) override {
    return wrap(base_->open(p, o), o);
  }
  pay::IoStatus open_or_create(const std::string& p, std::unique_ptr<pay::EnvFile>* o) override {
    return wrap(base_->open_or_create(p, o), o);
  }
  pay::IoStatus sync_dir(const std::string&) override { return {}; }

 private:
  struct File : pay::EnvFile {
    explicit File(std::unique_ptr<pay::EnvFile> b) : base(std::move(b)) {}
    pay::IoStatus read(uint64_t o, void* b, size_t n, size_t* g) override { return base->read(o, b, n, g); }
    pay::IoStatus write(uint64_t o, const void* b, size_t n) override { return base->write(o, b, n); }
    pay::IoStatus sync() override { return {}; }
    pay::IoStatus truncate(uint64_t n) override { return base->truncate(n); }
    pay::IoStatus size(uint64_t* n) override { return base->size(n); }
    pay::IoStatus lock(uint64_t o, uint64_t l, pay::LockKind k, bool w) override { return base->lock(o, l, k, w); }
    pay::IoStatus unlock(uint64_t o, uint64_t l) override { return base->unlock(o, l); }
    bool locked_by_other(uint64_t o, uint64_t l) override { return base->locked_by_other(o, l); }
    std::unique_ptr<pay::EnvFile> base;
  };
  static pay::IoStatus wrap(pay::IoStatus st, std::unique_ptr<pay::EnvFile>* o) {
    if (st.ok()) *o = std::make_unique<File>(std::move(*o));
    return st;
  }
};

NoSyncEnv* no_sync_env() {
  static NoSyncEnv env;
  return &env;
}

pay::FileOptions options_for(const std::string& dir, uint8_t flags) {
  pay::FileOptions o;
  o.env = no_sync_env();
  o.dir = dir;
  o.sync = false;
  o.hold_wait = 0;
  if (flags >> 4) o.cache_pages = flags >> 4;
  return o;
}

// One fuzz input: the files as given, then rebuilt.
void run(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 12;
  if (size < kHead || size > kMaxInput) return;
  const uint8_t flags = data[0];
  size_t dlen = data[1] | (size_t(data[2]) << 8) | (size_t(data[3]) << 16);
  const uint8_t* script = data + 4;
  const uint8_t* body = data + kHead;
  size_t blen = size - kHead;
  if (dlen > blen) dlen = blen;
  std::vector<uint8_t> dat(body, body + dlen), idx(body + dlen, body + blen);
  if (flags & 1) fix_checksums(dat, idx);

  const std::string dir = work_dir();
  mkdir(dir.c_str(), 0700);
  const std::string dat_path = dir + "/MSTEMP.DAT", idx_path = dir + "/MSTEMP.IDX";
  if (!write_file(dat_path, dat.data(), dat.size())) broken("cannot write", dat_path);
  if (flags & 2) {
    std::remove(idx_path.c_str());
  } else if (!write_file(idx_path, idx.data(), idx.size())) {
    broken("cannot write", idx_path);
  }

  {
    MstFile f;
    f.set_options(options_for(dir, flags));
    f.open();
    if (f.error() == pay::kRebuildKeys) {
      f.build();
      f.open();
    }
    if (f.error() == 0) exercise(f, script, body, blen, false);
    f.close();
  }
  {
    MstFile f;
    f.set_options(options_for(dir, flags));
    f.build();
    if (f.error() != 0) return;
    f.open();
    if (f.error() != 0) broken("open failed right after a successful build", f.error_text());
    std::vector<std::string> problems = f.check();
    if (!problems.empty()) broken("check found problems right after a build", problems.front());
    exercise(f, script, body, blen, true);
    f.close();
  }
}

// ---------------------------------------------------------------- seeds

std::vector<uint8_t> seed_from(const std::string& dir, uint8_t flags, bool with_idx = true) {
  std::vector<uint8_t> dat = read_file(dir + "/MSTEMP.DAT");
  std::vector<uint8_t> idx = with_idx ? read_file(dir + "/MSTEMP.IDX") : std::vector<uint8_t>();
  std::vector<uint8_t> in = {
      flags, uint8_t(dat.size()), uint8_t(dat.size() >> 8), uint8_t(dat.size() >> 16), 4, 0, 6, 3, 5, 1, 10,
      2};  // add, scan, del, get, put, scan back, reopen, get
  in.insert(in.end(), dat.begin(), dat.end());
  in.insert(in.end(), idx.begin(), idx.end());
  return in;
}

void fill_employee(MstFile& f, int i) {
  f.clear();
  std::string cd = {char('A' + i / 100 % 26), char('0' + i / 10 % 10), char('0' + i % 10)};
  f.CD = cd;
  f.NM = "EMPLOYEE " + std::to_string(i);
  f.CITY = "SPRINGFIELD";
  f.MSTSTATE = "IL";
  f.FILESTAT = i % 2 ? "M" : "S";
  f.TAXEXEMPTS = i % 4;
  f.GROSS = 1000.0 + i;
}

// Writes the seed inputs into `corpus`; nothing when it already has files.
void write_seeds(const std::string& corpus) {
  std::error_code ec;
  if (!std::filesystem::is_directory(corpus, ec) || !std::filesystem::is_empty(corpus, ec)) return;
  const std::string dir = work_dir() + ".seed";
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  pay::FileOptions o;
  o.env = no_sync_env();
  o.dir = dir;
  o.sync = false;
  int serial = 0;
  auto save = [&](const std::vector<uint8_t>& in, const std::string& name) {
    write_file(corpus + "/seed-" + std::to_string(++serial) + "-" + name, in.data(), in.size());
  };
  for (int n : {0, 3, 40}) {
    MstFile f;
    f.set_options(o);
    f.create();
    f.open();
    for (int i = 0; i < n; ++i) {
      fill_employee(f, i * 7 % (n ? n : 1));
      f.add();
    }
    if (n == 3) {
      // Still open: the key file carries its dirty flag.
      save(seed_from(dir, 0), "open-3");
      f.get(2);
      f.del();
    }
    f.close();
    std::string tag = std::to_string(n);
    save(seed_from(dir, 0), tag);
    save(seed_from(dir, 1), tag + "-fixed");
    if (n == 3) {
      save(seed_from(dir, 0, false), "3-no-keys");
      save(seed_from(dir, 0x21), "3-small-cache");
    }
    if (n == 40) save(seed_from(dir, 0x11), "40-small-cache");
  }
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  mkdir(work_dir().c_str(), 0700);
  std::atexit(remove_work_dir);
  for (int i = 1; i < *argc; ++i) {
    const char* a = (*argv)[i];
    if (a[0] != '-') {
      write_seeds(a);
      break;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run(data, size);
  return 0;
}
