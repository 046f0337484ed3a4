// The routing window as the operator uses it: copies to the printer, the
// not-ready window, saving to disk, cancelling with Esc, and the report file
// gone whenever the window returns.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "output/report_file.h"
#include "output_fixture.h"
#include "../procs/screen_util.h"

namespace pay {
namespace {

using test::at;
using test::read_file;
using test::write_file;

class RouteTest : public test::OutputTest {
 protected:
  static std::string trimmed(std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
};

// Between the keys that start a print and the next ones: nothing is waiting
// at the keyboard while the report is copied (a waiting Esc cancels it).
const auto typed_ahead = [] {};

// A report whose text holds markers for condensed print (5) and its end (6).
const std::string kReport = std::string("PAYROLL SUMMARY\r\n\x07\x05") + "wide figures\x07\x06\r\n\x0c";

TEST_F(RouteTest, ThreeCopiesGoToTheConfiguredPrinterWithItsControlStrings) {
  write_file(report, kReport);
  // Printer, 3 copies, Enter on "Press ENTER to Continue", then Esc.
  con.push(kRight).push(kEnter).type("3").push({kEnter, kEnter}).then([&] { EXPECT_EQ(ports_.jobs, 1); }).push(kEsc);
  route();
  const std::string one = "PAYROLL SUMMARY\r\n\x1b(s16.67Hwide figures\x1b(s10H\r\n\x0c";
  EXPECT_EQ(ports_.printed["LPT2"], one + one + one);
  EXPECT_EQ(s.MEM.PNTR.trimmed(), "HP LASERJET");  // the operator's printer stays current
  EXPECT_EQ(s.MEM.PORT.trimmed(), "LPT2");
  EXPECT_EQ(ports_.asked, std::vector<std::string>{"LPT2"});
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(RouteTest, WithNoPrinterConfiguredTheDefaultPrinterIsUsed) {
  write_file(report, "x\x07\x05y");
  s.MEM.PNTR = "";
  s.MEM.PORT = "";
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then(typed_ahead).push(kEsc);
  route();
  EXPECT_EQ(ports_.printed["LPT1"], "x\x0fy");  // Epson condensed
  EXPECT_EQ(s.MEM.PNTR.trimmed(), "EPSON FX SERIES");
}

TEST_F(RouteTest, ControlStringsEndingInAByteZeroArriveWhole) {
  // Double width on and off (ESC W 1, ESC W 0), underline off (ESC - 0): the
  // byte 0 is the command's argument; without it the printer takes the next
  // character of the report.
  write_file(report, std::string("a\x07\x07"
                                 "b\x07\x08"
                                 "c\x07\x17"
                                 "d",
                                 10));
  s.MEM.PNTR = "EPSON FX SERIES";
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then(typed_ahead).push(kEsc);
  route();
  EXPECT_EQ(ports_.printed["LPT2"], std::string("a\x1bW\x01"
                                                "b\x1bW\x00"
                                                "c\x1b-\x00"
                                                "d",
                                                13));
  s.PRN.ID = "EPSON FX SERIES";
  s.PRN.get(s.PRN.PNTR_KEY);
  EXPECT_EQ(GETCTLSTR(s, 16),
            "\x1b"
            "F");  // blanks after a string are not sent
}

TEST_F(RouteTest, CopiesOutsideOneToNineAreRefusedAndEscPrintsNothing) {
  write_file(report, kReport);
  con.push(kRight).push(kEnter).type("0").push(kEnter).then([&] {
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(at(con, 11, 15 + 28, 1), "0");  // still on the field
  });
  con.push(kEsc).then([&] { EXPECT_EQ(at(con, 10, 16 + 6, 15), "Send report to:"); });
  con.push(kEnter).push(kCtrlEsc).push(kEsc);
  route();
  EXPECT_TRUE(ports_.printed.empty());
  EXPECT_TRUE(ports_.asked.empty());
}

TEST_F(RouteTest, NotReadyWindowRetriesUntilReadyAndCancelPrintsNothing) {
  write_file(report, "report\r\n");
  PrinterStatus paper;
  paper.out_of_paper = true;
  paper.reason = "out of paper";
  ports_.status_of["LPT2"] = paper;
  s.MEM.PORT = "lpt2";
  ports_.status_of["lpt2"] = paper;
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("PRINTER (LPT2) NOT READY"), std::string::npos);
    EXPECT_NE(con.text().find("out of paper"), std::string::npos);
    EXPECT_NE(con.text().find("Attempt to print the report"), std::string::npos);
  });
  con.push(kEnter).then([&] {  // Retry while still out of paper: the window stays
    EXPECT_EQ(ports_.asked.size(), 2u);
    EXPECT_NE(con.text().find("NOT READY"), std::string::npos);
    ports_.status_of.clear();  // paper loaded
  });
  con.push(kEnter).then([&] { EXPECT_EQ(ports_.printed["lpt2"], "report\r\n"); });
  // Again, out of paper, and Cancel: nothing printed, the routing window waits.
  con.then([&] { ports_.status_of["lpt2"] = paper; });
  con.push(kEnter).push({kEnter, kEnter}).push(kRight).then([&] {
    EXPECT_NE(con.text().find("Cancel the report and quit"), std::string::npos);
  });
  con.push(kEnter).then([&] { EXPECT_EQ(at(con, 10, 16 + 6, 15), "Send report to:"); });
  // And Esc in the not-ready window does the same.
  con.push(kEnter).push({kEnter, kEnter}).push(kEsc).then([&] {
    EXPECT_EQ(at(con, 10, 16 + 6, 15), "Send report to:");
  });
  con.push(kEsc);
  route();
  EXPECT_EQ(ports_.jobs, 1);
  EXPECT_EQ(ports_.printed["lpt2"], "report\r\n");
}

TEST_F(RouteTest, EscWhilePrintingEndsWithTheCancellationBlockAndDeletesTheReport) {
  std::string big;
  for (int i = 0; i < 200; ++i) big += "line " + std::to_string(i) + " of a long report\r\n";
  write_file(report, big);
  // Esc is waiting at the keyboard when the copying starts.
  con.push(kRight).push(kEnter).push({kEnter, kEnter, kEsc});
  route();  // returns at once: the window is left
  const std::string& out = ports_.printed["LPT2"];
  ASSERT_GE(out.size(), 255u);
  EXPECT_EQ(out.substr(out.size() - 255), cancellation_block());
  EXPECT_EQ(cancellation_block().substr(0, 15), std::string("((Cancelled))\x12\x0c"));
  EXPECT_LT(out.size(), big.size());
  EXPECT_FALSE(std::filesystem::exists(report));  // the next report starts afresh
}

// A printer on LPT2 that takes the first bytes, then nothing: the operator
// presses Esc while it waits. What it does once the Esc has been read is the
// case's.
class StuckPrinter : public DeviceCalls {
 public:
  enum After { TakesAgain, Fails, StaysStuck } after = TakesAgain;
  StuckPrinter(MemoryConsole& con) : con_(con) {}
  int open(const std::string&, bool) override { return 5; }
  int lp_status(int, int* st) override {
    *st = 0x98;  // ready
    return 0;
  }
  long write(int, const void* d, size_t n) override {
    if (written.size() >= 300 && !(esc_read() && after == TakesAgain))
      return esc_read() && after == Fails ? -EIO : -EAGAIN;
    written.append(static_cast<const char*>(d), n);
    return long(n);
  }
  int wait_writable(int, int) override {
    // The operator presses Esc once; when the printer stays stuck, once more.
    if (escs_ == 0 || (after == StaysStuck && esc_read() && escs_ == 1)) {
      con_.push(kEsc);
      if (after != TakesAgain) con_.push(kEnter);  // for the window that says why
      keys_before_ = con_.keys_read();
      ++escs_;
    }
    return 0;
  }
  int close(int) override { return 0; }
  std::string written;

 private:
  bool esc_read() const { return escs_ > 0 && con_.keys_read() > keys_before_; }
  MemoryConsole& con_;
  int escs_ = 0;
  size_t keys_before_ = 0;
};

TEST_F(RouteTest, EscWhileThePrinterTakesNothingSendsTheCancellationOnceItCan) {
  std::string big;
  for (int i = 0; i < 200; ++i) big += "line " + std::to_string(i) + " of a long report\r\n";
  write_file(report, big);
  struct Case {
    StuckPrinter::After after;
    const char* says;  // the window after the cancel, "" none
  };
  const Case cases[] = {{StuckPrinter::TakesAgain, ""},
                        {StuckPrinter::Fails, "Input/output error"},
                        {StuckPrinter::StaysStuck, "The printer took nothing more"}};
  for (const Case& c : cases) {
    StuckPrinter device(con);
    device.after = c.after;
    auto ports = system_printer_ports(dir.file("none"), &device);
    s.printer_ports = ports.get();
    bool said = false;
    con.push(kRight).push(kEnter).push({kEnter, kEnter});
    if (*c.says) {
      // The window that says so waits for the key the printer's Esc brought.
      con.set_idle([&] {
        if (con.text().find("((Cancelled)) did not reach the printer:") != std::string::npos &&
            con.text().find(c.says) != std::string::npos)
          said = true;
      });
    }
    write_file(report, big);
    route();  // returns at once after the cancel: the window is left
    con.set_idle(nullptr);
    EXPECT_EQ(said, *c.says != 0) << c.says;
    ASSERT_GE(device.written.size(), 300u);
    const bool block = device.written.ends_with(cancellation_block());
    EXPECT_EQ(block, c.after == StuckPrinter::TakesAgain) << c.says;
    EXPECT_LT(device.written.size(), big.size());
    EXPECT_EQ(con.script_left(), 0u);
  }
}

TEST_F(RouteTest, SavingReplacesAFileWithTheReportAndRefusesThePayrollsFiles) {
  write_file(report, kReport);
  write_file(dir.file("old.txt"), std::string(5000, 'z'));
  con.push(kRight).push(kRight).push(kEnter);
  con.type("MSTEMP.DAT").push(kEnter).then([&] {
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_NE(con.text().find("A file of a payroll"), std::string::npos);
  });
  con.type(report).push(kEnter).then([&] {
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_NE(con.text().find("That is the report file itself"), std::string::npos);
  });
  con.type("old.txt").push({kEnter, kEnter}).then(typed_ahead);
  con.then([&] { EXPECT_EQ(at(con, 10, 16 + 6, 15), "Send report to:"); }).push(kEsc);
  route();
  EXPECT_EQ(read_file(dir.file("old.txt")), "PAYROLL SUMMARY\r\n\x1b(s16.67Hwide figures\x1b(s10H\r\n\x0c");
  EXPECT_GT(std::filesystem::file_size(dir.file("MSTEMP.DAT")), 0u);
}

TEST_F(RouteTest, TheFileNameWindowSaysWhyANameIsRefusedAndWhenItReplacesAFile) {
  write_file(report, "the report\r\n");
  write_file(dir.file("old.txt"), "old");
  const std::string deep = "a/folder/that/is/not/there/with/a/long/name/out.txt";
  struct Case {
    std::string name, message;  // the window's message line after Enter
  };
  const Case cases[] = {
      {"device.prn", "The name of the report file: choose another"},
      {"DEVICE.PRN", "The name of the report file: choose another"},
      {"MSTEMP.DAT", "A file of a payroll: choose another"},
      {"   ", "Type the name of a file"},
      // A long folder keeps its end, from a '/', and no word is cut.
      {deep, "No such folder: .../not/there/with/a/long/name"},
      {"old.txt", "Replaces The Existing File"},
  };
  con.push(kRight).push(kRight).push(kEnter);
  for (const Case& c : cases) {
    con.type(c.name).push(kEnter).then([&] {
      std::string line = at(con, 10 + 2, 15 + 2, 47);
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      EXPECT_EQ(line, c.message) << c.name;
    });
    // A refused name keeps the cursor on it, and the next name typed takes
    // its place.
  }
  con.push(kEnter).then(typed_ahead).push(kEsc);
  route();
  EXPECT_EQ(read_file(dir.file("old.txt")), "the report\r\n");  // Enter still replaces it
  EXPECT_EQ(con.beeps(), 5);
}

TEST_F(RouteTest, F4InTheFileNameWindowOpensThePrinterSetup) {
  write_file(report, "x\r\n");
  con.push(kRight).push(kRight).push(kEnter).type("q.txt").push(kF4).then([&] {
    EXPECT_NE(con.text().find("Setup Printer/Port"), std::string::npos);
    EXPECT_EQ(s.REQUEST, kChange);
  });
  con.type("GENERIC TEXT ONLY").push(kEnter).type("LPT3").push(kCtrlEnter).then([&] {
    EXPECT_EQ(con.text().find("Setup Printer/Port"), std::string::npos);
    EXPECT_NE(con.text().find("File Name  :"), std::string::npos);
    EXPECT_NE(con.text().find("q.txt"), std::string::npos);  // the name typed so far stays
  });
  con.push(kEsc).then([&] { EXPECT_EQ(s.REQUEST, kDone); }).push(kEsc);
  route();
  s.CFG.get(1);
  EXPECT_EQ(s.CFG.PNTRA.trimmed(), "GENERIC TEXT ONLY");
  EXPECT_EQ(s.CFG.PORTA.trimmed(), "LPT3");
  EXPECT_FALSE(std::filesystem::exists(dir.file("q.txt")));
}

TEST_F(RouteTest, AnEmptyReportPrintsAndSavesNothing) {
  write_file(report, "");
  write_file(dir.file("old.txt"), "old");
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then(typed_ahead);
  con.push(kRight).push(kEnter).type("old.txt").push({kEnter, kEnter}).then(typed_ahead).push(kEsc);
  route();
  EXPECT_EQ(ports_.jobs, 0);
  EXPECT_EQ(read_file(dir.file("old.txt")), "");  // emptied, nothing written
}

TEST_F(RouteTest, ViewPrintSaveFromOneWindowUseTheSameReport) {
  write_file(report, "one\r\ntwo\r\n");
  con.push(kEnter).then([&] { EXPECT_EQ(at(con, 2, 1, 3), "two"); }).push(kEsc);
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then(typed_ahead);
  con.push(kRight).push(kEnter).type("copy.txt").push({kEnter, kEnter}).then(typed_ahead);
  con.push(kEsc);
  route();
  EXPECT_EQ(ports_.printed["LPT2"], "one\r\ntwo\r\n");
  EXPECT_EQ(read_file(dir.file("copy.txt")), "one\r\ntwo\r\n");
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(RouteTest, ANameEndingInCsvSavesTheReportsCsvAndBothGoWithTheWindow) {
  const std::string csv = csv_beside(report);
  EXPECT_EQ(csv, scratch + "/device.csv");
  write_file(report, kReport);
  write_file(csv, "Row,Value\r\nTotal,\"1,234.50\"\r\n");
  con.push(kRight).push(kRight);  // the Disk route, which stays chosen
  for (const char* name : {"figures.csv", "FIGURES.CSV", "sums.txt"}) {
    con.push(kEnter).type(name).push({kEnter, kEnter}).then(typed_ahead);
  }
  con.push(kEsc);
  route();
  EXPECT_EQ(read_file(dir.file("figures.csv")), "Row,Value\r\nTotal,\"1,234.50\"\r\n");
  EXPECT_EQ(read_file(dir.file("FIGURES.CSV")), read_file(dir.file("figures.csv")));
  EXPECT_EQ(read_file(dir.file("sums.txt")), "PAYROLL SUMMARY\r\n\x1b(s16.67Hwide figures\x1b(s10H\r\n\x0c");
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST_F(RouteTest, AMissingPrinterDefinitionStopsWithItsErrorAndEnterGoesOnWithout) {
  write_file(report,
             "a\x07\x05"
             "b");
  s.MEM.PNTR = "NO SUCH PRINTER";
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("Program Stop"), std::string::npos);
  });
  con.push(kEnter).then(typed_ahead).push(kEsc);
  route();
  EXPECT_EQ(ports_.printed["LPT2"], "ab");
}

TEST_F(RouteTest, APortThatCannotBeOpenedSaysWhyAndWhatToDo) {
  // The real ports of the computer, with LPT2 led to a folder that is no device.
  s.printer_ports = nullptr;
  write_file(dir.file(kPortMapFile), "LPT2 = " + dir.file("no-such-dir/lp") + "\n");
  write_file(report, "x\r\n");
  con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([&] {
    EXPECT_NE(con.text().find("PRINTER (LPT2) NOT READY"), std::string::npos);
    EXPECT_EQ(trimmed(at(con, 7 + 2, 22, 37)), "There is no printer at");
    // The path on a line of its own (its end from a '/', when too long);
    // what to do does not fit beside it.
    const std::string path = trimmed(at(con, 7 + 3, 22, 37));
    EXPECT_TRUE(path.ends_with("/no-such-dir/lp")) << path;
    EXPECT_TRUE(path.starts_with("/") || path.starts_with(".../")) << path;
  });
  con.push(kRight).push(kEnter).push(kEsc);
  route();
}

TEST_F(RouteTest, NotReadyReasonsAndWhatToDoFitTheWindowBetweenWords) {
  struct Case {
    std::string reason, advice, line1, line2;
  };
  const Case cases[] = {
      {"The print service is not running", "Start it: service cups start", "The print service is not running",
       "Start it: service cups start"},
      {"Queue QARAW is stopped", "Start it: cupsenable QARAW", "Queue QARAW is stopped", "Start it: cupsenable QARAW"},
      // What to do that does not fit whole is left off.
      {"Queue QARAW is stopped", "Start it with the command cupsenable QARAW", "Queue QARAW is stopped", ""},
      // Two lines of reason leave no room for what to do.
      {"Queue OFFICE_LASER_ON_THE_2ND_FLOOR is stopped and not accepting jobs", "Start it, then Retry",
       "Queue OFFICE_LASER_ON_THE_2ND_FLOOR", "is stopped and not accepting jobs"},
      {"The printer is out of paper, busy and in error", "Load paper, then Retry",
       "The printer is out of paper, busy and", "in error"},
  };
  write_file(report, "x\r\n");
  for (const Case& c : cases) {
    PrinterStatus st;
    st.busy = true;
    st.reason = c.reason;
    st.advice = c.advice;
    ports_.status_of["LPT2"] = st;
    con.push(kRight).push(kEnter).push({kEnter, kEnter}).then([&] {
      EXPECT_EQ(trimmed(at(con, 7 + 2, 22, 37)), c.line1);
      EXPECT_EQ(trimmed(at(con, 7 + 3, 22, 37)), c.line2);
    });
    con.push(kEsc).push(kEsc);
    route();
  }
}

}  // namespace
}  // namespace pay
