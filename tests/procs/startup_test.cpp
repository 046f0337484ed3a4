// Start-up, sign-on, the main menu and the program-stop window, on the
// in-memory console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/password.h"
#include "frame/procedures.h"
#include "pay/start_up_steps.h"
#include "platform/memory_console.h"
#include "screen_util.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TempDir;

// Keeps what row 25 showed at every refresh (the rebuild message is brief).
class RecordingConsole : public MemoryConsole {
 public:
  void refresh() override {
    MemoryConsole::refresh();
    row25.push_back(row_text(25));
  }
  std::vector<std::string> row25;
};

using test::at;

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : s(con, dir.path()) {
    // A fixed clock: 22 December 2026, 1:05 PM.
    s.now = [] {
      std::tm t{};
      t.tm_year = 126;
      t.tm_mon = 11;
      t.tm_mday = 22;
      t.tm_hour = 13;
      t.tm_min = 5;
      t.tm_isdst = -1;
      return std::mktime(&t);
    };
  }
  // Prepares a directory as a finished first run leaves it, with a state.
  void set_up_company(const std::string& password = "") {
    Session init(con, dir.path());
    open_data_files(init);
    init.PRM.clear();
    init.PRM.STATE = "NY";
    if (!password.empty()) init.PRM.PASWRD = *password_field(password);
    init.PRM.add();
    ASSERT_EQ(init.PRM.error(), 0);
    for (DataFile* f : init.all()) f->close();
  }
  void quit_keys() { con.push({kCtrlEsc}).type("y").push(kEnter); }
  void run() {
    try {
      PAY(s, pay_start_up_steps());
    } catch (const ProgramEnd&) {
      ended_by_stop = true;
    }
  }
  TempDir dir;
  RecordingConsole con;
  Session s;
  bool ended_by_stop = false;
};

TEST_F(StartupTest, FirstRunCreatesEveryFileAndSignsOnWithEmptyPassword) {
  bool saw_menu = false, saw_setup = false;
  // The company setup comes first; Esc leaves it without writing.
  con.then([&] { saw_setup = con.text().find("C O M P A N Y    S E T U P    F O R M") != std::string::npos; });
  con.push(kEsc);
  con.push({kEnter, kEnter}).then([&] { saw_menu = con.row_text(5).find("M A I N   M E N U") != std::string::npos; });
  quit_keys();
  run();
  EXPECT_TRUE(saw_setup);
  EXPECT_TRUE(saw_menu);
  EXPECT_EQ(s.PRM.records(), 0);  // nothing written: the next start asks again
  for (const char* f : {"PRMPAY", "TAXPRM", "TAXFILE", "ADJFILE", "MSTEMP", "MSTTAX", "MSTADJ", "EMPTRN", "TRNADJ",
                        "QZMCNFG", "QZMPNTR", "QZMPORT"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string(f) + ".DAT"))) << f;
  EXPECT_EQ(s.CFG.records(), 1);
  s.CFG.get(1);
  EXPECT_TRUE(s.CFG.LASTPNTR.blank());
  EXPECT_TRUE(s.MEM.PNTR.blank());
  EXPECT_EQ(s.MEM.PORT.trimmed(), "LPT1");
  // The report file is the station's own "device.prn", outside the shared
  // data directory, and its directory goes with the program.
  const std::filesystem::path report = s.MEM.DEVICE.trimmed();
  EXPECT_EQ(report.filename(), "device.prn");
  EXPECT_NE(report.parent_path(), std::filesystem::path(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(report.parent_path()));
  EXPECT_EQ(s.MEM.DT.str(), "12/22/26");
}

// A check stored and its card never updated (the station stopped in
// between): start-up gives the card the gross of its checks.
TEST_F(StartupTest, CardLeftShortOfItsChecksIsMended) {
  set_up_company();
  {
    Session init(con, dir.path());
    open_data_files(init);
    init.MST.clear();
    init.MST.CD = "JD";
    init.MST.GROSS_TODT = 100.00;
    init.MST.add();
    for (double gross : {100.00, 250.25}) {
      init.TRN.clear();
      init.TRN.CD = "JD";
      init.TRN.DT = gross == 100.00 ? " 1/05/26" : " 1/12/26";
      init.TRN.GROSS = gross;
      init.TRN.add();
    }
    for (DataFile* f : init.all()) f->close();
  }
  con.push({kEnter, kEnter});
  quit_keys();
  run();
  s.MST.get(1);
  EXPECT_DOUBLE_EQ(s.MST.GROSS_TODT.value(), 350.25);
}

TEST_F(StartupTest, SignOnScreenTexts) {
  set_up_company();
  con.then([&] {
    EXPECT_NE(con.row_text(4).find("T A V R I N   P A Y R O L L"), std::string::npos);
    EXPECT_NE(con.row_text(7).find("Version 1.11"), std::string::npos);
    EXPECT_EQ(at(con, 19, 23, 20), "Enter The Password :");
    EXPECT_EQ(at(con, 20, 23, 29), "Payroll Date is    : 12/22/26");
  });
  con.push(kEsc);  // Esc on the password field ends the program
  run();
  EXPECT_EQ(con.script_left(), 0u);
}

TEST_F(StartupTest, PrinterSlotChosenByLastPrinter) {
  struct Case {
    const char* last;
    const char* printer;
  };
  for (const Case& c :
       {Case{"B", "PRINTER B"}, Case{"X", "PRINTER D"}, Case{" ", "PRINTER D"}, Case{"A", "PRINTER A"}}) {
    TempDir d;
    MemoryConsole mc;
    Session ss(mc, d.path());
    open_data_files(ss);
    ss.CFG.clear();
    ss.CFG.LASTPNTR = c.last;
    ss.CFG.PNTRA = "PRINTER A";
    ss.CFG.PORTA = "LPT1";
    ss.CFG.PNTRB = "PRINTER B";
    ss.CFG.PORTB = "LPT2";
    ss.CFG.PNTRD = "PRINTER D";
    ss.CFG.PORTD = "COM1";
    ss.CFG.add();
    ss.PRM.clear();
    ss.PRM.STATE = "NY";
    ss.PRM.add();
    for (DataFile* f : ss.all()) f->close();
    Session run(mc, d.path());
    mc.push(kEsc);
    PAY(run, pay_start_up_steps());
    EXPECT_EQ(run.MEM.PNTR.trimmed(), c.printer) << c.last;
  }
}

TEST_F(StartupTest, DamagedKeyFilesAreRebuiltWithAMessage) {
  set_up_company();
  for (const char* f : {"QZMPORT.IDX", "MSTEMP.IDX"}) std::filesystem::remove(dir.file(f));
  con.push(kEsc);
  run();
  auto shown = [&](const std::string& text) {
    return std::any_of(con.row25.begin(), con.row25.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(shown("REBUILDING KEY FILES FOR QZMPORT"));
  EXPECT_TRUE(shown("REBUILDING KEY FILES FOR MSTEMP"));
  EXPECT_EQ(con.row_text(25), std::string(80, ' '));
  EXPECT_TRUE(s.MST.is_open());
  EXPECT_TRUE(s.POR.is_open());
}

TEST_F(StartupTest, UnopenableFileHoldsStartUpInTheStopWindow) {
  set_up_company();
  { std::ofstream(dir.file("TRNADJ.DAT"), std::ios::trunc) << "not a data file"; }
  int stops = 0;
  for (int i = 0; i < 3; ++i)
    con.then([&] {
         if (con.text().find("Program Stop  TRNADJ: INVALID DATA FILE") != std::string::npos) ++stops;
       })
        .push(kEnter);
  con.push(kEsc);
  run();
  EXPECT_EQ(stops, 3);  // Enter shows the same stop again
  EXPECT_TRUE(ended_by_stop);
}

// A data file that leads elsewhere: the program does not start on it, and
// the file it leads to is not touched.
TEST_F(StartupTest, ALinkedDataFileHoldsStartUp) {
  set_up_company();
  TempDir elsewhere;
  std::filesystem::rename(dir.file("EMPTRN.DAT"), elsewhere.file("EMPTRN.DAT"));
  std::filesystem::create_symlink(elsewhere.file("EMPTRN.DAT"), dir.file("EMPTRN.DAT"));
  const auto before = std::filesystem::last_write_time(elsewhere.file("EMPTRN.DAT"));
  bool told = false;
  con.then([&] { told = con.text().find("EMPTRN.DAT is a link: keep the file itself here") != std::string::npos; })
      .push(kEsc);
  run();
  EXPECT_TRUE(told);
  EXPECT_TRUE(ended_by_stop);
  EXPECT_EQ(std::filesystem::last_write_time(elsewhere.file("EMPTRN.DAT")), before);
}

// A restore cut off: the files are not opened until it is completed.
TEST_F(StartupTest, ARestoreCutOffHoldsStartUp) {
  set_up_company();
  { std::ofstream(dir.file("RESTORE.RUN")) << "BACKUP/.restore-1\n"; }
  bool told = false;
  con.then([&] { told = con.text().find("A restore was cut off: quit, run PAYBAKUP --finish") != std::string::npos; })
      .push(kEsc);
  run();
  EXPECT_TRUE(told);
  EXPECT_TRUE(ended_by_stop);
  EXPECT_FALSE(s.MST.is_open());
}

// A card damaged on disk: start-up names the file and how to save the rest.
TEST_F(StartupTest, DamagedRecordsAreNamedAtStartUp) {
  set_up_company();
  {
    Session init(con, dir.path());
    open_data_files(init);
    for (const char* cd : {"AAA", "BBB", "CCC", "DDD", "EEE"}) {
      init.MST.clear();
      init.MST.CD = cd;
      init.MST.add();
      ASSERT_EQ(init.MST.error(), 0);
    }
    for (DataFile* f : init.all()) f->close();
  }
  {
    std::fstream f(dir.file("MSTEMP.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + 3 * 256 + 40);  // inside the name of the fourth card
    f.put('#');
  }
  // The first window after the files are checked names the damage; the
  // sign-on follows.
  std::string shown;
  con.then([&] { shown = con.text(); }).push(kEnter);
  con.push({kEnter, kEnter});
  quit_keys();
  run();
  EXPECT_NE(shown.find("Damaged records were found:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("MSTEMP.DAT: 1 damaged record; quit and run paydata salvage MSTEMP"), std::string::npos);
  EXPECT_FALSE(ended_by_stop);
}

// A rebuild that cannot be done stops start-up with its reason, not with the
// request to rebuild.
TEST_F(StartupTest, FailedRebuildShowsItsReason) {
  set_up_company();
  {
    Session init(con, dir.path());
    open_data_files(init);
    init.TXP.clear();
    init.TXP.TAXTYPE = "FED";
    init.TXP.add();
    ASSERT_EQ(init.TXP.error(), 0);
    for (DataFile* f : init.all()) f->close();
  }
  std::filesystem::remove(dir.file("TAXPRM.IDX"));
  {
    std::fstream f(dir.file("TAXPRM.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + 9);  // inside the first slot
    f.put('\x7f');
  }
  std::string shown;
  con.then([&] { shown = con.text(); }).push(kEnter);
  con.push(kEsc);
  run();
  EXPECT_NE(shown.find("TAXPRM: INVALID DATA FILE: record 1 is damaged"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("KEY FILE MUST BE REBUILT"), std::string::npos);
}

TEST_F(StartupTest, PasswordRules) {
  struct Case {
    const char* stored;  // nullptr: digest of "secret"
    const char* typed;
    bool accepted;
  };
  const Case cases[] = {
      {nullptr, "secret", true},
      {nullptr, "secret   ", true},
      {nullptr, "Secret", false},
      {nullptr, "", false},
      {"plain", "plain  ", true},
      {"plain", "other", false},
      {"", "", true},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    TempDir d;
    MemoryConsole mc;
    {
      Session init(mc, d.path());
      open_data_files(init);
      init.PRM.clear();
      init.PRM.STATE = "NY";
      init.PRM.PASWRD = c.stored ? std::string(c.stored) : *password_field("secret");
      init.PRM.add();
    }
    Session ss(mc, d.path());
    bool menu = false;
    mc.type(c.typed).push({kEnter, kEnter}).then([&] { menu = mc.row_text(5).find("M A I N") != std::string::npos; });
    mc.push({kCtrlEsc}).type("y").push(kEnter);
    try {
      PAY(ss, pay_start_up_steps());
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(menu, c.accepted) << (c.stored ? c.stored : "digest") << " / '" << c.typed << "'";
    if (!c.accepted) {
      EXPECT_EQ(mc.beeps(), 1);
    }
  }
}

TEST_F(StartupTest, DigestNeverHoldsThePasswordAsTyped) {
  auto f = password_field("secret");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 15u);
  EXPECT_EQ((*f)[0], kPasswordMark);
  EXPECT_EQ(f->find("secret"), std::string::npos);
  EXPECT_NE(*password_field("secret"), *f);  // salted
  EXPECT_EQ(*password_field(""), std::string(15, ' '));
}

TEST_F(StartupTest, BlankPayrollDateBeepsAndStays) {
  set_up_company();
  bool back_in_date = false;
  con.push(kEnter);                 // password
  con.type("000000").push(kEnter);  // no such date: refused
  con.then([&] { back_in_date = con.cursor().row == 20; });
  con.type("010527").push(kEnter);
  quit_keys();
  run();
  EXPECT_TRUE(back_in_date);
  EXPECT_GE(con.beeps(), 1);
  EXPECT_EQ(s.MEM.DT.str(), " 1/05/27");
}

TEST_F(StartupTest, MenuQuitQuestionAnswers) {
  struct Case {
    std::vector<int> answer;
    bool quits;
  };
  const Case cases[] = {{{'y', kEnter}, true},  {{'Y', kEnter}, true}, {{'N', kEnter}, false},
                        {{'X', kEnter}, false}, {{kEsc}, false},       {{kCtrlEsc}, false}};
  for (const auto& c : cases) {
    TempDir d;
    MemoryConsole mc;
    Session ss(mc, d.path());
    open_data_files(ss);
    bool asked = false, still_menu = false;
    mc.push(kEsc).then([&] {
      asked = mc.row_text(13).find("Do You Want To Quit The Payroll Session? Enter Y/N N") != std::string::npos;
    });
    for (int k : c.answer) mc.push(k);
    if (!c.quits) {
      mc.then([&] { still_menu = mc.row_text(5).find("M A I N") != std::string::npos; });
      mc.push(kCtrlEsc).type("y").push(kEnter);
    }
    MAIN(ss);
    EXPECT_TRUE(asked);
    EXPECT_EQ(mc.script_left(), 0u);
    if (!c.quits) {
      EXPECT_TRUE(still_menu);
    }
  }
}

TEST_F(StartupTest, EmptyQuitAnswerBeeps) {
  open_data_files(s);
  con.push(kCtrlEsc).push(kDel).push(kEnter).type("y").push(kEnter);
  MAIN(s);
  EXPECT_EQ(con.beeps(), 1);
}

// The menu entries in the order the highlight moves through them.
constexpr int kMenuEntries = 22;
constexpr int kMenuPlaces[kMenuEntries][2] = {
    {8, 6},  {9, 6},   {9, 59}, {10, 6},  {11, 6},  {12, 59}, {13, 59}, {14, 32}, {14, 59}, {15, 32}, {15, 59},
    {16, 6}, {16, 32}, {17, 6}, {17, 32}, {17, 59}, {18, 6},  {18, 32}, {18, 59}, {19, 6},  {19, 32}, {19, 59}};

// The highlight is exactly one bar, on entry n (1-based): 27 columns, or up
// to the frame for the entries of the right column, and no cell elsewhere
// keeps its colour.
void expect_bar_on(const Console& con, int n) {
  const int row = kMenuPlaces[n - 1][0], col = kMenuPlaces[n - 1][1];
  const int width = std::min(27, kScreenCols - col);
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      const bool on_bar = r == row && c >= col && c < col + width;
      EXPECT_EQ(con.attr_at(r, c) == colours::kBar, on_bar) << "entry " << n << ": row " << r << ", column " << c;
    }
}

TEST_F(StartupTest, EveryEntryReturnsAndTheHighlightStays) {
  open_data_files(s);
  s.backup_command = "true";
  // Entry n is reached with n-1 Downs; Enter runs it and the menu comes back
  // with the same entry highlighted.
  for (int n = 1; n <= kMenuEntries; ++n) {
    con.push(kEnter);
    // Every entry but the backup command (4) and the two lists of stored
    // checks, empty here (12, 14), opens a screen (a report's routing window
    // among them) that Esc leaves (the categories table of an empty file
    // opens its add form first; Esc there closes both).
    if (n != 4 && n != 12 && n != 14) con.push(kEsc);
    con.then([&, n] { expect_bar_on(con, n); });
    con.push(kDown);
  }
  con.push({kF2, kEsc}).then([&] { expect_bar_on(con, 1); });  // wrapped round to entry 1
  quit_keys();
  MAIN(s);
  ASSERT_EQ(con.commands().size(), 1u);
  EXPECT_TRUE(con.commands()[0].ends_with("/true'")) << con.commands()[0];  // found on the path
  EXPECT_EQ(s.MEM.TAXEDIT.str(), "N");
  EXPECT_TRUE(s.TAD.is_open());  // files opened again after the backup command
}

// A closed year's folder says so, and keeps its cards and checks as the year
// was closed: pay checks, card changes and a new year are refused there.
TEST_F(StartupTest, AClosedYearIsAnArchive) {
  set_up_company();
  const std::string year = dir.file("YEAR-2026");
  std::filesystem::create_directory(year);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.is_regular_file()) std::filesystem::copy_file(e.path(), year + "/" + e.path().filename().string());
  MemoryConsole c;
  Session closed(c, year);
  bool signon = false, title = false, no_pay = false, no_card = false, no_new_year = false;
  c.then([&] { signon = c.text().find("The Closed Year 2026") != std::string::npos; }).push({kEnter, kEnter});
  c.then([&] { title = c.row_text(4).find("CLOSED YEAR 2026 (ARCHIVE)") != std::string::npos; });
  c.push(kEnter).then([&] {  // Calculate Pay Checks
    no_pay = c.text().find("Pay Checks Are Made In The Live Payroll Only") != std::string::npos;
  });
  c.push(kEnter);
  for (int i = 0; i < 9; ++i) c.push(kDown);
  c.push(kEnter);  // Employee Cards: an empty list opens the card to add
  for (const char* v : {"AB", "Ann Baker", "1 Elm St", "Troy", "NY", "12180", "5185551234", "123456789", "Clerk",
                        "010526", "C", "A", "52000", "W", "Y"})
    c.type(v).push(kEnter);
  c.then([&] { no_card = c.text().find("Closed Year 2026: Read Only") != std::string::npos; });
  c.push(kCtrlEsc);  // the form, and with it the empty list
  for (int i = 0; i < 11; ++i) c.push(kDown);
  c.push(kEnter).then([&] {  // Start A New Year
    no_new_year = c.text().find("A New Year Is Started In The Live Payroll Only") != std::string::npos;
  });
  c.push(kEnter).push({kCtrlEsc}).type("y").push(kEnter);
  PAY(closed, pay_start_up_steps());
  // Deleting a check from the history lists.
  bool no_delete = false;
  closed.REQUEST = kDelete;
  c.then([&] {
     no_delete = c.text().find("Pay Checks Are Deleted In The Live Payroll Only") != std::string::npos;
   }).push(kEnter);
  CALPAYFRM1(closed);
  EXPECT_TRUE(no_delete);
  EXPECT_TRUE(signon);
  EXPECT_TRUE(title);
  EXPECT_TRUE(no_pay);
  EXPECT_TRUE(no_card);
  EXPECT_TRUE(no_new_year);
  EXPECT_EQ(closed.MST.records(), 0);
  EXPECT_FALSE(std::filesystem::exists(year + "/YEAR-2026"));
  EXPECT_EQ(c.script_left(), 0u);
}

TEST_F(StartupTest, BackupCommandMissingOrFailingIsShownUntilAKey) {
  struct Case {
    const char* command;
    int status;
    const char* says;             // nullptr: no window
    const char* wrote = nullptr;  // what the command wrote as its errors
  };
  const Case cases[] = {
      {"no-such-backup-command", 0, "no-such-backup-command was not found beside the program or on the path."},
      {"true", 3, "true ended with an error (status 3)."},
      {"true", 127, "true could not be started."},
      {"true", 0, nullptr},
      {"true", 1, "true: 2 Other Stations Are Signed On", "cannot read PAY-1.tar.gz\n2 Other Stations Are Signed On\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.status));
    TempDir d;
    MemoryConsole mc;
    Session ss(mc, d.path());
    open_data_files(ss);
    ss.backup_command = c.command;
    ss.MEM.DEVICE = d.path() + "/device.prn";
    mc.set_external_status(c.status);
    mc.on_external = [&](const std::string& command) {
      const std::string key = "PAYBAKUP_ERRORS='";
      const size_t at = command.find(key);
      ASSERT_NE(at, std::string::npos) << command;
      const size_t from = at + key.size();
      if (c.wrote) std::ofstream(command.substr(from, command.find('\'', from) - from)) << c.wrote;
    };
    mc.push({kDown, kDown, kDown, kEnter});
    if (c.says) {
      mc.then([&] { EXPECT_NE(mc.text().find(c.says), std::string::npos) << mc.text(); });
      mc.push('x');  // any key
    }
    mc.then([&] {
      EXPECT_NE(mc.row_text(5).find("M A I N"), std::string::npos);
      EXPECT_EQ(mc.text().find("Press any key"), std::string::npos);
    });
    mc.push(kCtrlEsc).type("y").push(kEnter);
    MAIN(ss);
    EXPECT_EQ(mc.script_left(), 0u);
    EXPECT_EQ(mc.commands().size(), std::string(c.command) == "true" ? 1u : 0u);
    EXPECT_TRUE(ss.MST.is_open());
  }
}

TEST_F(StartupTest, HighlightLeavesNothingBehind) {
  open_data_files(s);
  // Entry 12 ("Salary by Date") covers the first letter of "Earnings/
  // Deductions" and entry 13 the "Y" of "YEARLY:": both stay readable and
  // come back in their own colours.
  std::string row16;
  auto back_on = [&](int n) {
    return [&, n] {
      expect_bar_on(con, n);
      EXPECT_EQ(at(con, 16, 1, 80), row16);
    };
  };
  con.then([&] {
    row16 = at(con, 16, 1, 80);
    EXPECT_EQ(row16.substr(31, 19), "Earnings/Deductions");
  });
  for (int i = 0; i < 12; ++i) con.push(kDown);
  con.then(back_on(13));
  // The quit question answered N, then Down.
  con.push(kCtrlEsc).type("n").push(kEnter).then(back_on(13)).push(kDown).then(back_on(14));
  con.push(kUp).push(kUp).then(back_on(12));
  // Ctrl-Enter selects the entry again; Down then moves on cleanly.
  con.push(kCtrlEnter).then(back_on(12)).push(kDown).then(back_on(13)).push(kDown).then(back_on(14));
  con.push(kUp).then([&] { EXPECT_EQ(con.cell(16, 58).ch, 'Y'); });
  quit_keys();
  MAIN(s);
}

TEST_F(StartupTest, ClockNeverDrawsOverAWindowAbove) {
  open_data_files(s);
  std::time_t t = s.now();
  s.now = [&t] { return t; };
  // The help window covers the clock's place; the clock ticks meanwhile.
  std::string help;
  con.push(kF1).then([&] {
    help = con.text();
    t += 60;
  });
  con.push(kDown).then([&] {  // a key the help window takes, after an idle call
    EXPECT_EQ(con.text(), help);
    EXPECT_EQ(at(con, 9, 41, 7).find("PM"), std::string::npos);
  });
  con.push(kEsc).then([&] { EXPECT_EQ(at(con, 9, 41, 7), "01:06PM"); });
  quit_keys();
  MAIN(s);
}

TEST_F(StartupTest, ClockFollowsTheComputersClock) {
  open_data_files(s);
  std::time_t t = s.now();
  s.now = [&t] { return t; };
  con.then([&] {
    EXPECT_EQ(at(con, 8, 41, 8), "12/22/26");
    EXPECT_EQ(at(con, 9, 41, 7), "01:05PM");
    t += 60;
  });
  con.push(kDown).then([&] { EXPECT_EQ(at(con, 9, 41, 7), "01:06PM"); });
  quit_keys();
  MAIN(s);
}

TEST_F(StartupTest, ProgramStopWindow) {
  con.then([&] {
    EXPECT_NE(con.text().find("Program Stop  DISK FULL"), std::string::npos);
    EXPECT_NE(con.text().find("Press Esc to quit program, Enter to continue"), std::string::npos);
  });
  con.push(kEnter);
  std::string before = con.text();
  program_stop(s, "DISK FULL");
  EXPECT_EQ(con.text(), before);  // Enter returns with the screen as it was
  con.push(kEsc);
  EXPECT_THROW(program_stop(s, "DISK FULL"), ProgramEnd);
}

}  // namespace
}  // namespace pay
