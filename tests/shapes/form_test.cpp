// The update form on a small category file: the message field, field checks
// and Ctrl-Enter, the duplicate-key check, leaving without writing, the
// delete confirmation, the save with its re-read and compare between two
// stations, and the program stop on a write error.
#include <gtest/gtest.h>

#include "shape_fixture.h"
#include "../data/fault_env.h"

namespace pay::test {
namespace {

class FormTest : public ShapeTest {
 protected:
  FormTest() {
    baker = a.add("BAKER", "D", "N");
    clark = a.add("CLARK", "E", "Y");
  }
  int cursor_row() const { return a.mc.cursor().row; }
  int32_t baker = 0, clark = 0;
};

TEST_F(FormTest, MessageFieldShowsTheRequestText) {
  struct Case {
    int16_t request;
    int32_t* recno;
    const char* text;
    const char* name;
  };
  int32_t none = 0;
  const Case cases[] = {{kAdd, &none, kAdded, "        "},
                        {kChange, &clark, kChanged, "CLARK   "},
                        {kDelete, &baker, kDeleted, "BAKER   "}};
  for (const Case& c : cases) {
    const std::string before = a.mc.text();
    a.mc.then([&] {
      EXPECT_TRUE(a.form_shown()) << c.text;
      EXPECT_EQ(a.message(), centred(c.text, 33));
      EXPECT_EQ(a.field(screen::kNameRow, 8), c.name);
      EXPECT_EQ(a.mc.attr_at(screen::kMessageRow, screen::kMessageCol + 5), colours::kMessage);
    });
    // After a key, the request's text again.
    if (c.request != kDelete) a.mc.push(kTab).then([&] { EXPECT_EQ(a.message(), centred(c.text, 33)); });
    a.mc.push(kCtrlEsc);
    a.run_form(c.request, *c.recno);
    EXPECT_EQ(a.REQUEST, c.request) << c.text;  // nothing written
    EXPECT_EQ(a.mc.text(), before) << c.text;
  }
  EXPECT_EQ(a.records(), names({"BAKER D N", "CLARK E Y"}));
}

TEST_F(FormTest, FieldChecksAndCtrlEnterStopAtTheFirstFailingField) {
  int beeps = a.mc.beeps();
  auto beeped = [&](int row) {
    return [&, row] {
      EXPECT_EQ(a.mc.beeps(), beeps + 1) << "row " << row;
      EXPECT_EQ(cursor_row(), row);
      beeps = a.mc.beeps();
    };
  };
  a.mc.push(kEnter).then(beeped(screen::kNameRow));  // a name is required
  a.mc.type("NEW").push(kEnter).then([&] { EXPECT_EQ(cursor_row(), screen::kCodeRow); });
  a.mc.type("Q").push(kEnter).then(beeped(screen::kCodeRow));  // not E, D or T
  a.mc.push(kEsc).then([&] { EXPECT_EQ(cursor_row(), screen::kNameRow); });
  a.mc.push(kCtrlEnter).then(beeped(screen::kCodeRow));  // the run stops at the bad code
  a.mc.type("t").push(kCtrlEnter).then([&] {
    beeped(screen::kTaxRow)();                     // ... then at the blank Y/N
    EXPECT_EQ(a.field(screen::kCodeRow, 1), "T");  // capitals as typed
    EXPECT_EQ(a.ADJ.records(), 2);
  });
  a.mc.type("x").push(kCtrlEnter).then(beeped(screen::kTaxRow));
  a.mc.type("y").push(kCtrlEnter);
  ASSERT_TRUE(a.run_form(kAdd));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.records(), names({"BAKER D N", "CLARK E Y", "NEW T Y"}));
  EXPECT_EQ(a.ADJ.pointer(), a.recno_of("NEW"));
}

TEST_F(FormTest, DuplicateKeyOnAdd) {
  const int beeps = a.mc.beeps();
  a.mc.type("baker").push(kEnter).then([&] {
    EXPECT_EQ(a.message(), centred("CREATES DUPLICATE KEY", 33));
    EXPECT_EQ(a.mc.beeps(), beeps + 1);
    EXPECT_EQ(cursor_row(), screen::kNameRow);
    EXPECT_EQ(a.ADJ.NM.trimmed(), "baker");  // the buffer holds what was typed, not BAKER's record
    EXPECT_TRUE(a.ADJ.DEDUCTADD.blank());
  });
  // The message lasts one input.
  a.mc.type("BAKERY").push(kEnter).then([&] { EXPECT_EQ(a.message(), centred(kAdded, 33)); });
  a.mc.type("e").push(kEnter).type("y").push(kEnter);
  ASSERT_TRUE(a.run_form(kAdd));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.records(), names({"BAKER D N", "BAKERY E Y", "CLARK E Y"}));
}

TEST_F(FormTest, DuplicateKeyOnChange) {
  // Renaming CLARK to BAKER's key: refused, and CLARK's other fields stay.
  a.mc.type("Baker").push(kCtrlEnter).then([&] {
    EXPECT_EQ(a.message(), centred("CREATES DUPLICATE KEY", 33));
    EXPECT_EQ(cursor_row(), screen::kNameRow);
    EXPECT_EQ(a.ADJ.DEDUCTADD.str() + a.ADJ.TAXABLE.str(), "EY");
    EXPECT_EQ(a.field(screen::kCodeRow, 1) + a.field(screen::kTaxRow, 1), "EY");
  });
  a.mc.push(kCtrlEsc);
  ASSERT_TRUE(a.run_form(kChange, clark));
  EXPECT_EQ(a.REQUEST, kChange);
  EXPECT_EQ(a.records(), names({"BAKER D N", "CLARK E Y"}));
  // Its own key is no duplicate.
  a.mc.type("clark").push(kCtrlEnter);
  ASSERT_TRUE(a.run_form(kChange, clark));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.records(), names({"BAKER D N", "clark E Y"}));
  EXPECT_EQ(a.recno_of("CLARK"), clark);
}

TEST_F(FormTest, LeavingWithoutWriting) {
  struct Case {
    const char* what;
    int16_t request;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"esc on the first field", kChange, {'Z', kEsc}},
      {"esc back to the first field, then esc", kChange, {kTab, 'D', kTab, kEsc, kEsc, kEsc}},
      {"up back to the first field, then esc", kChange, {kTab, 'D', kUp, kEsc}},
      {"ctrl-esc on the last field", kChange, {kTab, 'T', kTab, 'N', kCtrlEsc}},
      {"add: esc on the first field", kAdd, {'Z', kEsc}},
      {"add: ctrl-esc", kAdd, {'Z', kTab, 'E', kTab, kCtrlEsc}},
  };
  for (const Case& c : cases) {
    const std::string before = a.mc.text();
    for (int k : c.keys) a.mc.push(k);
    ASSERT_TRUE(a.run_form(c.request, c.request == kAdd ? 0 : clark)) << c.what;
    EXPECT_EQ(a.REQUEST, c.request) << c.what;
    EXPECT_EQ(a.records(), names({"BAKER D N", "CLARK E Y"})) << c.what;
    EXPECT_EQ(a.mc.text(), before) << c.what;
  }
}

TEST_F(FormTest, DeleteConfirmation) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool deleted;
  };
  const Case cases[] = {
      {"enter", {kEnter}, true},
      {"ctrl-enter", {kCtrlEnter}, true},
      {"other keys beep, then enter", {'y', kTab, kDown, kEnter}, true},
      {"esc", {kEsc}, false},
      {"ctrl-esc", {'n', kCtrlEsc}, false},
  };
  for (const Case& c : cases) {
    const int beeps = a.mc.beeps();
    const int32_t recno = a.recno_of("CLARK");
    for (int k : c.keys) a.mc.push(k);
    ASSERT_TRUE(a.run_form(kDelete, recno)) << c.what;
    EXPECT_EQ(a.REQUEST, c.deleted ? kDone : kDelete) << c.what;
    EXPECT_EQ(a.recno_of("CLARK") == 0, c.deleted) << c.what;
    EXPECT_EQ(a.mc.beeps() - beeps, int(c.keys.size()) - 1) << c.what;
    if (c.deleted) a.add("CLARK", "E", "Y");
  }
}

TEST_F(FormTest, DuplicateRefusedByTheFileIsShownNotFatal) {
  a.duplicate_check = false;  // so only the file layer can refuse the write
  Station b(dir.path());
  a.mc.type("BAKER").push(kCtrlEnter).then([&] {
    EXPECT_EQ(a.message(), centred("CREATES DUPLICATE KEY", 33));
    EXPECT_EQ(a.mc.text().find("Program Stop"), std::string::npos);
  });
  a.mc.push(kCtrlEsc);
  ASSERT_TRUE(a.run_form(kChange, clark));
  EXPECT_EQ(a.REQUEST, kChange);
  EXPECT_EQ(a.records(), names({"BAKER D N", "CLARK E Y"}));
  b.ADJ.get(clark);  // the hold of the change was let go
  EXPECT_EQ(b.ADJ.error(), 0) << b.ADJ.error_text();
}

TEST_F(FormTest, WriteErrorStopsTheProgram) {
  test::FaultEnv env;
  Station f(dir.path(), false, &env);
  // Enter on the stop window continues: the form returns without writing.
  f.mc.type("ADAMS").push(kTab).then([&] { env.fail_writes_after(0, ENOSPC); }).push(kCtrlEnter).then([&] {
    EXPECT_NE(f.mc.text().find("Program Stop  FILE SYSTEM ERROR"), std::string::npos);
    EXPECT_NE(f.mc.text().find("Press Esc to quit program, Enter to continue"), std::string::npos);
    env.heal();
  });
  f.mc.push(kEnter);
  ASSERT_TRUE(f.run_form(kChange, clark));
  EXPECT_EQ(f.REQUEST, kChange);
  EXPECT_EQ(f.records(), names({"BAKER D N", "CLARK E Y"}));
  // Esc ends the program.
  f.mc.type("ADAMS").push(kTab).then([&] { env.fail_writes_after(0, ENOSPC); }).push(kCtrlEnter).push(kEsc);
  f.ADJ.get(clark);
  f.REQUEST = kChange;
  EXPECT_THROW(f.form(), ProgramEnd);
  env.heal();
}

// --- Two stations ------------------------------------------------------------

class TwoStationForms : public FormTest {
 protected:
  TwoStationForms() : b(dir.path()) {}
  // Station b changes BAKER's Y/N to Y through its own form.
  void b_changes_baker() {
    b.mc.push({kTab, kTab}).type("y").push(kEnter);
    ASSERT_TRUE(b.run_form(kChange, baker));
    ASSERT_EQ(b.REQUEST, kDone);
  }
  Station b;
};

TEST_F(TwoStationForms, ChangedByAnotherStationShowsTheOtherVersion) {
  int beeps = 0;
  a.mc.then([&] { b_changes_baker(); });
  a.mc.push(kTab).type("t").then([&] { beeps = a.mc.beeps(); }).push(kCtrlEnter).then([&] {
    EXPECT_EQ(a.message(), centred("CHANGED BY ANOTHER STATION", 33));
    EXPECT_EQ(a.mc.beeps(), beeps + 1);
    EXPECT_EQ(cursor_row(), screen::kNameRow);
    // b's version replaces what was typed here.
    EXPECT_EQ(a.field(screen::kCodeRow, 1) + a.field(screen::kTaxRow, 1), "DY");
    // b can still read the record: the compare let its hold go.
    b.ADJ.get(baker);
    EXPECT_EQ(b.ADJ.error(), 0) << b.ADJ.error_text();
  });
  // Saved again, it goes through: the other version is now the copy compared with.
  a.mc.push(kTab).type("e").push(kCtrlEnter);
  ASSERT_TRUE(a.run_form(kChange, baker));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.records(), names({"BAKER E Y", "CLARK E Y"}));
}

TEST_F(TwoStationForms, ChangedByAnotherStationGoesToTheFirstEntryField) {
  a.count_field = true;  // a show-only field comes first
  a.mc.then([&] { b_changes_baker(); });
  a.mc.push(kCtrlEnter).then([&] {
    EXPECT_EQ(a.message(), centred("CHANGED BY ANOTHER STATION", 33));
    EXPECT_EQ(cursor_row(), screen::kNameRow);
  });
  a.mc.push(kCtrlEsc);
  ASSERT_TRUE(a.run_form(kChange, baker));
  EXPECT_EQ(a.records(), names({"BAKER D Y", "CLARK E Y"}));
}

TEST_F(TwoStationForms, RecordHeldElsewhereAtTheSave) {
  a.mc.then([&] {
    b.ADJ.hold();
    b.ADJ.get(baker);
  });
  a.mc.push(kTab).type("t").push(kCtrlEnter).then([&] {
    EXPECT_EQ(a.message(), centred("RECORD IS ALREADY HELD", 33));
    EXPECT_EQ(cursor_row(), screen::kNameRow);
    EXPECT_EQ(a.field(screen::kCodeRow, 1), "T");  // the edit is kept
    b.ADJ.release();
  });
  a.mc.push(kCtrlEnter);
  ASSERT_TRUE(a.run_form(kChange, baker));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.records(), names({"BAKER T N", "CLARK E Y"}));
}

TEST_F(TwoStationForms, ChangeOfADeletedRecordIsAdded) {
  a.mc.then([&] {
    b.ADJ.get(baker);
    b.ADJ.del();
  });
  a.mc.push({kTab, kTab}).type("y").push(kEnter);
  ASSERT_TRUE(a.run_form(kChange, baker));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_NE(a.ADJ.pointer(), baker);
  const int32_t added = a.ADJ.pointer();
  EXPECT_EQ(a.records(), names({"BAKER D Y", "CLARK E Y"}));
  // The new record is free for the other station.
  b.ADJ.get(added);
  EXPECT_EQ(b.ADJ.error(), 0) << b.ADJ.error_text();
}

TEST_F(TwoStationForms, DeleteOfARecordDeletedMeanwhile) {
  a.mc.then([&] {
    b.ADJ.get(baker);
    b.ADJ.del();
  });
  a.mc.push(kEnter);
  ASSERT_TRUE(a.run_form(kDelete, baker));
  EXPECT_EQ(a.REQUEST, kDone);
  EXPECT_EQ(a.records(), names({"CLARK E Y"}));
}

}  // namespace
}  // namespace pay::test
