// The paged table under keystrokes: records read and time per key, for files
// of 1,000, 10,000 and 100,000 records, on the in-memory console.
//
//   table_bench [parent-dir]
//
// The file is the category file (ADJ) with names N0000000, N0000001 ...,
// added in a scattered order; the table shows 9 rows with an 8-character
// locator on the name, as the instance tables do. Each measured key runs
// between two script actions: the first resets the file's counters and
// starts the clock, the second (run when the table asks for its next key)
// stops it. One line per key and file size:
//
//   bench table <key> records_read=<n> us_per_key=<n> records=<file size> pages_read=<n>
//
// records_read and pages_read are averages per key. A one-row scroll must read
// one record and a page fill nine, whatever the file size.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/files.h"
#include "frame/shapes/table.h"
#include "platform/memory_console.h"

using namespace pay;

namespace {

constexpr int kRows = 9;

std::string name_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%07d", i);
  return b;
}

struct Figure {
  const char* key;
  int count = 0;
  uint64_t records_read = 0;
  uint64_t pages_read = 0;
  double us = 0;
};

class Bench {
 public:
  Bench(MemoryConsole& con, AdjFile& adj) : con_(con), adj_(adj) {}

  // Presses `keys` (a locator text is typed at once), measured as one key.
  void measure(Figure& f, const std::vector<int>& keys) {
    con_.then([this] {
      adj_.reset_stats();
      t0_ = std::chrono::steady_clock::now();
    });
    for (int k : keys) con_.push(k);
    con_.then([this, &f] {
      f.us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0_).count();
      f.records_read += adj_.stats().records_read;
      f.pages_read += adj_.stats().pages_read;
      f.count++;
    });
  }
  void press(int key) { con_.push(key); }

 private:
  MemoryConsole& con_;
  AdjFile& adj_;
  std::chrono::steady_clock::time_point t0_;
};

void print(const Figure& f, int records) {
  const double n = f.count ? double(f.count) : 1.0;
  std::printf("bench table %s records_read=%g us_per_key=%.1f records=%d pages_read=%g\n", f.key,
              double(f.records_read) / n, f.us / n, records, double(f.pages_read) / n);
}

bool run_size(const std::string& dir, int records) {
  std::filesystem::create_directories(dir);
  MemoryConsole con;
  Ui ui(con);
  AdjFile adj;
  FileOptions o;
  o.dir = dir;
  o.sync = false;
  adj.set_options(o);
  adj.create();
  adj.open();
  if (adj.error()) {
    std::fprintf(stderr, "table_bench: open: %s\n", adj.error_text().c_str());
    return false;
  }
  // A scattered order of adds (7919 is prime to every size used).
  for (int i = 0; i < records; ++i) {
    adj.clear();
    adj.NM = name_of(int((int64_t(i) * 7919) % records));
    adj.DEDUCTADD = "E";
    adj.TAXABLE = "Y";
    adj.add();
    if (adj.error()) {
      std::fprintf(stderr, "table_bench: add: %s\n", adj.error_text().c_str());
      return false;
    }
  }

  TableLayout lay{4, 20, 17, 40, Frame::Double, "[ C A T E G O R I E S ]", 0, "", 4, kRows, 3, 34};
  Table t(ui, adj, adj.KEY, lay);
  t.column(4, Picture::text(8), bind(adj.NM));
  t.column(14, Picture::text(1), bind(adj.DEDUCTADD));
  t.column(19, Picture::text(1), bind(adj.TAXABLE));
  t.locator({15, 4, "Locate :", 13, 8, [&adj](std::string_view v) { adj.NM = v; }});

  Bench b(con, adj);
  Figure down{"down_at_bottom"}, up{"up_at_top"}, pgdn{"pgdn"}, pgup{"pgup"}, cpgdn{"ctrl_pgdn"}, cpgup{"ctrl_pgup"},
      loc{"locator"};
  const int scrolls = 300, pages = 50, jumps = 50, searches = 200;
  b.press(kEnd);
  for (int i = 0; i < scrolls; ++i) b.measure(down, {kDown});
  b.press(kHome);
  for (int i = 0; i < scrolls; ++i) b.measure(up, {kUp});
  for (int i = 0; i < pages; ++i) b.measure(pgdn, {kPgDn});
  for (int i = 0; i < pages; ++i) b.measure(pgup, {kPgUp});
  for (int i = 0; i < jumps; ++i) {
    b.measure(cpgdn, {kCtrlPgDn});
    b.measure(cpgup, {kCtrlPgUp});
  }
  for (int i = 0; i < searches; ++i) {
    // A name somewhere in the file, typed at once: one search.
    const std::string s = name_of(int((int64_t(i) * 104729 + 17) % records));
    std::vector<int> keys(s.begin(), s.end());
    b.measure(loc, keys);
    b.press(kHome);  // empties the locator
  }
  con.push(kEsc);
  ui.REQUEST = 0;
  try {
    t.run();
  } catch (const ScriptExhausted&) {
    std::fprintf(stderr, "table_bench: the table asked for more keys than scripted\n");
    return false;
  }
  for (const Figure* f : {&down, &up, &pgdn, &pgup, &cpgdn, &cpgup, &loc}) print(*f, records);
  adj.close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  const std::string dir = parent + "/tablebench." + std::to_string(getpid());
  bool ok = true;
  for (int records : {1000, 10000, 100000}) {
    ok = run_size(dir + "/" + std::to_string(records), records) && ok;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok ? 0 : 1;
}
