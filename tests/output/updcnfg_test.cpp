// The printer setup and its two lists.
#include "output_fixture.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::at;

class SetupTest : public test::OutputTest {
 protected:
  void setup() {
    s.CFG.get(1);
    s.REQUEST = kChange;
    UPDCNFG(s);
  }
};

TEST_F(SetupTest, ExactNamesNeedNoListAndBlankSlotsBlankTheirPorts) {
  s.CFG.get(1);
  s.CFG.PNTRB = "HP LASERJET";
  s.CFG.PORTB = "LPT2";
  s.CFG.put();
  con.type("EPSON FX SERIES").push(kEnter).type("usb1").push(kEnter);
  // Printer B blanked: its port goes and input moves on to printer C.
  for (int i = 0; i < 11; ++i) con.push(kDel);
  con.push(kEnter).then([&] { EXPECT_EQ(at(con, 6 + 6, 19 + 32, 4), "    "); });
  con.push({kEnter, kEnter}).then([&] {  // C and D blank: on to "Press ENTER to accept"
    EXPECT_NE(con.text().find("Press ENTER to accept"), std::string::npos);
  });
  con.push(kTab).then([&] { EXPECT_EQ(con.beeps(), 1); });  // only Enter accepts
  con.push(kEnter);
  setup();
  EXPECT_EQ(s.REQUEST, 0);
  s.CFG.get(1);
  EXPECT_EQ(s.CFG.PNTRA.trimmed(), "EPSON FX SERIES");
  EXPECT_EQ(s.CFG.PORTA.trimmed(), "USB1");
  EXPECT_TRUE(s.CFG.PNTRB.blank());
  EXPECT_TRUE(s.CFG.PORTB.blank());
}

TEST_F(SetupTest, PartOfANameOpensTheListThereAndEscKeepsWhatWasTyped) {
  con.type("HP").push(kEnter).then([&] {
    EXPECT_NE(con.text().find("Select a Printer"), std::string::npos);
    EXPECT_EQ(at(con, 10, 30, 11), "HP LASERJET");  // the bar on the nearest name
    EXPECT_EQ(con.attr_at(10, 30), colours::kBar);
  });
  con.push(kEsc).then([&] {
    EXPECT_EQ(con.text().find("Select a Printer"), std::string::npos);
    EXPECT_EQ(at(con, 6 + 5, 19 + 9, 3), "HP ");  // typed text kept, input back on the field
  });
  con.push(kEnter).push(kDown).push(kEnter).then([&] {  // the list again; Down, Enter chooses
    EXPECT_EQ(at(con, 6 + 5, 19 + 9, 14), "IBM PROPRINTER");
  });
  con.type("US").push(kEnter).then([&] { EXPECT_NE(con.text().find("Select a Port"), std::string::npos); });
  con.push(kEnter).push(kCtrlEnter).push(kEnter);
  setup();
  s.CFG.get(1);
  EXPECT_EQ(s.CFG.PNTRA.trimmed(), "IBM PROPRINTER");
  EXPECT_EQ(s.CFG.PORTA.trimmed(), "USB1");
}

TEST_F(SetupTest, EscOnTheFirstFieldWritesNothing) {
  con.type("GENERIC TEXT ONLY").push(kEsc);
  setup();
  s.CFG.get(1);
  EXPECT_TRUE(s.CFG.PNTRA.blank());
}

}  // namespace
}  // namespace pay
