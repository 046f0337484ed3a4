// The paged table on a small category file: filling pages, the keys of the
// list, the locator, the calls of the update form, select mode, and two
// stations on one directory.
#include <gtest/gtest.h>

#include <fstream>

#include "shape_fixture.h"

namespace pay::test {
namespace {

struct View {
  std::vector<std::string> rows;
  int bar = 0;
};

View view(const Station& s) { return {s.rows(), s.bar()}; }

// Runs the table from its opening on, presses `keys`, looks, leaves with Esc.
View after_keys(Station& s, const std::vector<int>& keys) {
  View v;
  for (int k : keys) s.mc.push(k);
  s.mc.then([&] { v = view(s); }).push(kEsc);
  s.run_table();
  return v;
}

TEST_F(ShapeTest, EmptyFileOpensTheAddFormAndCancellingItClosesTheTable) {
  const std::string before = a.mc.text();
  a.mc.then([&] {
    EXPECT_TRUE(a.form_shown());
    EXPECT_EQ(a.message(), centred(kAdded, 33));
    EXPECT_EQ(a.mc.cursor().row, screen::kNameRow);
  });
  a.mc.push(kEsc);  // on the first field: the form closes, and with it the table
  ASSERT_TRUE(a.run_table());
  EXPECT_EQ(a.REQUEST, kBrowse);
  EXPECT_EQ(a.ADJ.records(), 0);
  EXPECT_EQ(a.mc.text(), before);  // both windows gone
}

TEST_F(ShapeTest, EmptyFileAddingShowsTheOneRowList) {
  a.mc.type("bonus").push(kEnter).type("e").push(kEnter).type("y").push(kEnter);
  a.mc.then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(a.rows(), names({"bonus", "", "", "", ""}));
    EXPECT_EQ(a.bar(), 1);
    EXPECT_EQ(cells(a.mc, screen::kListRow, screen::kCodeCol, 6), "E    Y");
  });
  a.mc.push(kDown).then([&] { EXPECT_EQ(a.bar(), 1); });  // nothing below
  a.mc.push(kEsc);
  ASSERT_TRUE(a.run_table());
  EXPECT_EQ(a.records(), names({"bonus E Y"}));
  EXPECT_EQ(a.REQUEST, kBrowse);
}

TEST_F(ShapeTest, FewerRecordsThanRows) {
  for (const char* n : {"CLARK", "ADAMS", "BAKER"}) a.add(n);
  const auto three = names({"ADAMS", "BAKER", "CLARK", "", ""});
  struct Case {
    const char* what;
    std::vector<int> keys;
    int bar;
  };
  const Case cases[] = {
      {"opening", {}, 1},
      {"down to the last filled row", {kDown, kDown}, 3},
      {"down on the last filled row passes the blanks", {kDown, kDown, kDown}, 1},
      {"up on the top row", {kUp}, 1},
      {"up from the second row", {kDown, kUp}, 1},
      {"right stops on the last filled row", {kRight, kRight, kRight, kRight}, 3},
      {"pgdn", {kPgDn}, 3},
      {"ctrl-pgdn", {kCtrlPgDn}, 3},
      {"end", {kEnd}, 3},
      {"pgup", {kDown, kDown, kPgUp}, 1},
      {"ctrl-pgup", {kEnd, kCtrlPgUp}, 1},
      {"a key of no action", {kTab}, 1},
  };
  for (const Case& c : cases) {
    View v = after_keys(a, c.keys);
    EXPECT_EQ(v.rows, three) << c.what;
    EXPECT_EQ(v.bar, c.bar) << c.what;
  }
  // The rows below the records are blank over the bar's width.
  a.mc.then([&] {
    for (int r : {3, 4})
      EXPECT_EQ(cells(a.mc, screen::kListRow + r, screen::kBarCol, screen::kBarWidth), std::string(34, ' '));
  });
  a.mc.push(kCtrlEsc);
  a.run_table();
}

TEST_F(ShapeTest, PagingAndScrollingAtBothEnds) {
  twelve();
  const auto first = names({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"});
  const auto last = names({"HILL", "IRWIN", "JONES", "KING", "LEWIS"});
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<std::string> rows;
    int bar;
  };
  const Case cases[] = {
      {"opening", {}, first, 1},
      {"up at the top of the first page", {kUp}, first, 1},
      {"down within the page", {kDown, kDown, kDown, kDown}, first, 5},
      {"down at the bottom scrolls one", {kEnd, kDown}, names({"BAKER", "CLARK", "DAVIS", "EVANS", "FOX"}), 5},
      {"down twice at the bottom", {kEnd, kDown, kDown}, names({"CLARK", "DAVIS", "EVANS", "FOX", "GRANT"}), 5},
      {"left and right never scroll", {kLeft, kEnd, kRight, kRight}, first, 5},
      {"pgdn", {kPgDn}, names({"FOX", "GRANT", "HILL", "IRWIN", "JONES"}), 1},
      {"pgdn keeps the bar's row", {kDown, kPgDn}, names({"FOX", "GRANT", "HILL", "IRWIN", "JONES"}), 2},
      {"pgdn near the end shows the last page", {kPgDn, kPgDn}, last, 1},
      {"pgdn on the last page", {kPgDn, kPgDn, kPgDn}, last, 5},
      {"ctrl-pgdn", {kCtrlPgDn}, last, 5},
      {"down at the bottom of the last page", {kCtrlPgDn, kDown}, last, 5},
      {"up at the top of the last page scrolls",
       {kCtrlPgDn, kHome, kUp},
       names({"GRANT", "HILL", "IRWIN", "JONES", "KING"}),
       1},
      {"pgup from the last page", {kCtrlPgDn, kPgUp}, names({"CLARK", "DAVIS", "EVANS", "FOX", "GRANT"}), 5},
      {"pgup with fewer than a page before", {kEnd, kDown, kPgUp}, first, 5},
      {"pgup on the first page", {kDown, kDown, kPgUp}, first, 1},
      {"pgdn then pgup", {kPgDn, kPgUp}, first, 1},
      {"ctrl-pgup", {kCtrlPgDn, kCtrlPgUp}, first, 1},
      {"scrolled down then up",
       {kEnd, kDown, kDown, kHome, kUp},
       names({"BAKER", "CLARK", "DAVIS", "EVANS", "FOX"}),
       1},
      {"pgdn after scrolling", {kEnd, kDown, kPgDn}, names({"GRANT", "HILL", "IRWIN", "JONES", "KING"}), 5},
  };
  for (const Case& c : cases) {
    View v = after_keys(a, c.keys);
    EXPECT_EQ(v.rows, c.rows) << c.what;
    EXPECT_EQ(v.bar, c.bar) << c.what;
  }
}

// A damaged record (a byte flipped in the fourth of eleven): its row is
// marked, the rows of the ten others are reached around it by every key of
// the list, and Enter on it only beeps.
TEST_F(ShapeTest, DamagedRecordHasAMarkedRowAndTheListGoesOnPastIt) {
  for (const char* n : {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS", "FOX", "GRANT", "HILL", "IRWIN", "JONES", "KING"})
    a.add(n);
  ASSERT_EQ(a.recno_of("DAVIS"), 4);
  a.ADJ.close();
  {
    std::fstream f(dir.file("ADJFILE.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + 3 * 16 + 8);  // inside the name of record 4
    f.put('#');
  }
  a.ADJ.open();
  ASSERT_EQ(a.ADJ.error(), 0) << a.ADJ.error_text();
  const std::string D = "** damaged record 4 **";
  auto texts = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < screen::kRows; ++i)
      r.push_back(trimmed(cells(a.mc, screen::kListRow + i, screen::kNameCol, screen::kBarWidth - 2)));
    return r;
  };
  auto page = [](std::initializer_list<std::string> l) {
    std::vector<std::string> r;
    for (const std::string& n : l) r.push_back(n.size() > 8 ? n : n + std::string(10 - n.size(), ' ') + "E    Y");
    return r;
  };
  const auto first = page({"ADAMS", "BAKER", "CLARK", D, "EVANS"});
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<std::string> rows;
    int bar;
  };
  const Case cases[] = {
      {"opening", {}, first, 1},
      {"down onto and past it", {kDown, kDown, kDown, kDown}, first, 5},
      {"down at the bottom scrolls past it",
       {kEnd, kDown, kDown, kDown, kDown},
       page({"EVANS", "FOX", "GRANT", "HILL", "IRWIN"}),
       5},
      {"down and back up across it", {kDown, kDown, kDown, kDown, kUp, kUp}, first, 3},
      {"pgdn", {kPgDn}, page({"FOX", "GRANT", "HILL", "IRWIN", "JONES"}), 1},
      {"ctrl-pgdn", {kCtrlPgDn}, page({"GRANT", "HILL", "IRWIN", "JONES", "KING"}), 5},
      {"up scrolls it in at the top", {kCtrlPgDn, kHome, kUp, kUp, kUp}, page({D, "EVANS", "FOX", "GRANT", "HILL"}), 1},
      {"and up past it", {kCtrlPgDn, kHome, kUp, kUp, kUp, kUp, kUp}, page({"BAKER", "CLARK", D, "EVANS", "FOX"}), 1},
      {"pgup from the last page", {kCtrlPgDn, kPgUp}, page({"BAKER", "CLARK", D, "EVANS", "FOX"}), 5},
      {"ctrl-pgup", {kCtrlPgDn, kCtrlPgUp}, first, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    int bar = 0;
    for (int k : c.keys) a.mc.push(k);
    a.mc.then([&] {
      rows = texts();
      bar = a.bar();
    });
    a.mc.push(kEsc);
    ASSERT_TRUE(a.run_table()) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(bar, c.bar) << c.what;
  }

  // Enter on it: a beep, no form, the page as it was.
  const int beeps = a.mc.beeps();
  a.mc.push(kDown).push(kDown).push(kDown).push(kEnter).then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(texts(), first);
    EXPECT_EQ(a.bar(), 4);
  });
  a.mc.push(kEsc);
  ASSERT_TRUE(a.run_table());
  EXPECT_EQ(a.mc.beeps(), beeps + 1);
}

// One record per one-row scroll, one page of records per page fill.
TEST_F(ShapeTest, ReadsOnlyWhatItShows) {
  twelve();
  struct Step {
    int key;
    uint64_t reads;
  };
  const Step steps[] = {{kEnd, 0},  {kDown, 1}, {kDown, 1}, {kHome, 0},     {kUp, 1},
                        {kPgDn, 5}, {kPgUp, 5}, {kDown, 0}, {kCtrlPgDn, 5}, {kCtrlPgUp, 5}};
  for (const Step& st : steps) {
    a.mc.then([&] { a.ADJ.reset_stats(); }).push(st.key).then([&] {
      EXPECT_EQ(a.ADJ.stats().records_read, st.reads) << "key " << st.key;
    });
  }
  a.mc.push(kEsc);
  a.run_table();
}

TEST_F(ShapeTest, Locator) {
  twelve();
  struct Case {
    const char* typed;
    std::vector<std::string> rows;
    int bar;
    const char* shown;
  };
  const auto last = names({"HILL", "IRWIN", "JONES", "KING", "LEWIS"});
  const Case cases[] = {
      {"g", names({"GRANT", "HILL", "IRWIN", "JONES", "KING"}), 1, "g       "},
      {"Da", names({"DAVIS", "EVANS", "FOX", "GRANT", "HILL"}), 1, "Da      "},
      {"DAVIT", names({"EVANS", "FOX", "GRANT", "HILL", "IRWIN"}), 1, "DAVIT   "},
      {"jo", last, 3, "jo      "},  // too few follow: the last page, the bar on it
      {"zz", last, 5, "zz      "},  // beyond every key: the bar on the last record
      {"LEWIS", last, 5, "LEWIS   "},
      {"AAAAAAAAAAA", names({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"}), 1, "AAAAAAAA"},
  };
  for (const Case& c : cases) {
    View v;
    std::string shown;
    a.mc.type(c.typed).then([&] {
      v = view(a);
      shown = a.locator();
    });
    a.mc.push(kEsc);
    a.run_table();
    EXPECT_EQ(v.rows, c.rows) << c.typed;
    EXPECT_EQ(v.bar, c.bar) << c.typed;
    EXPECT_EQ(shown, c.shown) << c.typed;
  }
}

TEST_F(ShapeTest, LocatorPastItsLengthThenBackspace) {
  twelve();
  // Eleven typed, eight taken; Backspace takes the eighth away.
  a.mc.type("IRWINXYZQQQ").then([&] { EXPECT_EQ(a.locator(), "IRWINXYZ"); });
  a.mc.push(kBackspace).then([&] {
    EXPECT_EQ(a.locator(), "IRWINXY ");
    EXPECT_EQ(a.rows(), names({"HILL", "IRWIN", "JONES", "KING", "LEWIS"}));
    EXPECT_EQ(a.bar(), 3);  // JONES: the first key >= "IRWINXY"
    EXPECT_EQ(a.mc.cursor().col, screen::kLocatorCol + 7);
  });
  // Back to "IRWIN": the bar on IRWIN.
  a.mc.push({kBackspace, kBackspace}).then([&] { EXPECT_EQ(a.bar(), 2); });
  // Another key empties the locator and then does its own action.
  a.mc.push(kDown).then([&] {
    EXPECT_EQ(a.locator(), "        ");
    EXPECT_EQ(a.bar(), 3);
  });
  // Typing starts a new text.
  a.mc.type("b").then([&] { EXPECT_EQ(a.rows()[0], "BAKER"); });
  a.mc.push(kEsc);
  a.run_table();
}

TEST_F(ShapeTest, TypedAheadCharactersSearchOnce) {
  twelve();
  // "CLA" waiting at once: one search (the found record, then a page of five).
  a.mc.then([&] { a.ADJ.reset_stats(); }).type("CLA").then([&] {
    EXPECT_EQ(a.ADJ.stats().records_read, 6u);
    EXPECT_EQ(a.rows()[0], "CLARK");
  });
  // Typed with pauses (the script stops between the keys): a search each.
  a.mc.push(kHome);
  a.mc.then([&] { a.ADJ.reset_stats(); }).type("C").then([] {}).type("L").then([] {}).type("A").then([&] {
    EXPECT_EQ(a.ADJ.stats().records_read, 18u);
    EXPECT_EQ(a.locator(), "CLA     ");
  });
  // A key of the list waiting behind the typing still runs after the search.
  a.mc.push(kHome).type("FO").push(kDown).then([&] {
    EXPECT_EQ(a.rows(), names({"FOX", "GRANT", "HILL", "IRWIN", "JONES"}));
    EXPECT_EQ(a.bar(), 2);
    EXPECT_EQ(a.locator(), "        ");
  });
  a.mc.push(kEsc);
  a.run_table();
}

// Ins, Enter and Del rebuild the page around the record.
TEST_F(ShapeTest, InsPutsTheNewRecordOnRowTwoWithTheBar) {
  twelve();
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int bar;
  };
  const Case cases[] = {
      {"FROST", names({"FOX", "FROST", "GRANT", "HILL", "IRWIN"}), 2},
      {"AARON", names({"AARON", "ADAMS", "BAKER", "CLARK", "DAVIS"}), 1},  // first in key order
      {"ZED", names({"IRWIN", "JONES", "KING", "LEWIS", "ZED"}), 5},       // on the last page
      {"KERR", names({"IRWIN", "JONES", "KERR", "KING", "LEWIS"}), 3},     // close to the end
  };
  for (const Case& c : cases) {
    View v;
    a.mc.push(kIns).type(c.name).push(kEnter).type("d").push(kEnter).type("n").push(kEnter);
    a.mc.then([&] { v = view(a); }).push(kEsc);
    a.run_table();
    EXPECT_EQ(v.rows, c.rows) << c.name;
    EXPECT_EQ(v.bar, c.bar) << c.name;
    EXPECT_NE(a.recno_of(c.name), 0) << c.name;
    EXPECT_EQ(a.ADJ.DEDUCTADD.str() + a.ADJ.TAXABLE.str(), "DN") << c.name;
    a.ADJ.del();
  }
  EXPECT_EQ(a.ADJ.records(), 12);
}

TEST_F(ShapeTest, InsCancelledLeavesThePage) {
  twelve();
  // Esc on the second field goes back to the name; Esc there closes the form.
  a.mc.push({kDown, kDown, kIns}).type("NEW").push({kTab, kEsc, kEsc});
  a.mc.then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(a.rows(), names({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"}));
    EXPECT_EQ(a.bar(), 3);
  });
  a.mc.push(kEsc);
  a.run_table();
  EXPECT_EQ(a.ADJ.records(), 12);
  EXPECT_EQ(a.REQUEST, kBrowse);
}

TEST_F(ShapeTest, EnterChangesAndTheBarFollowsTheRecord) {
  twelve();
  const int32_t baker = a.recno_of("BAKER");
  a.mc.push({kDown, kEnter}).then([&] {
    EXPECT_TRUE(a.form_shown());
    EXPECT_EQ(a.message(), centred(kChanged, 33));
    EXPECT_EQ(a.field(screen::kNameRow, 8), "BAKER   ");
  });
  a.mc.type("HOLT").push(kCtrlEnter).then([&] {
    // HOLT goes after HILL: the page starts with HILL, the bar on HOLT.
    EXPECT_EQ(a.rows(), names({"HILL", "HOLT", "IRWIN", "JONES", "KING"}));
    EXPECT_EQ(a.bar(), 2);
  });
  // Ctrl-Enter changes too; Esc there leaves the record as it was.
  a.mc.push({kDown, kCtrlEnter}).type("X").push(kEsc).then([&] {
    EXPECT_EQ(a.rows(), names({"HILL", "HOLT", "IRWIN", "JONES", "KING"}));
    EXPECT_EQ(a.bar(), 3);
  });
  a.mc.push(kEsc);
  a.run_table();
  EXPECT_EQ(a.recno_of("HOLT"), baker);  // the same record, rewritten
  EXPECT_EQ(a.recno_of("BAKER"), 0);
  EXPECT_EQ(a.ADJ.records(), 12);
  EXPECT_NE(a.recno_of("IRWIN"), 0);
}

TEST_F(ShapeTest, DelAsksAndRefillsThePageKeepingTheBarsRow) {
  twelve();
  a.mc.push({kDown, kDown, kDel}).then([&] {
    EXPECT_TRUE(a.form_shown());
    EXPECT_EQ(a.message(), centred(kDeleted, 33));
    EXPECT_EQ(a.field(screen::kNameRow, 8), "CLARK   ");
  });
  const int beeps = a.mc.beeps();
  a.mc.type("x").then([&] {
    EXPECT_EQ(a.mc.beeps(), beeps + 1);  // only Enter confirms
    EXPECT_TRUE(a.form_shown());
  });
  a.mc.push(kEnter).then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(a.rows(), names({"ADAMS", "BAKER", "DAVIS", "EVANS", "FOX"}));
    EXPECT_EQ(a.bar(), 3);
  });
  // Esc on the confirmation leaves the record.
  a.mc.push({kDel, kEsc}).then([&] { EXPECT_EQ(a.rows()[2], "DAVIS"); });
  // The last record of the last page: the page is full again, the bar on row 5.
  a.mc.push({kCtrlPgDn, kDel, kCtrlEnter}).then([&] {
    EXPECT_EQ(a.rows(), names({"GRANT", "HILL", "IRWIN", "JONES", "KING"}));
    EXPECT_EQ(a.bar(), 5);
  });
  // The first row of the page: the page starts at the next record, which is
  // too close to the end, so it shows the last page, the bar still on row 1.
  a.mc.push({kHome, kDel, kEnter}).then([&] {
    EXPECT_EQ(a.rows(), names({"FOX", "HILL", "IRWIN", "JONES", "KING"}));
    EXPECT_EQ(a.bar(), 1);
  });
  a.mc.push(kEsc);
  a.run_table();
  EXPECT_EQ(a.records(), names({"ADAMS E Y", "BAKER E Y", "DAVIS E Y", "EVANS E Y", "FOX E Y", "HILL E Y", "IRWIN E Y",
                                "JONES E Y", "KING E Y"}));
}

TEST_F(ShapeTest, DeletingTheLastRecordOpensTheAddForm) {
  a.add("ONLY");
  a.mc.push({kDel, kEnter}).then([&] {
    EXPECT_TRUE(a.form_shown());
    EXPECT_EQ(a.message(), centred(kAdded, 33));
  });
  a.mc.push(kEsc);
  ASSERT_TRUE(a.run_table());
  EXPECT_EQ(a.ADJ.records(), 0);
}

TEST_F(ShapeTest, SelectModeOpensOnTheValueAndEscReturnsFour) {
  twelve();
  struct Case {
    const char* value;
    std::vector<int> keys;
    std::vector<std::string> rows;
    int bar;
    const char* left;  // the buffer's name after Esc
  };
  const auto last = names({"HILL", "IRWIN", "JONES", "KING", "LEWIS"});
  const Case cases[] = {
      {"D", {}, names({"DAVIS", "EVANS", "FOX", "GRANT", "HILL"}), 1, "DAVIS"},
      {"kin", {}, last, 4, "KING"},
      {"ZZZ", {}, last, 1, ""},     // nothing >=: the last page
      {"D", {kPgDn}, last, 1, ""},  // a page fill leaves the buffer blank
      {"D", {kDown}, names({"DAVIS", "EVANS", "FOX", "GRANT", "HILL"}), 2, "DAVIS"},
  };
  for (const Case& c : cases) {
    View v;
    a.ADJ.clear();
    a.ADJ.NM = c.value;
    for (int k : c.keys) a.mc.push(k);
    a.mc.then([&] { v = view(a); }).push(kEsc);
    a.run_table(kSelect);
    EXPECT_EQ(v.rows, c.rows) << c.value;
    EXPECT_EQ(v.bar, c.bar) << c.value;
    EXPECT_EQ(a.REQUEST, kSelect) << c.value;
    EXPECT_EQ(a.ADJ.NM.trimmed(), c.left) << c.value;
  }
}

TEST_F(ShapeTest, SelectModeEnterChoosesCtrlEnterChanges) {
  twelve();
  a.add("PAY", "T", "N");
  a.ADJ.clear();
  a.ADJ.NM = "P";
  // Ctrl-Enter opens the change form even here.
  a.mc.push(kCtrlEnter).then([&] { EXPECT_TRUE(a.form_shown()); }).push(kEsc);
  a.mc.push(kEnter);
  ASSERT_TRUE(a.run_table(kSelect));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.ADJ.NM.trimmed(), "PAY");
  EXPECT_EQ(a.ADJ.DEDUCTADD.str() + a.ADJ.TAXABLE.str(), "TN");
  const int32_t chosen = a.ADJ.pointer();
  EXPECT_EQ(chosen, a.recno_of("PAY"));
}

TEST_F(ShapeTest, SelectModeInsThenEnterAddsAndChooses) {
  twelve();
  a.ADJ.clear();
  a.ADJ.NM = "TIPS";
  a.mc.push(kIns).type("TIPS").push(kEnter).type("e").push(kEnter).type("y").push(kCtrlEnter);
  a.mc.then([&] {
    EXPECT_EQ(a.rows(), names({"IRWIN", "JONES", "KING", "LEWIS", "TIPS"}));
    EXPECT_EQ(a.bar(), 5);
  });
  a.mc.push(kEnter);
  ASSERT_TRUE(a.run_table(kSelect));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.ADJ.NM.trimmed(), "TIPS");
  EXPECT_EQ(a.ADJ.records(), 13);
}

TEST_F(ShapeTest, SelectModeOnAnEmptyFileAddsThenChooses) {
  a.ADJ.clear();
  a.ADJ.NM = "FIRST";
  a.mc.type("FIRST").push(kCtrlEnter).type("e").push(kEnter).type("y").push(kEnter);
  a.mc.then([&] { EXPECT_EQ(a.bar(), 1); }).push(kEnter);
  ASSERT_TRUE(a.run_table(kSelect));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.ADJ.NM.trimmed(), "FIRST");
}

TEST_F(ShapeTest, CtrlEscLeavesAndRestoresTheScreen) {
  twelve();
  const std::string before = a.mc.text();
  a.mc.then([&] { EXPECT_NE(a.mc.row_text(4).find("[ C A T E G O R I E S ]"), std::string::npos); });
  a.mc.push({kPgDn, kCtrlEsc});
  ASSERT_TRUE(a.run_table());
  EXPECT_EQ(a.mc.text(), before);
  EXPECT_EQ(a.mc.saved_count(), 0u);
}

// --- Two stations ------------------------------------------------------------

class TwoStations : public ShapeTest {
 protected:
  TwoStations() : b(dir.path()) { twelve(); }
  Station b;
};

TEST_F(TwoStations, RecordDeletedUnderTheBar) {
  a.mc.push({kDown, kDown}).then([&] {
    b.ADJ.get(b.recno_of("CLARK"));
    b.ADJ.del();
    ASSERT_EQ(b.ADJ.error(), 0);
  });
  a.mc.push(kEnter).then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(a.MESSAGE, "RECORD NOT FOUND");
    EXPECT_EQ(a.rows(), names({"ADAMS", "BAKER", "DAVIS", "EVANS", "FOX"}));
    EXPECT_EQ(a.bar(), 3);
  });
  // Input stayed in the list: Enter now opens the form on the record shown.
  a.mc.push(kEnter).then([&] { EXPECT_EQ(a.field(screen::kNameRow, 8), "DAVIS   "); }).push({kEsc, kEsc});
  ASSERT_TRUE(a.run_table());
  // The same for Del: nothing deleted.
  a.mc.then([&] {
    b.ADJ.get(b.recno_of("ADAMS"));
    b.ADJ.del();
  });
  a.mc.push(kDel).then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(a.MESSAGE, "RECORD NOT FOUND");
    EXPECT_EQ(a.rows(), names({"BAKER", "DAVIS", "EVANS", "FOX", "GRANT"}));
  });
  a.mc.push(kEsc);
  ASSERT_TRUE(a.run_table());
  EXPECT_EQ(a.ADJ.records(), 10);
}

TEST_F(TwoStations, ChangeOfARecordDeletedMeanwhileBecomesAnAdd) {
  const int32_t old = a.recno_of("BAKER");
  a.mc.push({kDown, kEnter}).then([&] {
    b.ADJ.get(old);
    b.ADJ.del();
    ASSERT_EQ(b.ADJ.error(), 0);
  });
  a.mc.push({kEnter, kEnter}).type("n").push(kEnter).then([&] {
    EXPECT_FALSE(a.form_shown());
    EXPECT_EQ(a.rows(), names({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"}));
    EXPECT_EQ(a.bar(), 2);
  });
  a.mc.push(kEsc);
  ASSERT_TRUE(a.run_table());
  const int32_t now = b.recno_of("BAKER");
  EXPECT_NE(now, 0);
  EXPECT_NE(now, old);
  EXPECT_EQ(b.ADJ.TAXABLE.str(), "N");
  EXPECT_EQ(b.ADJ.records(), 12);
  // The other station can read and change it: nothing is left held.
  b.ADJ.get(now);
  EXPECT_EQ(b.ADJ.error(), 0) << b.ADJ.error_text();
  b.ADJ.TAXABLE = "Y";
  b.ADJ.put();
  EXPECT_EQ(b.ADJ.error(), 0) << b.ADJ.error_text();
}

TEST_F(TwoStations, HeldRecordMetByUpLeavesThePage) {
  const auto second = names({"FOX", "GRANT", "HILL", "IRWIN", "JONES"});
  a.mc.push(kPgDn).then([&] {
    b.ADJ.hold();
    b.ADJ.get(b.recno_of("EVANS"));
    ASSERT_EQ(b.ADJ.error(), 0);
  });
  a.mc.push(kUp).then([&] {
    EXPECT_EQ(a.rows(), second);
    EXPECT_EQ(a.bar(), 1);
  });
  // The position is still after the page: Down at the bottom brings KING.
  a.mc.push({kEnd, kDown}).then([&] {
    EXPECT_EQ(a.rows(), names({"GRANT", "HILL", "IRWIN", "JONES", "KING"}));
    b.ADJ.release();
  });
  a.mc.push({kHome, kUp, kUp}).then([&] {
    EXPECT_EQ(a.rows(), names({"EVANS", "FOX", "GRANT", "HILL", "IRWIN"}));
    EXPECT_EQ(a.bar(), 1);
  });
  a.mc.push(kEsc);
  a.run_table();
}

TEST_F(TwoStations, PageThatPassedOverAHeldRecordScrollsBackRight) {
  // GRANT is held while the second page is filled: the page passes over it.
  a.mc.then([&] {
    b.ADJ.hold();
    b.ADJ.get(b.recno_of("GRANT"));
    ASSERT_EQ(b.ADJ.error(), 0);
  });
  a.mc.push(kPgDn).then([&] {
    EXPECT_EQ(a.rows(), names({"FOX", "HILL", "IRWIN", "JONES", "KING"}));
    b.ADJ.release();
  });
  // Up at the top reads the record before the first shown, not one row too far.
  a.mc.push({kHome, kUp}).then([&] { EXPECT_EQ(a.rows(), names({"EVANS", "FOX", "HILL", "IRWIN", "JONES"})); });
  a.mc.push(kPgUp).then([&] { EXPECT_EQ(a.rows(), names({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"})); });
  a.mc.push(kEsc);
  a.run_table();
}

TEST_F(TwoStations, HeldRecordMetByDownIsNotPassedOver) {
  const auto first = names({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"});
  a.mc.then([&] {
    b.ADJ.hold();
    b.ADJ.get(b.recno_of("FOX"));
    ASSERT_EQ(b.ADJ.error(), 0);
  });
  a.mc.push({kEnd, kDown}).then([&] {
    EXPECT_EQ(a.rows(), first);
    EXPECT_EQ(a.bar(), 5);
    b.ADJ.release();
  });
  a.mc.push(kDown).then([&] { EXPECT_EQ(a.rows(), names({"BAKER", "CLARK", "DAVIS", "EVANS", "FOX"})); });
  a.mc.push(kEsc);
  a.run_table();
}

// Another station adds a record before the page while the list is short: the
// bar must stay on a row that has a record.
TEST_F(TwoStations, BarStaysOnARecordWhenTheFileGrowsBeforeThePage) {
  for (const char* n : {"HILL", "IRWIN", "JONES", "KING", "LEWIS", "GRANT", "FOX", "EVANS", "DAVIS"}) {
    a.ADJ.get(a.recno_of(n));
    a.ADJ.del();
  }
  ASSERT_EQ(a.records(), names({"ADAMS E Y", "BAKER E Y", "CLARK E Y"}));
  for (int key : {kPgDn, kCtrlPgDn}) {
    a.mc.then([&] { b.add("AARON"); }).push(kHome);  // the next key's cycle counts four records
    a.mc.push(key).then([&] { EXPECT_EQ(a.bar(), 3) << key; });
    a.mc.push(kEnter).then([&] { EXPECT_EQ(a.field(screen::kNameRow, 8), "CLARK   ") << key; }).push(kEsc);
    a.mc.push(kEsc);
    a.run_table();
    b.ADJ.get(b.recno_of("AARON"));
    b.ADJ.del();
  }
}

}  // namespace
}  // namespace pay::test
