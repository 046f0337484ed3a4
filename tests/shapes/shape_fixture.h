// A small table and form over the category file (ADJ: NM text(8), unique
// key; DEDUCTADD; TAXABLE) for the shape tests, and stations that run them
// on in-memory consoles. Two Station objects on one directory are two
// workstations: each has its own console and its own open file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/files.h"
#include "frame/shapes/form.h"
#include "frame/shapes/table.h"
#include "platform/memory_console.h"
#include "../data/test_util.h"

namespace pay::test {

// Where the shapes draw, in screen coordinates.
namespace screen {
// The table: window at row 4, column 20; five list rows from screen row 8;
// the name column at 23, the bar from 22; the locator text at row 15, 32.
inline constexpr int kListRow = 8;
inline constexpr int kRows = 5;
inline constexpr int kNameCol = 23;
inline constexpr int kCodeCol = 33;
inline constexpr int kBarCol = 22;
inline constexpr int kBarWidth = 34;
inline constexpr int kLocatorRow = 15;
inline constexpr int kLocatorCol = 32;
// The form: window at row 7, column 18; the message at row 8, column 23
// (33 wide); the fields at column 47 of rows 10, 11, 12.
inline constexpr int kFormTitleRow = 7;
inline constexpr int kMessageRow = 8;
inline constexpr int kMessageCol = 23;
inline constexpr int kFieldCol = 47;
inline constexpr int kNameRow = 10;
inline constexpr int kCodeRow = 11;
inline constexpr int kTaxRow = 12;
}  // namespace screen

inline const char* const kFormTitle = "[ C A T E G O R Y ]";
inline const char* const kAdded = "Category will be Added";
inline const char* const kChanged = "Category will be Changed";
inline const char* const kDeleted = "Category will be Deleted";

// The code page 437 characters of a screen row from a column on.
inline std::string cells(const Console& c, int row, int col, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r.push_back(char(c.cell(row, col + i).ch));
  return r;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct ConsoleOf {
  MemoryConsole mc;
};

class Station : public ConsoleOf, public Ui {
 public:
  explicit Station(const std::string& dir, bool create = false, Env* env = nullptr) : Ui(mc) {
    FileOptions o;
    o.dir = dir;
    o.env = env;
    o.sync = false;
    o.hold_wait = 1;  // a held record answers 33 after 10 ms
    ADJ.set_options(o);
    if (create) ADJ.create();
    ADJ.open();
    EXPECT_EQ(ADJ.error(), 0) << ADJ.error_text();
  }

  AdjFile ADJ;
  bool duplicate_check = true;  // off: the file layer refuses the write instead
  bool count_field = false;     // a show-only field before the entry fields

  // The update form: name (required, unique), E/D/T, Y/N.
  void form() {
    FormLayout lay{.row = 7,
                   .col = 18,
                   .height = 9,
                   .width = 44,
                   .frame = Frame::Single,
                   .title = kFormTitle,
                   .help = "TESTFRM",
                   .msg_row = 2,
                   .msg_col = 6,
                   .msg_width = 33};
    lay.added = kAdded;
    lay.changed = kChanged;
    lay.deleted = kDeleted;
    Form f(*this, ADJ, lay);
    f.text(4, 4, "Category Name            :");
    f.text(5, 4, "Earned/Deducted/Tax E/D/T:");
    f.text(6, 4, "Taxable Y/N              :");
    std::string count = std::to_string(ADJ.records());
    if (count_field) f.field({7, 30, Picture::text(6), "", pay::bind(count, 6), kShowOnly, nullptr});
    f.field({4, 30, Picture::text(8), "NM", bind(ADJ.NM), 0, [this, &f](EntryLoop&) {
               if (ADJ.NM.blank()) return Verdict::stay();
               return duplicate_check ? f.duplicate_check(ADJ.KEY) : Verdict::next();
             }});
    f.field({5, 30, Picture::text(1), "DEDADD", bind(ADJ.DEDUCTADD), kUpper, [this](EntryLoop&) {
               return ADJ.DEDUCTADD == "E" || ADJ.DEDUCTADD == "D" || ADJ.DEDUCTADD == "T" ? Verdict::next()
                                                                                           : Verdict::stay();
             }});
    f.field({6, 30, Picture::text(1), "TAXABLE", bind(ADJ.TAXABLE), kUpper, [this](EntryLoop&) {
               return ADJ.TAXABLE == "Y" || ADJ.TAXABLE == "N" ? Verdict::next() : Verdict::stay();
             }});
    f.run();
  }

  // The paged table: five rows, a locator on the name, the form above.
  void table(int16_t request = kBrowse) {
    TableLayout lay{.row = 4,
                    .col = 20,
                    .height = 14,
                    .width = 40,
                    .frame = Frame::Double,
                    .title = "[ C A T E G O R I E S ]",
                    .help = "TESTTBL",
                    .list_row = 5,
                    .rows = screen::kRows,
                    .bar_col = 3,
                    .bar_width = screen::kBarWidth};
    Table t(*this, ADJ, ADJ.KEY, lay);
    t.text(3, 4, "Name      E/D  Tax");
    t.column(4, Picture::text(8), bind(ADJ.NM));
    t.column(14, Picture::text(1), bind(ADJ.DEDUCTADD));
    t.column(19, Picture::text(1), bind(ADJ.TAXABLE));
    t.locator({.row = 12,
               .prompt_col = 4,
               .prompt = "Locate :",
               .text_col = 13,
               .length = 8,
               .set_key = [this](std::string_view v) { ADJ.NM = v; }});
    t.form([this] { form(); });
    REQUEST = request;
    t.run();
  }

  // Runs a procedure until it returns; false (and a test failure) when the
  // script ran out first.
  template <typename F>
  bool run(F&& f) {
    try {
      f();
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the key script ran out";
      return false;
    }
    EXPECT_EQ(mc.script_left(), 0u) << "keys left over";
    return true;
  }
  bool run_table(int16_t request = kBrowse) {
    return run([&] { table(request); });
  }
  // The form on the record `recno` (0: adding), with the request.
  bool run_form(int16_t request, int32_t recno = 0) {
    if (recno) {
      ADJ.get(recno);
      EXPECT_EQ(ADJ.error(), 0) << ADJ.error_text();
    } else {
      ADJ.clear();
    }
    REQUEST = request;
    return run([&] { form(); });
  }

  // --- Direct file work ----------------------------------------------------

  int32_t add(const std::string& name, const std::string& code = "E", const std::string& taxable = "Y") {
    ADJ.clear();
    ADJ.NM = name;
    ADJ.DEDUCTADD = code;
    ADJ.TAXABLE = taxable;
    ADJ.add();
    EXPECT_EQ(ADJ.error(), 0) << name << ": " << ADJ.error_text();
    return ADJ.pointer();
  }
  int32_t recno_of(const std::string& name) {
    ADJ.clear();
    ADJ.NM = name;
    ADJ.get(ADJ.KEY);
    return ADJ.error() ? 0 : ADJ.pointer();
  }
  // Every record in key order as "NAME E Y".
  std::vector<std::string> records() {
    std::vector<std::string> r;
    ADJ.set_start(ADJ.KEY);
    for (;;) {
      ADJ.next();
      if (ADJ.error()) break;
      r.push_back(ADJ.NM.trimmed() + " " + ADJ.DEDUCTADD.str() + " " + ADJ.TAXABLE.str());
    }
    return r;
  }

  // --- The screen ------------------------------------------------------------

  // The names on the five list rows ("" for a blank row).
  std::vector<std::string> rows() const {
    std::vector<std::string> r;
    for (int i = 0; i < screen::kRows; ++i) r.push_back(trimmed(cells(mc, screen::kListRow + i, screen::kNameCol, 8)));
    return r;
  }
  // The list row (1..5) painted as the bar; 0 when none is, -1 when several are.
  int bar() const {
    int found = 0;
    for (int i = 1; i <= screen::kRows; ++i)
      if (mc.cell(screen::kListRow + i - 1, screen::kBarCol).attr == colours::kBar &&
          mc.cell(screen::kListRow + i - 1, screen::kBarCol + screen::kBarWidth - 1).attr == colours::kBar)
        found = found ? -1 : i;
    return found;
  }
  std::string locator() const { return cells(mc, screen::kLocatorRow, screen::kLocatorCol, 8); }
  bool form_shown() const { return mc.row_text(screen::kFormTitleRow).find(kFormTitle) != std::string::npos; }
  std::string message() const { return cells(mc, screen::kMessageRow, screen::kMessageCol, 33); }
  std::string field(int row, int width) const { return cells(mc, row, screen::kFieldCol, width); }
};

// A data directory and a first station on it with a fresh file.
class ShapeTest : public ::testing::Test {
 protected:
  ShapeTest() : a(dir.path(), true) {}
  // The twelve names of the paging tests, added out of key order.
  void twelve() {
    for (const char* n :
         {"GRANT", "ADAMS", "LEWIS", "CLARK", "BAKER", "KING", "EVANS", "DAVIS", "JONES", "FOX", "IRWIN", "HILL"})
      a.add(n);
  }
  TempDir dir;
  Station a;
};

inline std::vector<std::string> names(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

}  // namespace pay::test
