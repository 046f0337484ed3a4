// Which printer the reports go to: the routing window names it and opens the
// printer setup with F4, where Enter on a slot makes it current and the
// spooler's queues are ports beside the port names.
#include "output_fixture.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::at;
using test::write_file;

class PrinterChoiceTest : public test::OutputTest {
 protected:
  // The routing window's printer line (row 4 of the window at row 9).
  std::string printer_row() { return trimmed(at(con, 12, 17, 47)); }
  static std::string trimmed(std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // The mark before slot A..D of the setup (window at row 6, column 19).
  std::string marks() {
    std::string m;
    for (int i = 0; i < 4; ++i) m += at(con, 6 + 5 + i, 19 + 4, 1) == "\x10" ? char('A' + i) : '.';
    return m;
  }
};

const auto typed_ahead = [] {};

TEST_F(PrinterChoiceTest, EnterOnASlotMakesItThePrinterTheReportsGoTo) {
  write_file(report, "x\x07\x05y");
  s.MEM.PNTR = "";  // as a new configuration starts: no printer yet
  s.MEM.PORT = "";
  con.then([&] {
    EXPECT_EQ(printer_row(), "Printer: EPSON FX SERIES on LPT1");
    EXPECT_EQ(at(con, 14, 16 + 16, 16), "F4 Setup Printer");
  });
  con.push(kF4).then([&] {
    EXPECT_NE(con.text().find("Setup Printer/Port"), std::string::npos);
    EXPECT_EQ(marks(), "....");  // no slot has a printer
  });
  con.type("HP LASERJET").push(kEnter).then([&] { EXPECT_EQ(marks(), "A..."); });
  con.type("LPT3").push(kEnter).type("IBM PROPRINTER").push(kEnter).then([&] { EXPECT_EQ(marks(), ".B.."); });
  con.type("PRN").push(kEnter).push({kEnter, kEnter, kEnter}).then([&] {
    EXPECT_EQ(con.text().find("Setup Printer/Port"), std::string::npos);
    EXPECT_EQ(printer_row(), "Printer: IBM PROPRINTER on PRN");
    EXPECT_EQ(s.REQUEST, kDone);
  });
  // Printed on slot B's printer: the IBM's condensed print.
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then(typed_ahead);
  // Again: Tab passes over slot A without choosing it; a new port for the
  // current slot B prints from the save on.
  con.push(kF4).then([&] { EXPECT_EQ(marks(), ".B.."); });
  con.push({kTab, kTab, kTab, kDel, kDel, kDel}).type("LPT1").then([&] { EXPECT_EQ(marks(), ".B.."); });
  con.push(kCtrlEnter).then([&] { EXPECT_EQ(printer_row(), "Printer: IBM PROPRINTER on LPT1"); });
  // And Enter on slot A makes A current; Ctrl-Enter leaves it so.
  con.push(kF4).push(kEnter).then([&] { EXPECT_EQ(marks(), "A..."); });
  con.push(kCtrlEnter).then([&] { EXPECT_EQ(printer_row(), "Printer: HP LASERJET on LPT3"); });
  con.push(kEsc);
  route();
  EXPECT_EQ(ports_.printed["PRN"], "x\x0fy");
  s.CFG.get(1);
  EXPECT_EQ(s.CFG.LASTPNTR.trimmed(), "A");  // the next start begins with it
  EXPECT_EQ(s.MEM.PNTR.trimmed(), "HP LASERJET");
  EXPECT_EQ(s.MEM.PORT.trimmed(), "LPT3");
}

TEST_F(PrinterChoiceTest, TheSpoolersQueuesArePortsChosenOnTheScreen) {
  write_file(report, "to the office\r\n");
  ports_.spool_queues = {"Office", "QARAW"};
  con.push(kF4).type("HP LASERJET").push(kEnter).push(kEnter).then([&] {
    EXPECT_NE(con.text().find("Select a Port"), std::string::npos);
    EXPECT_EQ(at(con, 5 + 2, 26 + 3, 6), " LPT1 ");
  });
  // The port list: the port names, then the queues.
  con.push(kEnd).then([&] {
    EXPECT_EQ(at(con, 5 + 2 + 6, 26 + 3, 8), " Office ");
    EXPECT_EQ(at(con, 5 + 2 + 7, 26 + 3, 7), " QARAW ");
    EXPECT_EQ(con.attr_at(5 + 2 + 7, 26 + 3), colours::kBar);
  });
  con.push(kEnter).then([&] { EXPECT_EQ(at(con, 6 + 5, 19 + 32, 6), "QARAW "); });
  // Slot B names a queue by typing it (Tab: slot A stays current).
  con.type("GENERIC TEXT ONLY").push(kTab).type("office").push(kCtrlEnter).then([&] {
    EXPECT_EQ(printer_row(), "Printer: HP LASERJET on QARAW");
  });
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then(typed_ahead);
  con.push(kF4).then([&] {  // the setup shows the queues by name
    EXPECT_EQ(at(con, 6 + 5, 19 + 32, 6), "QARAW ");
    EXPECT_EQ(at(con, 6 + 6, 19 + 32, 7), "Office ");
  });
  con.push(kEsc).push(kEsc);
  route();
  s.CFG.get(1);
  EXPECT_EQ(ports_.queue_of(s.CFG.PORTA.trimmed()), "QARAW");
  EXPECT_EQ(ports_.queue_of(s.CFG.PORTB.trimmed()), "Office");
  EXPECT_EQ(ports_.printed[s.CFG.PORTA.trimmed()], "to the office\r\n");
  EXPECT_EQ(ports_.jobs, 1);
}

TEST(FitWords, LinesBreakBetweenWordsAndLongPathsKeepTheirEnd) {
  struct Case {
    const char* text;
    size_t width, lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"No such folder: /home/office/reports", 40, 1, {"No such folder: /home/office/reports"}},
      {"The printer is out of paper and busy", 20, 2, {"The printer is out", "of paper and busy"}},
      {"The printer is out of paper and busy", 20, 1, {"The printer is out"}},
      {"No such folder: /home/office/reports/2026/quarter", 20, 2, {"No such folder:", ".../2026/quarter"}},
      {"averyveryverylongword", 10, 1, {"...ongword"}},
      {"   ", 10, 2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_words(c.text, c.width, c.lines), c.want) << c.text;
}

}  // namespace
}  // namespace pay
