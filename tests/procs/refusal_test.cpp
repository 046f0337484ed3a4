// Every entry a form refuses says why on its message field, until the next
// key; and a character typed after a refusal starts the entry again.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/payroll_company.h"
#include "frame/procedures.h"
#include "frame/shapes/entry.h"
#include "pay/check_form.h"
#include "platform/memory_console.h"
#include "procs/screen_util.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::at;
using test::TempDir;

// A company with the standard taxes, a weekly annual employee JD, an hourly
// one HR (12.50) and the categories BONUS and UNION.
struct Company {
  // The files are opened before the fixtures write to them. JD is added first and HR second, so HR
  // is employee record 2, the number history_of_hr reads.
  Company() : s(con, dir.path()) {
    open_data_files(s);
    fixture::company(s);
    fixture::tax_name(s, "FED", 0, 0);
    fixture::category(s, "BONUS", "E", "Y");
    fixture::category(s, "UNION", "D", "Y");
    fixture::employee(s, "JD");
    // The odd rate makes the pay easy to recognise on the screen: 8 hours give 100.00.
    fixture::employee(s, "HR", {.pay = "H", .rate = 12.50});
    s.MEM.DT = "12/22/26";
  }
  // Declaration order matters: the session is built from the console and the directory, so both
  // must come before it here, and both outlive it on destruction.
  TempDir dir;
  MemoryConsole con;
  Session s;
};

// Where a form shows its message: screen row, column and width.
struct MessageField {
  int row, col, width;
};
// Each row and column is the window's origin plus the field's place in the window, less 1, since
// both count from 1. For the salary entry that is 3 + 3 - 1 = 5 and 20 + 6 - 1 = 25. If a window
// or its message field moves, the figures here must follow.
constexpr MessageField kSalaryEntry{5, 25, 30};  // window at 3, 20; field at 3, 6
constexpr MessageField kHistory{6, 31, 30};      // window at 3, 26; field at 4, 6
constexpr MessageField kCard{4, 26, 30};         // window at 3, 8; field at 2, 19
constexpr MessageField kCategory{10, 26, 33};    // window at 9, 20; field at 2, 7
constexpr MessageField kTaxName{10, 26, 31};     // window at 9, 21; field at 2, 6
constexpr MessageField kBracket{9, 26, 30};      // window at 9, 22; field at 1, 5
constexpr MessageField kPayLine{13, 34, 30};     // window at 11, 31; field at 3, 4

// The openers share one signature so that a case can hold any of them as a plain function pointer.
// Each prepares the record and REQUEST its form starts from, then runs the form on the keys
// already queued.
void salary_entry(Session& s) { CALPAYFRM(s); }
void history_of_hr(Session& s) {
  s.MST.get(2);
  s.REQUEST = 0;
  CALPAYFRM1(s);
}
void new_card(Session& s) {
  // Cleared so that the new card starts blank and not from whatever record the session last held.
  s.MST.clear();
  s.REQUEST = kAdd;
  MSTFRM(s);
}
void new_category(Session& s) {
  s.ADJ.clear();
  s.REQUEST = kAdd;
  ADJFRM(s);
}
void new_tax_name(Session& s) {
  s.MEM.TAXEDIT = "Y";
  s.TXP.clear();
  s.REQUEST = kAdd;
  TXPFRM(s);
}
void new_bracket(Session& s) {
  s.TAX.clear();
  s.REQUEST = kAdd;
  TAXFRM(s);
}

// A case queues its keys, the check and the closing keys, and only then opens the form, which
// plays them in that order.
TEST(Refusals, EveryRefusalOfEveryFormSaysWhy) {
  struct Case {
    const char* what;
    void (*open)(Session&);
    // A std::function and not a pointer, because several of the lambdas capture to_hours. The last
    // key queued must be the one that is refused: any further key would take the message away
    // before it is checked.
    std::function<void(MemoryConsole&)> keys;  // up to the refusal
    MessageField field;
    const char* why;
    // Rows that leave this out get 1. The pay line case needs 3, as it has gone through F2 and Ins
    // from the salary entry form.
    int leave = 1;  // Ctrl-Esc presses that close everything afterwards
  };
  // Brings the salary entry form to its hours field: the first Enter ends the initials, the second
  // accepts the date as it stands.
  auto to_hours = [](MemoryConsole& c, const char* cd) { c.type(cd).push(kEnter).push(kEnter); };
  const Case cases[] = {
      {"hours 4,5", salary_entry, [&](MemoryConsole& c) { to_hours(c, "HR"), c.type("4,5").push(kEnter); },
       kSalaryEntry, "Use A Point For Decimals"},
      {"hours -4", salary_entry, [&](MemoryConsole& c) { to_hours(c, "HR"), c.type("-4").push(kEnter); }, kSalaryEntry,
       "No Negative Amounts Here"},
      {"hours 40,00", salary_entry, [&](MemoryConsole& c) { to_hours(c, "HR"), c.type("40,00").push(kEnter); },
       kSalaryEntry, "Use A Point For Decimals"},
      {"hours 1000", salary_entry, [&](MemoryConsole& c) { to_hours(c, "HR"), c.type("1000").push(kEnter); },
       kSalaryEntry, "Too Large For This Field"},
      {"date 13/31/26", salary_entry, [](MemoryConsole& c) { c.type("HR").push(kEnter).type("13/31/26").push(kEnter); },
       kSalaryEntry, "Not A Valid Date"},
      {"blank date", salary_entry, [](MemoryConsole& c) { c.type("HR").push(kEnter).type(" ").push(kEnter); },
       kSalaryEntry, "Enter The Salary Date"},
      {"answer X", salary_entry,
       [&](MemoryConsole& c) { to_hours(c, "HR"), c.type("40").push(kEnter).type("X").push(kEnter); }, kSalaryEntry,
       "Answer Y or N"},
      {"F2 before the hours", salary_entry, [&](MemoryConsole& c) { to_hours(c, "HR"), c.push(kF2); }, kSalaryEntry,
       "No Pay Lines Before The Hours"},
      {"history hours 0", history_of_hr, [](MemoryConsole& c) { c.push(kEnter).push(kEnter).type("0").push(kEnter); },
       kHistory, "Enter The Hours Worked"},
      {"history hours 4,5", history_of_hr,
       [](MemoryConsole& c) { c.push(kEnter).push(kEnter).type("4,5").push(kEnter); }, kHistory,
       "Use A Point For Decimals"},
      {"card without initials", new_card, [](MemoryConsole& c) { c.push(kEnter); }, kCard, "Enter The Initials"},
      {"card employee or contractor", new_card, [](MemoryConsole& c) { c.type("ZZ").push(kCtrlEnter); }, kCard,
       "Enter E or C"},
      {"card joining date", new_card,
       [](MemoryConsole& c) {
         c.type("ZZ").push(kEnter);
         // Eight Enters pass the fields between the initials and the joining date.
         for (int i = 0; i < 8; ++i) c.push(kEnter);
         c.type("13/31/26").push(kEnter);
       },
       kCard, "Not A Valid Date"},
      {"card pay rate 0", new_card,
       [](MemoryConsole& c) {
         c.type("ZZ").push(kEnter);
         // One Enter more than for the joining date, which is itself passed here. Of the answers
         // that follow, only the last, the rate 0, is refused.
         for (int i = 0; i < 9; ++i) c.push(kEnter);
         for (const char* v : {"E", "S", "2", "A", "0"}) c.type(v).push(kEnter);
       },
       kCard, "Enter The Pay Rate"},
      {"card pay period", new_card,
       [](MemoryConsole& c) {
         c.type("ZZ").push(kEnter);
         for (int i = 0; i < 9; ++i) c.push(kEnter);
         // The rate is a good 100 this time, so the entry gets as far as the pay period, where Q
         // is refused.
         for (const char* v : {"E", "S", "2", "A", "100", "Q"}) c.type(v).push(kEnter);
       },
       kCard, "Enter W, B, S or M"},
      {"category without a name", new_category, [](MemoryConsole& c) { c.push(kEnter); }, kCategory, "Enter A Name"},
      {"category type", new_category, [](MemoryConsole& c) { c.type("GIFT").push(kEnter).type("X").push(kEnter); },
       kCategory, "Enter E, D or T"},
      {"category taxable", new_category,
       [](MemoryConsole& c) { c.type("GIFT").push(kEnter).type("E").push(kEnter).type("Q").push(kEnter); }, kCategory,
       "Enter Y or N"},
      {"tax name blank", new_tax_name, [](MemoryConsole& c) { c.push(kEnter); }, kTaxName, "Enter A Tax Name"},
      {"tax name amount 1,2", new_tax_name,
       [](MemoryConsole& c) { c.type("CTY").push(kEnter).type("1,2").push(kEnter); }, kTaxName,
       "Use A Point For Decimals"},
      {"bracket filing status", new_bracket,
       [](MemoryConsole& c) { c.type("FED").push(kEnter).type("X").push(kEnter); }, kBracket, "Enter only S or M"},
      {"pay line amount 0", salary_entry,
       [&](MemoryConsole& c) {
         // The hours have to be accepted first, or F2 itself would be refused.
         to_hours(c, "HR"), c.type("40").push(kEnter);
         c.push(kF2).push(kIns).type("BONUS").push(kEnter).type("0").push(kEnter);
       },
       kPayLine, "Enter An Amount", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new company for each case, so that no record or screen is carried over from the one
    // before.
    Company co;
    k.keys(co.con);
    co.con.then([&] {
      // Only the message field is read, so the same words elsewhere on the screen would not pass.
      // The text is searched for, not compared whole, because the field is padded.
      const std::string shown = at(co.con, k.field.row, k.field.col, k.field.width);
      EXPECT_NE(shown.find(k.why), std::string::npos) << "[" << shown << "]";
    });
    for (int i = 0; i < k.leave; ++i) co.con.push(kCtrlEsc);
    k.open(co.s);
  }
}

TEST(Refusals, TheReasonGoesWithTheNextKey) {
  Company co;
  MemoryConsole& c = co.con;
  c.type("HR").push(kEnter).push(kEnter).type("4,5").push(kEnter);
  c.then([&] { EXPECT_NE(at(c, 5, 25, 30).find("Use A Point"), std::string::npos); });
  // Home types nothing, which shows that any key, not just a character, ends the refusal. The
  // form's usual message then returns, centred in the 30 columns.
  c.push(kHome).then([&] { EXPECT_EQ(at(c, 5, 25, 30), centred("Pay Check will be Added", 30)); });
  c.push(kCtrlEsc);
  CALPAYFRM(co.s);
}

// "1,2" refused and then "-1" typed: the field holds "-1", not "1,2-1"; a
// good entry typed after a refusal is taken as it is.
TEST(Refusals, TheNextCharacterReplacesTheRefusedText) {
  Company co;
  MemoryConsole& c = co.con;
  // The hours field, reckoned like the message fields: row 8, column 45.
  constexpr int kHoursRow = 3 + 6 - 1, kHoursCol = 20 + 26 - 1;
  c.type("HR").push(kEnter).push(kEnter).type("1,2").push(kEnter);
  // Looked at before Enter, while the typed text is still in the field. The trailing blanks prove
  // that nothing of "1,2" is left.
  c.type("-1").then([&] { EXPECT_EQ(at(c, kHoursRow, kHoursCol, 6), "-1    "); });
  // Enter refuses -1 as well, so the 8 again replaces refused text and is accepted.
  c.push(kEnter).type("8").push(kEnter).then([&] {
    EXPECT_DOUBLE_EQ(co.s.TRN.HRSWRKD.value(), 8);
    EXPECT_NE(c.text().find("100.00"), std::string::npos);  // 8 x 12.50
  });
  // A cursor key first keeps the refused text, to be mended.
  c.push(kEsc).type("4,5").push(kEnter).push(kLeft).push(kLeft).type(".").push(kEnter);
  // Two Lefts from behind the 5 reach the comma and the point takes its place, so 4,5 becomes 4.5.
  // Had the first key been a character, the whole text would have been replaced.
  c.then([&] { EXPECT_DOUBLE_EQ(co.s.TRN.HRSWRKD.value(), 4.5); });
  c.push(kCtrlEsc);
  CALPAYFRM(co.s);
}

}  // namespace
}  // namespace pay
