// Reports saved as PDF (read back with pdftotext), and the printer
// definitions and ports delivered with the payroll.
#include <cstdio>
#include <filesystem>

#include "output/pdf_report.h"
#include "output_fixture.h"

namespace pay {
namespace {

using test::read_file;
using test::write_file;

// Runs a poppler tool on a file; its standard output.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class PdfTest : public test::OutputTest {};

TEST_F(PdfTest, SavedPdfHoldsTheReportsTextPageByPage) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  std::string text =
      "EMPLOYEE SUMMARY\r\nSmith, Jane      1,234.56\r\n\x07\x05"
      "condensed\x07\x06\r\n\x0c";
  text += "PAGE TWO\r\n";
  for (int i = 0; i < 70; ++i) text += "row " + std::to_string(i) + "\r\n";  // past a full page
  write_file(report, text);
  con.push(kRight).push(kRight).push(kEnter).type("summary.pdf").push({kEnter, kEnter}).then([] {}).push(kEsc);
  route();
  const std::string pdf = dir.file("summary.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(read_file(pdf).substr(0, 5), "%PDF-");
  const std::string shown = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(shown.find("Smith, Jane      1,234.56"), std::string::npos) << shown;
  EXPECT_NE(shown.find("condensed"), std::string::npos);
  EXPECT_EQ(shown.find("\x07"), std::string::npos);  // markers dropped
  const std::string info = run("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;  // the form feed, then 66 lines a page
  EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;           // upright
}

TEST(Pdf, WideReportsLieOnTheirSide) {
  std::string pdf;
  const Status made = render_pdf(std::string(132, 'w') + "\r\n", &pdf);
  ASSERT_TRUE(made.ok()) << made.text();
  test::TempDir d;
  write_file(d.file("w.pdf"), pdf);
  if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_NE(run("pdfinfo '" + d.file("w.pdf") + "'").find("792 x 612"), std::string::npos);
  EXPECT_NE(run("pdftotext -layout '" + d.file("w.pdf") + "' -").find(std::string(132, 'w')), std::string::npos);
}

TEST(ReferenceData, DeliveredControlStrings) {
  const char* src = std::getenv("PAY_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  std::vector<PrinterDef> defs;
  const Status read = parse_printer_defs(read_file(std::string(src) + "/data/printers.txt"), &defs);
  ASSERT_TRUE(read.ok()) << read.text();
  std::map<std::string, PrinterDef> by_id;
  for (const auto& d : defs) by_id[d.id] = d;
  struct Case {
    const char* printer;
    int code;
    std::string bytes;
  };
  const Case cases[] = {
      {"EPSON FX SERIES", 1, "\x1b@"},
      {"EPSON FX SERIES", 5, "\x0f"},
      {"EPSON FX SERIES", 6, "\x12"},
      {"EPSON FX SERIES", 7, std::string("\x1bW\x01")},
      {"EPSON FX SERIES", 22, std::string("\x1b-\x01")},
      {"EPSON LQ ESC/P2", 20, std::string("\x1bx\x01")},
      {"EPSON LQ ESC/P2", 4, "\x1bM"},
      {"HP LASERJET", 1,
       "\x1b"
       "E"},
      {"HP LASERJET", 5, "\x1b(s16.67H"},
      {"HP LASERJET", 15, "\x1b(s3B"},
      {"HP LASERJET", 22, "\x1b&d0D"},
      {"IBM PROPRINTER", 4, "\x1b:"},
      {"IBM PROPRINTER", 3, "\x12"},
      {"IBM PROPRINTER", 8, std::string("\x1bW\x00", 3)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(by_id.count(c.printer)) << c.printer;
    EXPECT_EQ(by_id[c.printer].controls[size_t(c.code - 1)], c.bytes) << c.printer << " " << c.code;
  }
  for (const std::string& c : by_id["GENERIC TEXT ONLY"].controls) EXPECT_EQ(c, "");
}

TEST(ReferenceData, UnreadableSourcesSayWhere) {
  std::vector<PrinterDef> defs;
  const std::pair<const char*, const char*> bad[] = {
      {"SETUPX = ESC\n", "before the first"},
      {"[A]\nCOLOR = ESC\n", "line 2"},
      {"[A]\nPICAX = ESC \"12345678901\"\n", "at most 10"},
      {"[A]\nPICAX = \"x \"\n", "ends in a blank"},
      {"[A]\nPICAX = 256\n", "not a byte"},
      {"[A]\nPICAX = \"x\n", "closing quote"},
      {"[A]\n[A]\n", "second definition"},
      {"["
       "NAME LONGER THAN TWENTY"
       "]\n",
       "1 to 20"},
  };
  for (const auto& [text, why] : bad) {
    const Status st = parse_printer_defs(text, &defs);
    EXPECT_FALSE(st.ok()) << text;
    EXPECT_NE(st.text().find(why), std::string::npos) << text << ": " << st.text();
  }
}

TEST_F(PdfTest, ReferenceDataIsInstalledOnceAndReadByControlCode) {
  // The fixture installed it; a second install adds nothing.
  EXPECT_EQ(s.PRN.records(), 5);
  EXPECT_EQ(s.POR.records(), 9);
  EXPECT_EQ(install_reference_data(s.PRN, s.POR, {{"X", {}}}, {"COM1"}), Status());
  EXPECT_EQ(s.PRN.records(), 5);
  EXPECT_EQ(s.POR.records(), 9);
  s.MEM.PNTR = "HP LASERJET";
  EXPECT_EQ(GETCTLSTR(s, 14), "\x1b(s0B");
  EXPECT_EQ(GETCTLSTR(s, 0), "");
  EXPECT_EQ(GETCTLSTR(s, 36), "");
}

}  // namespace
}  // namespace pay
