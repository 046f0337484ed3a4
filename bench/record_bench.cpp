// Record layer against SQLite on the pay-line workload.
//
//   record_bench [records] [parent-dir]
//
// records defaults to 1,000,000 (2,000 employees x 25 pay dates x 20 lines);
// the files go to a fresh directory under parent-dir (default $TMPDIR or
// /tmp), removed at the end. Both sides run the same workloads, one after the
// other: our side in a forked child, so that its peak memory is measured
// alone, then SQLite in this process.
//
// One line per workload:
//   bench <name> ours_ms=<n> sqlite_ms=<n> ratio=<ours/sqlite>
// then `bench file_mb=<n> sqlite_file_mb=<n>` and `bench rss_max_mb=<n>`
// (the peak resident memory of our side).
//
// Each side folds what it reads into a checksum (every field of every record
// read, in the order read); the two must agree, or the program says so and
// exits 1. Speed never fails it.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/dates.h"
#include "data/field.h"
#include "data/files.h"

namespace {

using pay::TadFile;

constexpr int kLines = 20;
constexpr int kDates = 25;
constexpr int kGets = 200000;
constexpr int kPages = 100000;
constexpr int kPageLen = 12;
constexpr int kDurable = 10000;

const char* const kNames[kLines] = {"FED",     "SO SEC",  "MEDI",     "401K",   "STATE", "LOCAL", "SDI",
                                    "UNION",   "HEALTH",  "DENTAL",   "VISION", "LIFE",  "LOAN",  "GARNISH",
                                    "CHARITY", "REGULAR", "OVERTIME", "BONUS",  "COMM",  "TIPS"};
const char* const kKinds[3] = {"D", "E", "T"};

// The workload: record i is line i % 20 of employee (i / 20) % E on pay date
// i / (20 * E), so adds go pay run by pay run, as a payroll adds them.
struct Workload {
  int64_t n = 0;
  int employees = 0;
  std::vector<std::string> dates;  // " 1/05/26", weekly
  std::vector<std::string> codes;  // "AAA", "AAB", ...

  explicit Workload(int64_t records) : n(records) {
    employees = int(std::max<int64_t>(1, (records + kLines * kDates - 1) / (kLines * kDates)));
    int m = 1, d = 5;
    for (int i = 0; i < kDates; ++i) {
      dates.push_back(pay::format_date(2026, m, d));
      d += 7;
      if (d > pay::days_in_month(2026, m)) d -= pay::days_in_month(2026, m), ++m;
    }
    for (int e = 0; e < employees; ++e) {
      std::string c(3, 'A');
      for (int k = 2, v = e; k >= 0; --k, v /= 26) c[k] = char('A' + v % 26);
      codes.push_back(c);
    }
  }
  const std::string& date(int64_t i) const { return dates[size_t(i / (kLines * employees))]; }
  const std::string& code(int64_t i) const { return codes[size_t((i / kLines) % employees)]; }
  static int line(int64_t i) { return int(i % kLines); }
  static const char* name(int64_t i) { return kNames[line(i)]; }
  static const char* kind(int64_t i) { return kKinds[line(i) % 3]; }
  static int64_t cents(int64_t i) { return (i * 7919) % 250000 + 1; }  // 0.01 .. 2500.00
};

// Order-sensitive checksum of the records read.
struct Sum {
  uint64_t h = 1469598103934665603ull;
  uint64_t count = 0;
  void text(const char* p, size_t n) {
    while (n && p[n - 1] == ' ') --n;
    for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  }
  void num(int64_t v) { h = (h ^ uint64_t(v)) * 1099511628211ull; }
};

struct Result {
  double ms[6] = {};      // add, get, scan, page, durable_add, durable_put
  uint64_t sums[6] = {};  // checksums of what the reads saw
  uint64_t counts[6] = {};
  uint64_t failures = 0;  // operations that reported an error they should not have
  uint64_t file_bytes = 0;
};
const char* const kWork[6] = {"add", "get", "scan", "page", "durable_add", "durable_put"};
constexpr int kWorks = 6;

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

uint64_t file_size(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// ---------------------------------------------------------------- ours

void fill(TadFile& t, const Workload& w, int64_t i) {
  t.clear();
  t.CD = w.code(i);
  t.DT = w.date(i);
  t.DEDUCTADD = Workload::kind(i);
  t.ADJNM = Workload::name(i);
  t.ADJAMT.set_scaled(Workload::cents(i));
}

void fold(Sum& s, const TadFile& t) {
  s.text(t.CD.b.data(), t.CD.width);
  s.text(t.DT.b.data(), t.DT.width);
  s.text(t.DEDUCTADD.b.data(), t.DEDUCTADD.width);
  s.text(t.ADJNM.b.data(), t.ADJNM.width);
  s.num(t.ADJAMT.scaled());
  s.count++;
}

Result run_ours(const Workload& w, const std::vector<int64_t>& picks, const std::string& dir) {
  Result r;
  pay::FileOptions o;
  o.dir = dir + "/ours";
  o.sync = false;
  std::filesystem::create_directories(o.dir);
  TadFile t;
  t.set_options(o);
  t.create();
  t.open();
  if (t.error()) {
    std::fprintf(stderr, "ours: open: %d %s\n", t.error(), t.error_text().c_str());
    r.failures++;
    return r;
  }

  auto t0 = std::chrono::steady_clock::now();
  // Batches of 1,000, as SQLite's transactions.
  for (int64_t i = 0; i < w.n; ++i) {
    if (i % 1000 == 0) t.begin_batch();
    fill(t, w, i);
    t.add();
    if (t.error()) r.failures++;
    if (i % 1000 == 999 || i == w.n - 1) t.end_batch();
  }
  r.ms[0] = ms_since(t0);
  r.counts[0] = uint64_t(t.records());

  Sum s;
  t0 = std::chrono::steady_clock::now();
  for (int g = 0; g < kGets; ++g) {
    int64_t i = picks[size_t(g)];
    t.clear();
    t.DT = w.date(i);
    t.CD = w.code(i);
    t.ADJNM = Workload::name(i);
    t.get(t.TADKEY2);
    if (t.error() != 0) r.failures++;
    fold(s, t);
  }
  r.ms[1] = ms_since(t0);
  r.sums[1] = s.h;
  r.counts[1] = s.count;

  s = {};
  t0 = std::chrono::steady_clock::now();
  t.set_start(t.TADKEY3);
  for (;;) {
    t.next();
    if (t.error()) break;
    fold(s, t);
  }
  r.ms[2] = ms_since(t0);
  if (t.error() != pay::kEndOfFile) r.failures++;
  r.sums[2] = s.h;
  r.counts[2] = s.count;

  s = {};
  t0 = std::chrono::steady_clock::now();
  for (int p = 0; p < kPages; ++p) {
    int64_t i = picks[size_t(p)];
    t.clear();
    t.DT = w.date(i);
    t.CD = w.code(i);
    t.ADJNM = Workload::name(i);
    t.set(t.TADKEY2);
    for (int k = 0; k < kPageLen; ++k) {
      t.next();
      if (t.error()) {
        if (t.error() != pay::kEndOfFile) r.failures++;
        break;
      }
      fold(s, t);
    }
  }
  r.ms[3] = ms_since(t0);
  r.sums[3] = s.h;
  r.counts[3] = s.count;
  t.close();
  r.file_bytes = file_size(t.path()) + file_size(t.key_path());

  pay::FileOptions d = o;
  d.dir = dir + "/ours_durable";
  d.sync = true;
  std::filesystem::create_directories(d.dir);
  TadFile u;
  u.set_options(d);
  u.create();
  u.open();
  int64_t m = std::min<int64_t>(kDurable, w.n);
  t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < m; ++i) {
    fill(u, w, i);
    u.add();
    if (u.error()) r.failures++;
  }
  r.ms[4] = ms_since(t0);
  r.counts[4] = uint64_t(u.records());
  // Durable rewrites of the records just added: each amount goes up a cent.
  t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < m; ++i) {
    u.get(int32_t(i + 1));
    u.ADJAMT.set_scaled(Workload::cents(i) + 1);
    u.put();
    if (u.error())
      r.failures++;
    else
      r.counts[5]++;
  }
  r.ms[5] = ms_since(t0);
  u.close();
  return r;
}

// ---------------------------------------------------------------- SQLite

struct Db {
  sqlite3* db = nullptr;
  bool ok = true;
  ~Db() {
    if (db) sqlite3_close(db);
  }
  void exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, msg ? msg : "?");
      ok = false;
    }
    sqlite3_free(msg);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
      ok = false;
    }
    return st;
  }
  // Warns when a query would sort instead of walking an index.
  void expect_index(const char* sql) {
    std::string q = std::string("EXPLAIN QUERY PLAN ") + sql;
    sqlite3_stmt* st = prepare(q.c_str());
    if (!st) return;
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
      plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("; ");
    sqlite3_finalize(st);
    if (plan.find("INDEX") == std::string::npos || plan.find("TEMP B-TREE") != std::string::npos)
      std::fprintf(stderr, "sqlite: %s does not walk an index: %s\n", sql, plan.c_str());
  }
};

bool open_db(Db& d, const std::string& path, const char* sync) {
  if (sqlite3_open(path.c_str(), &d.db) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: open %s: %s\n", path.c_str(), sqlite3_errmsg(d.db));
    return false;
  }
  d.exec("PRAGMA journal_mode=WAL");
  d.exec(sync);
  d.exec("PRAGMA cache_size=-16384");
  d.exec("PRAGMA mmap_size=0");
  d.exec(
      "CREATE TABLE tad(cd TEXT COLLATE NOCASE, dt TEXT COLLATE NOCASE, deductadd TEXT COLLATE NOCASE,"
      " adjnm TEXT COLLATE NOCASE, adjamt INTEGER)");
  d.exec("CREATE INDEX tadkey ON tad(cd, dt, deductadd)");
  d.exec("CREATE INDEX tadkey1 ON tad(dt, cd, deductadd)");
  d.exec("CREATE INDEX tadkey2 ON tad(dt, cd, adjnm)");
  d.exec("CREATE INDEX tadkey3 ON tad(cd, adjnm, dt)");
  return d.ok;
}

void bind_text(sqlite3_stmt* st, int col, std::string_view v) {
  sqlite3_bind_text(st, col, v.data(), int(v.size()), SQLITE_STATIC);
}

void bind_record(sqlite3_stmt* st, const Workload& w, int64_t i) {
  bind_text(st, 1, w.code(i));
  bind_text(st, 2, w.date(i));
  bind_text(st, 3, Workload::kind(i));
  bind_text(st, 4, Workload::name(i));
  sqlite3_bind_int64(st, 5, Workload::cents(i));
}

void fold_row(Sum& s, sqlite3_stmt* st) {
  for (int c = 0; c < 4; ++c) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    s.text(p ? p : "", size_t(sqlite3_column_bytes(st, c)));
  }
  s.num(sqlite3_column_int64(st, 4));
  s.count++;
}

const char* const kInsert = "INSERT INTO tad(cd, dt, deductadd, adjnm, adjamt) VALUES(?,?,?,?,?)";
const char* const kGet = "SELECT cd, dt, deductadd, adjnm, adjamt FROM tad WHERE dt=? AND cd=? AND adjnm=?";
const char* const kScan = "SELECT cd, dt, deductadd, adjnm, adjamt FROM tad ORDER BY cd, adjnm, dt";
const char* const kPage =
    "SELECT cd, dt, deductadd, adjnm, adjamt FROM tad WHERE (dt, cd, adjnm) >= (?,?,?)"
    " ORDER BY dt, cd, adjnm LIMIT 12";

Result run_sqlite(const Workload& w, const std::vector<int64_t>& picks, const std::string& dir) {
  Result r;
  Db d;
  std::string path = dir + "/sqlite.db";
  if (!open_db(d, path, "PRAGMA synchronous=OFF")) {
    r.failures++;
    return r;
  }
  sqlite3_stmt* ins = d.prepare(kInsert);
  sqlite3_stmt* begin = d.prepare("BEGIN");
  sqlite3_stmt* commit = d.prepare("COMMIT");
  auto t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < w.n; ++i) {
    if (i % 1000 == 0) {
      sqlite3_step(begin);
      sqlite3_reset(begin);
    }
    bind_record(ins, w, i);
    if (sqlite3_step(ins) != SQLITE_DONE) r.failures++;
    sqlite3_reset(ins);
    if (i % 1000 == 999 || i == w.n - 1) {
      if (sqlite3_step(commit) != SQLITE_DONE) r.failures++;
      sqlite3_reset(commit);
    }
  }
  r.ms[0] = ms_since(t0);
  sqlite3_finalize(ins);
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  {
    sqlite3_stmt* c = d.prepare("SELECT count(*) FROM tad");
    if (sqlite3_step(c) == SQLITE_ROW) r.counts[0] = uint64_t(sqlite3_column_int64(c, 0));
    sqlite3_finalize(c);
  }
  d.expect_index(kGet);
  d.expect_index(kScan);
  d.expect_index(kPage);

  sqlite3_stmt* get = d.prepare(kGet);
  Sum s;
  t0 = std::chrono::steady_clock::now();
  for (int g = 0; g < kGets; ++g) {
    int64_t i = picks[size_t(g)];
    bind_text(get, 1, w.date(i));
    bind_text(get, 2, w.code(i));
    bind_text(get, 3, Workload::name(i));
    if (sqlite3_step(get) == SQLITE_ROW)
      fold_row(s, get);
    else
      r.failures++;
    sqlite3_reset(get);
  }
  r.ms[1] = ms_since(t0);
  r.sums[1] = s.h;
  r.counts[1] = s.count;
  sqlite3_finalize(get);

  sqlite3_stmt* scan = d.prepare(kScan);
  s = {};
  t0 = std::chrono::steady_clock::now();
  int rc;
  while ((rc = sqlite3_step(scan)) == SQLITE_ROW) fold_row(s, scan);
  r.ms[2] = ms_since(t0);
  if (rc != SQLITE_DONE) r.failures++;
  r.sums[2] = s.h;
  r.counts[2] = s.count;
  sqlite3_finalize(scan);

  sqlite3_stmt* page = d.prepare(kPage);
  s = {};
  t0 = std::chrono::steady_clock::now();
  for (int p = 0; p < kPages; ++p) {
    int64_t i = picks[size_t(p)];
    bind_text(page, 1, w.date(i));
    bind_text(page, 2, w.code(i));
    bind_text(page, 3, Workload::name(i));
    while ((rc = sqlite3_step(page)) == SQLITE_ROW) fold_row(s, page);
    if (rc != SQLITE_DONE) r.failures++;
    sqlite3_reset(page);
  }
  r.ms[3] = ms_since(t0);
  r.sums[3] = s.h;
  r.counts[3] = s.count;
  sqlite3_finalize(page);
  sqlite3_close(d.db);
  d.db = nullptr;
  r.file_bytes = file_size(path) + file_size(path + "-wal");

  Db dd;
  if (!open_db(dd, dir + "/sqlite_durable.db", "PRAGMA synchronous=FULL")) {
    r.failures++;
    return r;
  }
  ins = dd.prepare(kInsert);
  int64_t m = std::min<int64_t>(kDurable, w.n);
  t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < m; ++i) {
    bind_record(ins, w, i);
    if (sqlite3_step(ins) != SQLITE_DONE) r.failures++;
    sqlite3_reset(ins);
  }
  r.ms[4] = ms_since(t0);
  sqlite3_finalize(ins);
  sqlite3_stmt* upd = dd.prepare("UPDATE tad SET adjamt = ? WHERE rowid = ?");
  t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < m; ++i) {
    sqlite3_bind_int64(upd, 1, Workload::cents(i) + 1);
    sqlite3_bind_int64(upd, 2, i + 1);
    if (sqlite3_step(upd) != SQLITE_DONE || sqlite3_changes(dd.db) != 1)
      r.failures++;
    else
      r.counts[5]++;
    sqlite3_reset(upd);
  }
  r.ms[5] = ms_since(t0);
  sqlite3_finalize(upd);
  {
    sqlite3_stmt* c = dd.prepare("SELECT count(*) FROM tad");
    if (sqlite3_step(c) == SQLITE_ROW) r.counts[4] = uint64_t(sqlite3_column_int64(c, 0));
    sqlite3_finalize(c);
  }
  return r;
}

// Runs our side in a child; its result comes back through a pipe and its
// peak memory through wait4.
bool run_ours_in_child(const Workload& w, const std::vector<int64_t>& picks, const std::string& dir, Result* out,
                       long* maxrss_kb) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    Result r = run_ours(w, picks, dir);
    const char* p = reinterpret_cast<const char*>(&r);
    size_t left = sizeof r;
    while (left) {
      ssize_t k = write(fds[1], p, left);
      if (k <= 0) _exit(2);
      p += k;
      left -= size_t(k);
    }
    _exit(0);
  }
  close(fds[1]);
  char* p = reinterpret_cast<char*>(out);
  size_t got = 0;
  while (got < sizeof *out) {
    ssize_t k = read(fds[0], p + got, sizeof *out - got);
    if (k <= 0) break;
    got += size_t(k);
  }
  close(fds[0]);
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) return false;
  *maxrss_kb = ru.ru_maxrss;
  return got == sizeof *out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t n = 1000000;
  if (argc > 1) {
    char* end = nullptr;
    n = std::strtoll(argv[1], &end, 10);
    if (!end || *end || n < 1 || n > 50000000) {
      std::fprintf(stderr, "usage: record_bench [records 1..50000000] [parent-dir]\n");
      return 2;
    }
  }
  std::string parent = argc > 2 ? argv[2] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string tmpl = parent + "/record_bench.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string dir = buf.data();

  Workload w(n);
  std::vector<int64_t> picks(std::max(kGets, kPages));
  std::mt19937_64 rng(20260105);
  std::uniform_int_distribution<int64_t> pick(0, n - 1);
  for (auto& p : picks) p = pick(rng);

  Result ours, lite;
  long rss_kb = 0;
  bool child_ok = run_ours_in_child(w, picks, dir, &ours, &rss_kb);
  if (child_ok) lite = run_sqlite(w, picks, dir);

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!child_ok) {
    std::fprintf(stderr, "our side did not finish\n");
    return 1;
  }

  for (int k = 0; k < kWorks; ++k)
    std::printf("bench %s ours_ms=%.1f sqlite_ms=%.1f ratio=%.3f\n", kWork[k], ours.ms[k], lite.ms[k],
                lite.ms[k] > 0 ? ours.ms[k] / lite.ms[k] : 0.0);
  std::printf("bench file_mb=%.1f sqlite_file_mb=%.1f\n", double(ours.file_bytes) / 1048576.0,
              double(lite.file_bytes) / 1048576.0);
  std::printf("bench rss_max_mb=%.1f\n", double(rss_kb) / 1024.0);

  bool same = ours.failures == 0 && lite.failures == 0;
  if (!same)
    std::fprintf(stderr, "failed operations: ours %" PRIu64 ", sqlite %" PRIu64 "\n", ours.failures, lite.failures);
  for (int k = 0; k < kWorks; ++k) {
    if (ours.counts[k] != lite.counts[k] || ours.sums[k] != lite.sums[k]) {
      std::fprintf(stderr,
                   "%s: the two sides differ: ours %" PRIu64 " records (sum %016" PRIx64 "), sqlite %" PRIu64
                   " records (sum %016" PRIx64 ")\n",
                   kWork[k], ours.counts[k], ours.sums[k], lite.counts[k], lite.sums[k]);
      same = false;
    }
  }
  return same ? 0 : 1;
}
