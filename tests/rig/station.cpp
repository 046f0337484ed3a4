// One station's load on the record layer, for two stations that share a data
// directory from two machines (the netshare rig mounts one directory twice,
// each mount with a cache of its own) or from one.
//
//   station init DIR                  new MSTEMP.DAT holding the counter card (code "CTR")
//   station run DIR NAME SECONDS      until SECONDS pass: hold and read the counter,
//                                     add 1, put; then add a card NAME-n. Every
//                                     acknowledged increment and add goes to NAME.acked
//                                     in the working directory; prints ops per second.
//   station verify DIR ACKED...       through DIR: the counter equals the acknowledged
//                                     increments, every acknowledged card is there once
//                                     by record number, by scan and by key, and the keys
//                                     agree with the records. Exit 1 otherwise.
//   station list DIR_A DIR_B          B lists the cards, A adds one, B lists again
//                                     (the file open all along): the card must be there.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "data/files.h"

using namespace pay;

namespace {

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void setup(MstFile& f, const std::string& dir) {
  FileOptions o;
  o.dir = dir;
  o.hold_wait = 0;
  f.set_options(o);
}

std::string name_of(const MstFile& f) {
  std::string nm = f.NM.str();
  nm.erase(nm.find_last_not_of(' ') + 1);
  return nm;
}

int init(const std::string& dir) {
  MstFile f;
  setup(f, dir);
  f.create();
  f.open();
  f.clear();
  f.CD = "CTR";
  f.NM = "COUNTER";
  f.add();
  if (f.error()) return std::printf("init: %d %s\n", f.error(), f.error_text().c_str()), 1;
  return 0;
}

int run(const std::string& dir, const std::string& name, double seconds) {
  MstFile f;
  setup(f, dir);
  f.open();
  if (f.error()) return std::printf("%s: open: %d %s\n", name.c_str(), f.error(), f.error_text().c_str()), 1;
  for (int tries = 0;; ++tries) {  // the other station may hold it right now
    f.clear();
    f.CD = "CTR";
    f.get(f.KEY);
    if (f.error() != kNotAvailable || tries == 10000) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  if (f.error()) return std::printf("%s: no counter card: %s\n", name.c_str(), f.error_text().c_str()), 1;
  const int32_t ctr = f.pointer();
  std::ofstream acked(name + ".acked");
  long incs = 0, adds = 0, busy = 0, ops = 0, failures = 0;
  const int64_t start = now_ms(), end = start + int64_t(seconds * 1000);
  for (long i = 1; now_ms() < end; ++i) {
    for (;;) {
      f.hold();
      f.get(ctr);
      ops++;
      if (f.error() == kAlreadyHeld || f.error() == kNotAvailable) {
        busy++;
        f.release();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        continue;
      }
      if (f.error()) {
        std::printf("%s: hold+get: %d %s\n", name.c_str(), f.error(), f.error_text().c_str());
        failures++;
        f.release();
        break;
      }
      const long v = long(f.GROSS.value()) + 1;
      f.GROSS = double(v);
      f.put();
      ops++;
      if (f.error()) {
        std::printf("%s: put: %d %s\n", name.c_str(), f.error(), f.error_text().c_str());
        failures++;
        f.release();
        break;
      }
      incs++;
      acked << "inc " << v << "\n";
      break;
    }
    f.clear();
    char cd[4];
    std::snprintf(cd, sizeof cd, "%c%02ld", name[0], i % 100);
    f.CD = cd;
    f.NM = name + "-" + std::to_string(i);
    f.add();
    ops++;
    if (f.error()) {
      std::printf("%s: add: %d %s\n", name.c_str(), f.error(), f.error_text().c_str());
      failures++;
    } else {
      adds++;
      acked << "add " << name << "-" << i << " " << f.pointer() << "\n";
    }
    // A moment between two cards, as a user takes: without it a station that
    // asks for a lock by polling (as a network client does) may never find
    // the other station's lock free.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  acked.flush();
  f.close();
  const double secs = double(now_ms() - start) / 1000.0;
  std::printf("%s: %ld increments, %ld cards added, %ld busy retries, %.0f operations per second\n", name.c_str(), incs,
              adds, busy, double(ops) / secs);
  return failures ? 1 : 0;
}

int verify(const std::string& dir, int argc, char** argv) {
  long want_incs = 0, dup_values = 0;
  std::set<long> values;
  std::map<std::string, int32_t> want;  // card name -> record number acknowledged
  for (int i = 0; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::string kind, nm;
    while (in >> kind) {
      if (kind == "inc") {
        long v;
        in >> v;
        want_incs++;
        if (!values.insert(v).second) dup_values++;
      } else {
        int32_t rn;
        in >> nm >> rn;
        want[nm] = rn;
      }
    }
  }
  MstFile f;
  setup(f, dir);
  f.open();
  if (f.error()) return std::printf("verify: open: %d %s\n", f.error(), f.error_text().c_str()), 1;
  long counter = -1;
  std::map<std::string, int> by_scan, by_key;
  f.scan([&](int32_t, const uint8_t* rec) {
    MstRec r;
    std::memcpy(&r, rec, sizeof r);
    std::string nm = r.NM.str();
    nm.erase(nm.find_last_not_of(' ') + 1);
    if (r.CD == std::string_view("CTR"))
      counter = long(r.GROSS.value());
    else
      by_scan[nm]++;
  });
  f.set_start(f.KEY);
  for (f.next(); f.error() == 0; f.next()) by_key[name_of(f)]++;
  long missing = 0, misplaced = 0, twice = 0;
  for (const auto& [nm, rn] : want) {
    if (by_scan[nm] != 1 || by_key[nm] != 1) missing++;
    if (by_scan[nm] > 1 || by_key[nm] > 1) twice++;
    f.get(rn);
    if (f.error() || name_of(f) != nm) misplaced++;
  }
  auto problems = f.check();
  const long lost = want_incs - counter;
  std::printf("verify: %ld increments acknowledged, counter %ld, lost updates %ld, increments seen twice %ld\n",
              want_incs, counter, lost, dup_values);
  std::printf("verify: %zu cards acknowledged, missing %ld, not at their record number %ld, listed twice %ld\n",
              want.size(), missing, misplaced, twice);
  for (const auto& p : problems) std::printf("verify: keys: %s\n", p.c_str());
  std::printf("verify: keys %s\n", problems.empty() ? "sound" : "NOT sound");
  return lost == 0 && dup_values == 0 && missing == 0 && misplaced == 0 && twice == 0 && problems.empty() ? 0 : 1;
}

bool lists(MstFile& f, const std::string& nm) {
  bool seen = false;
  f.set_start(f.KEY);
  for (f.next(); f.error() == 0; f.next()) seen = seen || name_of(f) == nm;
  return seen;
}

int list(const std::string& dir_a, const std::string& dir_b) {
  MstFile a, b;
  setup(a, dir_a);
  setup(b, dir_b);
  b.open();
  if (b.error()) return std::printf("list: open at B: %s\n", b.error_text().c_str()), 1;
  lists(b, "");  // B's list is on the screen: its pages are in B's caches
  a.open();
  a.clear();
  a.CD = "NEW";
  a.NM = "CARD ADDED AT A";
  a.add();
  if (a.error()) return std::printf("list: add at A: %s\n", a.error_text().c_str()), 1;
  const bool seen = lists(b, "CARD ADDED AT A");
  std::printf("list: the card added at A %s in B's list\n", seen ? "is" : "is NOT");
  return seen ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "init" && argc == 3) return init(argv[2]);
  if (cmd == "run" && argc == 5) return run(argv[2], argv[3], std::atof(argv[4]));
  if (cmd == "verify" && argc >= 3) return verify(argv[2], argc - 3, argv + 3);
  if (cmd == "list" && argc == 4) return list(argv[2], argv[3]);
  std::fprintf(stderr, "usage: station init DIR | run DIR NAME SECONDS | verify DIR ACKED... | list DIR_A DIR_B\n");
  return 2;
}
