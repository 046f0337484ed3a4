// The master-data screens, each for what it does differently from the table
// and form shapes: checks, messages, records written beside the form's own.
#include <gtest/gtest.h>

#include <fstream>

#include "data/password.h"
#include "data/record_format.h"
#include "frame/procedures.h"
#include "platform/memory_console.h"
#include "screen_util.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TempDir;

using test::at;

class MasterTest : public ::testing::Test {
 protected:
  MasterTest() : s(con, dir.path()) {
    open_data_files(s);
    s.PRM.clear();
    s.PRM.STATE = "NY";
    s.PRM.add();
    s.PRM.get(1);
  }
  void add_tax_name(const char* n) {
    s.TXP.clear();
    s.TXP.TAXTYPE = n;
    s.TXP.add();
  }
  void add_category(const char* n, const char* type, const char* taxable) {
    s.ADJ.clear();
    s.ADJ.NM = n;
    s.ADJ.DEDUCTADD = type;
    s.ADJ.TAXABLE = taxable;
    s.ADJ.add();
  }
  void add_card(const char* cd, const char* name, const char* type, double todt = 0) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.NM = name;
    s.MST.EMPCONT = type;
    s.MST.GROSS = 1000;
    s.MST.GROSS_TODT = todt;
    s.MST.add();
  }
  std::vector<std::string> taxes_of(const char* cd) {
    std::vector<std::string> out;
    s.MTX.clear();
    s.MTX.CD = cd;
    s.MTX.set(s.MTX.MTXKEY);
    for (s.MTX.next(); s.MTX.error() == 0 && s.MTX.CD == cd; s.MTX.next()) out.push_back(s.MTX.TAXTYPE.trimmed());
    return out;
  }
  // Types a card into MSTFRM: every field of an employee or a contractor.
  void type_card(const char* cd, const char* type) {
    con.type(cd).push(kEnter);
    for (const char* v : {"Jane Doe", "1 Elm St", "Troy", "NY", "12180", "5185551234", "123456789", "Clerk", "010526"})
      con.type(v).push(kEnter);
    con.type(type).push(kEnter);
    if (std::string(type) == "E") con.type("S").push(kEnter).type("2").push(kEnter);
    for (const char* v : {"A", "52000", "W", "Y"}) con.type(v).push(kEnter);
  }
  TempDir dir;
  MemoryConsole con;
  Session s;
};

TEST_F(MasterTest, CompanySetupAddsRecordOneAndTheStateTaxCategory) {
  TempDir d;
  MemoryConsole c;
  Session fresh(c, d.path());
  open_data_files(fresh);
  fresh.PRM.get(1);  // none yet
  c.type("Acme").push(kEnter).type("1 Main").push(kEnter).type("Albany").push(kEnter).type("ny").push(kEnter);
  c.type("12207").push(kCtrlEnter);  // the rest as they are
  COSETUPFRM(fresh);
  EXPECT_EQ(fresh.REQUEST, 0);
  fresh.PRM.get(1);
  ASSERT_EQ(fresh.PRM.error(), 0);
  EXPECT_EQ(fresh.PRM.STATE.str(), "NY");
  EXPECT_EQ(fresh.PRM.ZIP.str(), "12207-    ");
  fresh.ADJ.clear();
  fresh.ADJ.NM = "nys";
  fresh.ADJ.get(fresh.ADJ.KEY);
  ASSERT_EQ(fresh.ADJ.error(), 0);
  EXPECT_EQ(fresh.ADJ.DEDUCTADD.str(), "T");
  EXPECT_EQ(fresh.ADJ.TAXABLE.str(), "Y");
  // A new state later adds its own category; the old one stays.
  c.push(kTab).push(kTab).push(kTab).type("CA").push(kCtrlEnter);
  COSETUPFRM(fresh);
  EXPECT_EQ(fresh.ADJ.records(), 2);
  EXPECT_EQ(fresh.PRM.records(), 1);
}

TEST_F(MasterTest, RatesAndLimitsForm) {
  con.then([&] { EXPECT_EQ(at(con, 11, 28, 28), "Rates/Limits will be Changed"); });
  for (const char* v : {"6.2", "106800", "1.45", "0", "7000"}) con.type(v).push(kEnter);
  con.type("8500").push(kEnter);
  PRMFRM(s);
  s.PRM.get(1);
  EXPECT_EQ(s.PRM.FICARATE.scaled(), 6200);
  EXPECT_EQ(int(s.PRM.FICALIMIT), 106800);
  EXPECT_EQ(s.PRM.MEDICRATE.scaled(), 1450);
  EXPECT_EQ(int(s.PRM.SUTALIMIT), 8500);
  EXPECT_EQ(s.PRM.STATE.str(), "NY");  // the rest of the record kept
}

TEST_F(MasterTest, TaxNamesAddAndDeleteOnlyFromTheTaxTables) {
  add_tax_name("FED");
  s.TXP.get(1);
  for (int16_t req : {kAdd, kDelete}) {
    s.MEM.TAXEDIT = "N";
    s.REQUEST = req;
    int beeps = con.beeps();
    TXPFRM(s);  // returns at once: no key is read
    EXPECT_EQ(con.beeps() - beeps, 2);
    EXPECT_EQ(s.REQUEST, req);
  }
  // Changing is allowed.
  s.REQUEST = kChange;
  con.push(kEnter).type("5000").push(kCtrlEnter);
  TXPFRM(s);
  EXPECT_EQ(s.REQUEST, 0);
  s.TXP.get(1);
  EXPECT_EQ(s.TXP.AMTEXEMP.value(), 5000.0);
  // From F2 an add works, and a blank name beeps.
  s.MEM.TAXEDIT = "Y";
  s.TXP.clear();
  s.REQUEST = kAdd;
  int beeps = con.beeps();
  con.push(kEnter).type("nys").push(kCtrlEnter);
  TXPFRM(s);
  EXPECT_EQ(con.beeps() - beeps, 1);
  EXPECT_EQ(s.TXP.records(), 2);
}

TEST_F(MasterTest, BracketFormChecksAndBlankRate) {
  add_tax_name("FED");
  // Unknown tax name: the tax names lookup opens; Enter picks FED.
  bool lookup = false;
  s.TAX.clear();
  s.REQUEST = kAdd;
  con.type("ZZZ").push(kEnter).then([&] { lookup = con.text().find("Search For Tax Name :") != std::string::npos; });
  con.push(kEnter);
  con.type("x").push(kEnter).then([&] { EXPECT_NE(con.text().find("Enter only S or M"), std::string::npos); });
  con.type("s").push(kEnter).type("0").push(kEnter).type("8000").push(kEnter).type("0").push(kEnter);
  TAXFRM(s);
  EXPECT_TRUE(lookup);
  EXPECT_EQ(s.REQUEST, 0);
  s.TAX.get(1);
  EXPECT_EQ(s.TAX.TAXTYPE.str(), "FED");
  EXPECT_EQ(s.TAX.FSTATUS.str(), "S");
  // The same tax, status and lower limit again.
  s.TAX.clear();
  s.REQUEST = kAdd;
  con.type("FED").push(kEnter).type("S").push(kEnter).type("0").push(kEnter);
  con.then([&] { EXPECT_NE(con.text().find("CREATES DUPLICATE KEY"), std::string::npos); });
  con.push(kCtrlEsc);
  TAXFRM(s);
  EXPECT_EQ(s.TAX.records(), 1);
  // A zero rate shows blank in the list.
  s.REQUEST = kBrowse;
  con.then([&] {
       EXPECT_EQ(at(con, 9, 52, 6), "      ");
       EXPECT_EQ(at(con, 9, 24, 3), "FED");
     })
      .push(kEsc);
  TAXTBL(s);
}

TEST_F(MasterTest, CategoryFormCodes) {
  s.ADJ.clear();
  s.REQUEST = kAdd;
  int beeps = con.beeps();
  con.then([&] {  // the prompts' colons in one column, 32 of the window
    for (int row : {12, 13, 14}) EXPECT_EQ(at(con, row, 20 + 32 - 1, 1), ":") << row;
  });
  con.push(kEnter);  // blank name
  con.type("Bonus").push(kEnter);
  con.type("X").push(kEnter);  // not E/D/T
  con.type("e").push(kEnter);  // becomes E
  con.type("Q").push(kEnter);  // not Y/N
  con.type("n").push(kEnter);
  ADJFRM(s);
  EXPECT_EQ(con.beeps() - beeps, 3);
  s.ADJ.get(1);
  EXPECT_EQ(s.ADJ.NM.trimmed(), "Bonus");
  EXPECT_EQ(s.ADJ.DEDUCTADD.str(), "E");
  EXPECT_EQ(s.ADJ.TAXABLE.str(), "N");
  // A name differing only in case is a duplicate.
  s.ADJ.clear();
  s.REQUEST = kAdd;
  con.type("BONUS").push(kEnter).then([&] { EXPECT_NE(con.text().find("CREATES DUPLICATE KEY"), std::string::npos); });
  con.push(kEsc);
  ADJFRM(s);
  EXPECT_EQ(s.ADJ.records(), 1);
}

TEST_F(MasterTest, PasswordChange) {
  // Different entries ask again, nothing is written; then the same twice.
  for (int i = 0; i < 3; ++i) {
    con.type("one").push(kEnter).type("two").push(kEnter);
    con.then([&] { EXPECT_NE(con.text().find("Enter Password again"), std::string::npos); });
  }
  con.type("secret").push(kEnter).type("secret").push(kEnter);
  PWCHNG(s);
  EXPECT_EQ(s.REQUEST, 0);
  s.PRM.get(1);
  EXPECT_TRUE(password_matches(s.PRM.PASWRD.view(), "secret"));
  EXPECT_EQ(s.PRM.PASWRD.str().find("secret"), std::string::npos);
  EXPECT_EQ(s.PRM.STATE.str(), "NY");
  // Esc after the first entry keeps the old password; blank twice clears it.
  con.type("other").push(kEnter).push(kEsc).push(kEsc);
  PWCHNG(s);
  s.PRM.get(1);
  EXPECT_TRUE(password_matches(s.PRM.PASWRD.view(), "secret"));
  con.push(kEnter).push(kEnter);
  PWCHNG(s);
  s.PRM.get(1);
  EXPECT_TRUE(s.PRM.PASWRD.blank());
}

// ----- employee cards ----------------------------------------------------------

TEST_F(MasterTest, EmployeeGetsStandardTaxesContractorNone) {
  s.MST.clear();
  s.REQUEST = kAdd;
  type_card("jd", "E");
  MSTFRM(s);
  ASSERT_EQ(s.REQUEST, 0);
  EXPECT_EQ(s.MST.CD.str(), "JD ");  // initials become capitals
  EXPECT_EQ(s.MST.MSTPHONE.str(), "(518) 555-1234");
  EXPECT_EQ(s.MST.JOINDT.str(), " 1/05/26");
  EXPECT_EQ(taxes_of("JD"), (std::vector<std::string>{"FED", "NYS"}));

  s.MST.clear();
  s.REQUEST = kAdd;
  type_card("KC", "C");  // marital status and exemptions skipped
  MSTFRM(s);
  ASSERT_EQ(s.REQUEST, 0);
  EXPECT_TRUE(s.MST.FILESTAT.blank());
  EXPECT_EQ(int(s.MST.TAXEXEMPTS), 0);
  EXPECT_TRUE(taxes_of("KC").empty());

  // Contractor becoming an employee: a change adds no taxes.
  s.MST.clear();
  s.MST.CD = "KC";
  s.MST.get(s.MST.KEY);
  s.REQUEST = kChange;
  for (int i = 0; i < 9; ++i) con.push(kEnter);  // from the name on
  con.type("E").push(kCtrlEnter);
  con.type("M").push(kCtrlEnter);
  MSTFRM(s);
  EXPECT_EQ(s.REQUEST, 0);
  s.MST.get(s.MST.pointer());
  EXPECT_EQ(s.MST.EMPCONT.str(), "E");
  EXPECT_TRUE(taxes_of("KC").empty());
}

TEST_F(MasterTest, LeftoverTaxesAndTakenInitials) {
  s.MTX.clear();
  s.MTX.CD = "JD";
  s.MTX.TAXTYPE = "FED";
  s.MTX.add();  // left by a deleted card
  s.MST.clear();
  s.REQUEST = kAdd;
  type_card("JD", "E");
  MSTFRM(s);
  EXPECT_EQ(taxes_of("JD"), (std::vector<std::string>{"FED", "NYS"}));
  EXPECT_EQ(s.MTX.records(), 2);
  // The same initials again stay on the field: no beep, nothing written.
  s.MST.clear();
  s.REQUEST = kAdd;
  int beeps = con.beeps();
  con.type("jd").push(kCtrlEnter).then([&] { EXPECT_EQ(con.cursor().row, 3 + 2); }).push(kCtrlEsc);
  MSTFRM(s);
  EXPECT_EQ(con.beeps(), beeps);
  EXPECT_EQ(s.MST.records(), 1);
  // A card of those initials held at another station cannot be read: the
  // initials are refused with its error, never taken as free.
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 0;  // a held record is reported at once
  s.set_options(quick);
  MemoryConsole con2;
  Session other(con2, dir.path());
  open_data_files(other);
  other.MST.hold();
  other.MST.get(1);
  ASSERT_EQ(other.MST.error(), 0);
  s.MST.clear();
  s.REQUEST = kAdd;
  con.type("jd").push(kEnter).then([&] {
    EXPECT_EQ(con.cursor().row, 3 + 2);
    EXPECT_NE(con.text().find("RECORD NOT AVAILABLE"), std::string::npos);
  });
  con.push(kCtrlEsc);
  MSTFRM(s);
  EXPECT_EQ(s.MST.records(), 1);
}

TEST_F(MasterTest, CardWithPayThisYearIsNotDeleted) {
  add_card("JD", "Jane", "E", 1500.0);
  s.MST.get(1);
  s.REQUEST = kDelete;
  con.push(kEnter).then([&] { EXPECT_NE(con.text().find("Employee Has Pay This Year"), std::string::npos); });
  con.push(kEsc);
  MSTFRM(s);
  EXPECT_EQ(s.REQUEST, kDelete);  // not done
  EXPECT_EQ(s.MST.records(), 1);
  EXPECT_GE(con.beeps(), 1);
  add_card("KC", "Ken", "C");
  s.MST.get(2);
  s.REQUEST = kDelete;
  con.push(kEnter);
  MSTFRM(s);
  EXPECT_EQ(s.REQUEST, 0);
  EXPECT_EQ(s.MST.records(), 1);
}

TEST_F(MasterTest, EmployeeTableLocatorAndExtraKeysComeBackToTheEmployee) {
  for (char c = 'A'; c <= 'T'; ++c) {
    std::string n(3, c);
    add_card(n.c_str(), n.c_str(), "C");
  }
  s.MTX.clear();
  s.MTX.CD = "HHH";
  s.MTX.TAXTYPE = "FED";
  s.MTX.add();
  s.REQUEST = kBrowse;
  // Lower-case initials find the card; F2 opens its taxes; Esc comes back
  // with the list starting at that employee and the bar on it.
  con.type("hh").then([&] { EXPECT_EQ(at(con, 5, 23, 3), "HHH"); });
  con.push(kF2).then([&] { EXPECT_NE(con.text().find("For HHH"), std::string::npos); });
  con.push(kEsc).then([&] {
    EXPECT_EQ(at(con, 5, 23, 3), "HHH");
    EXPECT_EQ(con.attr_at(5, 23), colours::kBar);
  });
  // F3 on a card with no standing entries: the add form at once; Esc closes both.
  con.push(kDown).push(kF3).then([&] { EXPECT_NE(con.text().find("Adjustment will be Added"), std::string::npos); });
  con.push(kEsc).then([&] {
    EXPECT_EQ(at(con, 5, 23, 3), "III");
    EXPECT_EQ(con.attr_at(5, 23), colours::kBar);
  });
  // F4: the employee's history form, preset to the card; Esc comes back.
  con.push(kF4).then([&] { EXPECT_NE(con.text().find("E M P L O Y E E    H I S T O R Y"), std::string::npos); });
  con.push(kEsc).then([&] {
    EXPECT_EQ(at(con, 5, 23, 3), "III");
    EXPECT_EQ(con.attr_at(5, 23), colours::kBar);
  });
  con.push(kEsc);
  MSTTBL(s);
  EXPECT_EQ(s.REQUEST, kBrowse);
}

// F2, F3 and F4 on a card that another station holds since the list was
// shown, and F2 on an employee tax held so: a beep and the record layer's
// error, and the list stays.
TEST_F(MasterTest, ExtraKeysOnARecordHeldSinceTheListWasShownSaySo) {
  add_card("AAA", "Ann", "E");
  s.MTX.clear();
  s.MTX.CD = "AAA";
  s.MTX.TAXTYPE = "FED";
  s.MTX.add();
  FileOptions quick = s.PRM.options();
  quick.hold_wait = 0;  // a held record is reported at once
  s.set_options(quick);
  MemoryConsole con2;
  Session other(con2, dir.path());
  open_data_files(other);
  struct Case {
    const char* name;
    int key;
    void (*proc)(Session&);
    DataFile* held;
  };
  const Case cases[] = {{"cards F2", kF2, MSTTBL, &other.MST},
                        {"cards F3", kF3, MSTTBL, &other.MST},
                        {"cards F4", kF4, MSTTBL, &other.MST},
                        {"taxes F2", kF2, MSTTAXTBL, &other.MTX}};
  for (const Case& c : cases) {
    s.REQUEST = kBrowse;
    s.MESSAGE.clear();
    s.MST.clear();
    s.MST.CD = "AAA";  // the card whose taxes are listed
    const int beeps = con.beeps();
    con.then([&] {
      c.held->hold();
      c.held->get(1);
      ASSERT_EQ(c.held->error(), 0) << c.name;
    });
    con.push(c.key).then([&] {
      EXPECT_EQ(con.beeps(), beeps + 1) << c.name;
      EXPECT_EQ(s.MESSAGE, "RECORD NOT AVAILABLE") << c.name;
    });
    con.push(kEsc);
    c.proc(s);
    c.held->release();
    EXPECT_EQ(con.script_left(), 0u) << c.name;
  }
}

TEST_F(MasterTest, MoreThanSevenTaxesScroll) {
  add_card("JD", "Jane", "E");
  const char* taxes[] = {"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09", "T10"};
  for (const char* t : taxes) {
    s.MTX.clear();
    s.MTX.CD = "jd";  // any case
    s.MTX.TAXTYPE = t;
    s.MTX.add();
  }
  s.MST.get(1);
  s.REQUEST = kBrowse;
  auto row_tax = [&](int r) { return at(con, 7 + r, 68, 3); };  // list row 1 is screen row 8
  con.then([&] {
    EXPECT_EQ(row_tax(1), "T01");
    EXPECT_EQ(row_tax(7), "T07");
  });
  for (int i = 0; i < 6; ++i) con.push(kDown);
  con.push(kDown).then([&] {
    EXPECT_EQ(row_tax(1), "T02");
    EXPECT_EQ(row_tax(7), "T08");
  });
  con.push(kPgDn).then([&] {
    EXPECT_EQ(row_tax(1), "T04");
    EXPECT_EQ(row_tax(7), "T10");
  });  // the last full page
  con.push(kCtrlPgUp).then([&] { EXPECT_EQ(row_tax(1), "T01"); });
  con.push(kEsc);
  MSTTAXTBL(s);
}

TEST_F(MasterTest, EmployeeTaxFormLooksUpTheNameAndRefusesTwice) {
  add_tax_name("FED");
  add_tax_name("NYS");
  add_card("JD", "Jane", "E");
  s.MST.get(1);
  s.REQUEST = kBrowse;
  // Empty list: the add form at once. "zz" is no tax name: the lookup opens
  // on the last page; Enter takes the name under the bar.
  con.type("zz").push(kEnter).then([&] { EXPECT_NE(con.text().find("T A X   N A M E S"), std::string::npos); });
  con.push(kIns).push(kEnter);  // Ins in the lookup beeps twice (not from F2)
  con.then([&] { EXPECT_EQ(s.MTX.records(), 1); });
  con.push(kIns).type("nys").push(kEnter);
  con.then([&] { EXPECT_EQ(s.MTX.records(), 2); });
  con.push(kIns).type("FED").push(kEnter).then(
      [&] { EXPECT_NE(con.text().find("CREATES DUPLICATE KEY"), std::string::npos); });
  con.push(kCtrlEsc).push(kEsc);
  MSTTAXTBL(s);
  EXPECT_EQ(taxes_of("JD"), (std::vector<std::string>{"FED", "NYS"}));  // the found spelling
}

TEST_F(MasterTest, NamesFoundByALookupAreStoredAsTheRecordSpellsThem) {
  add_tax_name("FED");
  add_category("BONUS", "E", "Y");
  add_card("JD", "Jane", "E");
  s.MST.get(1);
  // A tax bracket of "fed".
  s.TAX.clear();
  s.REQUEST = kAdd;
  con.type("fed").push(kEnter).then([&] { EXPECT_EQ(at(con, 10, 46, 3), "FED"); });  // shown as found
  con.type("S").push(kEnter).type("0").push(kCtrlEnter);
  TAXFRM(s);
  s.TAX.get(1);
  EXPECT_EQ(s.TAX.TAXTYPE.str(), "FED");
  // A standing "bonus" of the employee.
  s.MAD.clear();
  s.REQUEST = kAdd;
  con.type("bonus").push(kEnter).type("25").push(kCtrlEnter);
  MSTADJFRM(s);
  s.MAD.get(1);
  EXPECT_EQ(s.MAD.ADJNM.trimmed(), "BONUS");
  EXPECT_EQ(s.MAD.DEDUCTADD.str(), "E");
  EXPECT_EQ(con.script_left(), 0u);
}

TEST_F(MasterTest, StandingDeductionTakesItsTypeFromTheLookedUpCategory) {
  add_category("401K", "D", "N");
  add_category("BONUS", "E", "Y");
  add_card("JD", "Jane", "E");
  s.MST.get(1);
  s.REQUEST = kBrowse;
  // "4" is no category: the categories lookup opens at 401K; Enter picks it.
  con.type("4").push(kEnter).push(kEnter).type("50").push(kEnter);
  con.then([&] {
    EXPECT_EQ(at(con, 11, 26, 4), "401K");
    EXPECT_EQ(at(con, 11, 53, 1), "D");
  });
  // Changing its category to an earning keeps the old type letter.
  con.push(kEnter).type("BONUS").push(kCtrlEnter);
  con.push(kEsc);
  MSTADJTBL(s);
  s.MAD.get(1);
  EXPECT_EQ(s.MAD.ADJNM.trimmed(), "BONUS");
  EXPECT_EQ(s.MAD.DEDUCTADD.str(), "D");
  EXPECT_EQ(s.MAD.ADJAMT.value(), 50.0);
  EXPECT_EQ(s.MAD.CD.str(), "JD ");
}

// A damaged standing adjustment: the employee's list marks it and goes on to
// the adjustments after it.
TEST_F(MasterTest, StandingAdjustmentsGoOnPastADamagedOne) {
  add_card("JD", "Jane", "E");
  add_card("KK", "Kim", "E");
  for (const char* n : {"AAA", "BBB", "CCC", "DDD"}) {
    s.MAD.clear();
    s.MAD.CD = "JD";
    s.MAD.ADJNM = n;
    s.MAD.DEDUCTADD = "D";
    s.MAD.ADJAMT = 5.0;
    s.MAD.add();
    ASSERT_EQ(s.MAD.error(), 0);
  }
  s.MAD.clear();
  s.MAD.CD = "KK";
  s.MAD.ADJNM = "ZZZ";
  s.MAD.add();
  s.MAD.close();
  {
    std::fstream f(dir.file("MSTADJ.DAT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + format::slot_size_for(sizeof(MadRec)) + 8);  // inside the second record, BBB
    f.put('#');
  }
  s.MAD.open();
  s.MAD.get(2);
  ASSERT_EQ(s.MAD.error(), kDamagedRecord);
  s.MST.clear();
  s.MST.CD = "JD";
  s.MST.get(s.MST.KEY);
  s.REQUEST = kBrowse;
  std::string shown;
  con.then([&] { shown = con.text(); });
  con.push(kEsc);
  MSTADJTBL(s);
  EXPECT_NE(shown.find("** damaged record 2"), std::string::npos) << shown;
  for (const char* n : {"AAA", "CCC", "DDD"}) EXPECT_NE(shown.find(n), std::string::npos) << n;
  EXPECT_EQ(shown.find("ZZZ"), std::string::npos);
}

}  // namespace
}  // namespace pay
