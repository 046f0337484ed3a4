// The W-2 e-file gathered from the fixture year (tax_fixture.h): the file
// against a checked-in copy and field by field against the EFW2 positions,
// its totals against the W-3's figures of the same data, the refusals that
// write nothing, the submitter's entries, and the file written under a name
// the report's Disk route would take (never over a payroll's file, never a
// part of a file left on a failure).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "golden.h"
#include "output/output.h"
#include "platform/memory_console.h"
#include "reports/efw2_file.h"
#include "reports/submitfrm.h"
#include "reports/taxsums.h"
#include "tax_fixture.h"
#include "../data/forwarding_file.h"
#include "../data/test_util.h"

namespace pay {
namespace {

using test::TaxFixture;
using test::TempDir;

// The real file system, whose disk can be made to fill up: after fill(room)
// the files made from then on take `room` bytes in all, and a write beyond
// them puts what fits and fails with ENOSPC.
class FillingEnv : public EnvWrapper {
 public:
  FillingEnv() : EnvWrapper(posix_env()) {}
  void fill(std::optional<uint64_t> room) { room_ = room; }
  IoStatus create_new(const std::string& p, uint32_t mode, std::unique_ptr<EnvFile>* out) override {
    IoStatus st = base_->create_new(p, mode, out);
    if (st.ok() && room_) *out = std::make_unique<Filling>(std::move(*out), *this);
    return st;
  }

 private:
  class Filling : public test::ForwardingFile {
   public:
    Filling(std::unique_ptr<EnvFile> f, FillingEnv& env) : ForwardingFile(std::move(f)), env_(env) {}
    IoStatus write(uint64_t off, const void* buf, size_t n) override {
      const size_t fits = env_.room_ ? size_t(std::min<uint64_t>(n, *env_.room_)) : n;
      IoStatus st = ForwardingFile::write(off, buf, fits);
      if (!st.ok()) return st;
      if (env_.room_) *env_.room_ -= fits;
      return fits < n ? IoStatus::Errno(ENOSPC, "write") : st;
    }

   private:
    FillingEnv& env_;
  };
  std::optional<uint64_t> room_;
};

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The file's records without their CR LF; a record not 512 long or not
// ended by CR LF fails the test.
std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < file.size()) {
    const size_t end = file.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "record " << out.size() << " has no CR LF";
    if (end == std::string::npos) break;
    EXPECT_EQ(end - at, 512u) << "record " << out.size();
    out.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

std::string field(const std::string& rec, int pos, int len) { return rec.substr(pos - 1, len); }

std::string digits(Cents c, int len) {
  std::string d = std::to_string(c);
  return std::string(len - d.size(), '0') + d;
}

// The fixture year in a data directory of its own, with a submitter record
// and Bea's legal name stored: a middle name with an accented letter (code
// page 437, as typed), a suffix and an apartment.
struct Year {
  explicit Year(bool with_submitter = true) : s(con, dir.path(), &disk), fx(s) {
    fx.fast();
    open_data_files(s);
    fx.year();
    if (with_submitter) submitter();
    s.LGN.clear();
    s.LGN.CD = "BEA";
    s.LGN.FIRST = "Bea";
    s.LGN.MIDDLE =
        "Ren\x82"
        "e";
    s.LGN.LAST = "Brown";
    s.LGN.SUFFIX = "Sr";
    s.LGN.LOCATION = "Apt 2";
    s.LGN.DELIVERY = "1 Bea Brown Lane";
    s.LGN.CITY = "Albany";
    s.LGN.STATE = "NY";
    s.LGN.ZIP = "12207";
    s.LGN.ZIP4 = "1000";
    s.LGN.add();
    EXPECT_EQ(s.LGN.error(), 0);
    std::filesystem::create_directory(dir.file("station"));
    s.MEM.DEVICE = "station/device.prn";  // in the data directory
  }
  // The submitter record, changed by `change` before it is stored.
  void submitter(const std::function<void(SubRec&)>& change = {}) {
    s.SUB.get(1);
    const bool there = s.SUB.error() == 0;
    SubRec& r = s.SUB.rec();
    r = SubRec{};
    r.USERID = "AB12CD34";
    r.CONTACT = "Pat Lee";
    r.PHONE = "(518) 555-0100";
    r.PHONEEXT = "12";
    r.EMAIL = "pat@acme.example";
    r.RESUB = "N";
    r.KINDEMP = "N";
    r.STATECODE = "36";
    r.STATEID = "NY-778899";
    if (change) change(r);
    if (there)
      s.SUB.put();
    else
      s.SUB.add();
    EXPECT_EQ(s.SUB.error(), 0);
  }
  Status gather(std::string* file, Efw2Totals* totals) { return efw2_file(s, "26", file, totals); }

  TempDir dir;
  MemoryConsole con;
  FillingEnv disk;
  Session s;
  TaxFixture fx;
};

class Efw2FileTest : public ::testing::Test {
 protected:
  Year y;
  Session& s = y.s;
  TempDir& dir = y.dir;
};

TEST_F(Efw2FileTest, TheFixtureYear) {
  std::string file;
  Efw2Totals t;
  const Status st = y.gather(&file, &t);
  ASSERT_TRUE(st.ok()) << st.text();
  test::expect_golden("tests/reports/golden", "efw2_2026.txt", file);

  // RA RE, then an RW and its RS for Abe, Bea and Dan (code order); no
  // record for Cal (a contractor), Eve (no pay in the year) or Zed (no card).
  const std::vector<std::string> recs = records(file);
  std::vector<std::string> ids;
  for (const std::string& r : recs) ids.push_back(r.substr(0, 2));
  EXPECT_EQ(ids, (std::vector<std::string>{"RA", "RE", "RW", "RS", "RW", "RS", "RW", "RS", "RT", "RV", "RF"}));
  ASSERT_EQ(recs.size(), 11u);

  struct Case {
    size_t rec;
    int pos, len;
    std::string want;  // blank-filled to len
  };
  const Case cases[] = {
      // RA: the company's EIN, name and address; the submitter record's entries
      {0, 3, 9, "141234567"},
      {0, 12, 8, "AB12CD34"},
      {0, 29, 1, "0"},
      {0, 38, 57, "ACME TOOL & DIE"},
      {0, 117, 22, "12 MILL ROAD"},
      {0, 139, 22, "TROY"},
      {0, 161, 2, "NY"},
      {0, 163, 5, "12180"},
      {0, 168, 4, "4321"},
      {0, 217, 57, "ACME TOOL & DIE"},
      {0, 396, 27, "PAT LEE"},
      {0, 423, 15, "5185550100"},
      {0, 438, 5, "12"},
      {0, 446, 40, "pat@acme.example"},
      // RE: the year of the checks, kind of employer, regular (941) employment
      {1, 3, 4, "2026"},
      {1, 8, 9, "141234567"},
      {1, 40, 57, "ACME TOOL & DIE"},
      {1, 174, 1, "N"},
      {1, 219, 1, "R"},
      // Abe, split from his card; past the social security base in September
      {2, 3, 9, "123456789"},
      {2, 12, 15, "ABE"},
      {2, 42, 20, "ADAMS"},
      {2, 88, 22, "1 ABE ADAMS LANE"},
      {2, 110, 22, "ALBANY"},
      {2, 134, 5, "12207"},
      {2, 139, 4, "1000"},
      {2, 188, 11, digits(7200000, 11)},
      {2, 199, 11, digits(864000, 11)},
      {2, 210, 11, digits(5000000, 11)},
      {2, 221, 11, digits(310000, 11)},
      {2, 232, 11, digits(7200000, 11)},
      {2, 243, 11, digits(104400, 11)},
      // his state record: the company's state, the wages and the NYS tax
      {3, 3, 2, "36"},
      {3, 10, 9, "123456789"},
      {3, 248, 20, "NY-778899"},
      {3, 274, 2, "36"},
      {3, 276, 11, digits(7200000, 11)},
      {3, 287, 11, digits(288000, 11)},
      // Bea by her stored legal name, its accented letter made plain
      {4, 3, 9, "234567890"},
      {4, 12, 15, "BEA"},
      {4, 27, 15, "RENEE"},
      {4, 42, 20, "BROWN"},
      {4, 62, 4, "SR"},
      {4, 66, 22, "APT 2"},
      {4, 188, 11, digits(3600000, 11)},
      {4, 210, 11, digits(3600000, 11)},
      // Dan
      {6, 3, 9, "456789012"},
      {6, 12, 15, "DAN"},
      {6, 42, 20, "DOLE"},
      {6, 188, 11, digits(400000, 11)},
      // RT, RF
      {8, 3, 7, "0000003"},
      {10, 8, 9, "000000003"},
  };
  for (const Case& c : cases) {
    std::string want = c.want;
    want.resize(c.len, ' ');
    EXPECT_EQ(field(recs[c.rec], c.pos, c.len), want)
        << recs[c.rec].substr(0, 2) << " " << c.pos << "-" << c.pos + c.len - 1;
  }

  // The totals, in the RT record and as returned, are the W-3's figures.
  const SumsPeople w3 = sums_people(s, "E", "26");
  ASSERT_TRUE(w3.status.ok());
  EXPECT_EQ(t.employees, 3u);
  const struct {
    int pos;
    Cents file_total, w3_total;
  } totals[] = {
      {10, t.wages, w3.wages},
      {25, t.fed, w3.fed},
      {40, t.so_sec_wages, w3.so_sec_wages},
      {55, t.so_sec_tax, w3.so_sec},
      {70, t.medi_wages, w3.medi_wages},
      {85, t.medi_tax, w3.medi},
  };
  for (const auto& x : totals) {
    EXPECT_EQ(x.file_total, x.w3_total) << x.pos;
    EXPECT_EQ(field(recs[8], x.pos, 15), digits(x.w3_total, 15)) << x.pos;
  }
  EXPECT_EQ(w3.so_sec_wages, 5000000 + 3600000 + 400000);
}

TEST_F(Efw2FileTest, NoStateCodeOrNoStateOfTheCompanyWritesNoStateRecords) {
  struct Case {
    const char* what;
    const char* state_code;
    const char* company_state;
  };
  const Case cases[] = {{"no state code", "", "NY"}, {"no state in the company", "36", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    y.submitter([&](SubRec& r) { r.STATECODE = c.state_code; });
    s.PRM.get(1);
    s.PRM.STATE = c.company_state;
    s.PRM.put();
    ASSERT_EQ(s.PRM.error(), 0);
    std::string file;
    Efw2Totals t;
    ASSERT_TRUE(y.gather(&file, &t).ok());
    std::vector<std::string> ids;
    for (const std::string& r : records(file)) ids.push_back(r.substr(0, 2));
    EXPECT_EQ(ids, (std::vector<std::string>{"RA", "RE", "RW", "RW", "RW", "RT", "RF"}));
  }
}

TEST(Efw2FileRefusals, NameWhoAndWhyAndWriteNothing) {
  // The card of `cd` changed by `set`.
  auto card = [](Session& s, const char* cd, const std::function<void(MstRec&)>& set) {
    s.MST.clear();
    s.MST.CD = cd;
    s.MST.hold();
    s.MST.get(s.MST.KEY);
    ASSERT_EQ(s.MST.error(), 0);
    set(s.MST.rec());
    s.MST.put();
    ASSERT_EQ(s.MST.error(), 0);
  };
  struct Case {
    const char* what;
    std::function<void(Year&)> spoil;
    std::vector<std::string> said;  // in the reason
  };
  const Case cases[] = {
      {"an SSN never issued",
       [&](Year& y) { card(y.s, "DAN", [](MstRec& m) { m.SSNO = "666-12-3456"; }); },
       {"employee DAN (Dan Dole)", "SSN \"666123456\"", "never 666"}},
      {"an SSN of too few digits",
       [&](Year& y) { card(y.s, "ABE", [](MstRec& m) { m.SSNO = "123-45-678"; }); },
       {"employee ABE (Abe Adams)", "not nine digits"}},
      {"a card's name of one word",
       [&](Year& y) { card(y.s, "ABE", [](MstRec& m) { m.NM = "Abe"; }); },
       {"employee ABE (Abe)", "legal name needs a first and a last name"}},
      {"a stored legal name without a last name",
       [](Year& y) {
         y.s.LGN.clear();
         y.s.LGN.CD = "BEA";
         y.s.LGN.hold();
         y.s.LGN.get(y.s.LGN.KEY);
         ASSERT_EQ(y.s.LGN.error(), 0);
         y.s.LGN.LAST = "";
         y.s.LGN.put();
         ASSERT_EQ(y.s.LGN.error(), 0);
       },
       {"employee BEA (Bea Brown)", "legal name needs a first and a last name"}},
      {"a company EIN of eight digits",
       [](Year& y) {
         y.s.PRM.get(1);
         y.s.PRM.EMPIDNO = "14-123456";
         y.s.PRM.put();
         ASSERT_EQ(y.s.PRM.error(), 0);
       },
       {"EIN \"14123456\" is not nine digits"}},
      {"a user ID of six letters",
       [](Year& y) { y.submitter([](SubRec& r) { r.USERID = "ABCDEF"; }); },
       {"submitter", "User ID: 8 Letters Or Digits"}},
      {"a resubmission without its WFID",
       [](Year& y) { y.submitter([](SubRec& r) { r.RESUB = "Y"; }); },
       {"submitter", "A Resubmission Needs Its WFID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Year y;
    c.spoil(y);
    std::string file = "as it was";
    Efw2Totals t;
    t.employees = 99;
    const Status st = y.gather(&file, &t);
    EXPECT_EQ(st.code(), kEfw2Refused) << st.text();
    for (const std::string& part : c.said) EXPECT_NE(st.text().find(part), std::string::npos) << st.text();
    EXPECT_EQ(file, "as it was");
    EXPECT_EQ(t.employees, 99u);
  }
}

TEST(Efw2SubmitterEntries, EachFieldRefusesWithItsReason) {
  struct Case {
    Status (*check)(std::string_view);
    const char* value;
    const char* refused;  // nullptr: taken
  };
  const Case cases[] = {
      {check_user_id_entry, "AB12CD34", nullptr},
      {check_user_id_entry, "ab12cd34", nullptr},
      {check_user_id_entry, "AB12CD3", "User ID: 8 Letters Or Digits"},
      {check_user_id_entry, "AB12-D34", "User ID: 8 Letters Or Digits"},
      {check_user_id_entry, "", "User ID: 8 Letters Or Digits"},
      {check_email_entry, "pat@acme.example", nullptr},
      {check_email_entry, "pat.acme.example", "E-mail Address Needs An @"},
      {check_email_entry, "pat@", "E-mail Address Needs An @"},
      {check_email_entry, "", "E-mail Address Needs An @"},
      {check_kind_of_employer_entry, "F", nullptr},
      {check_kind_of_employer_entry, "Y", nullptr},
      {check_kind_of_employer_entry, "X", "Enter F, S, T, Y or N"},
      {check_kind_of_employer_entry, "", "Enter F, S, T, Y or N"},
      {check_state_code_entry, "", nullptr},
      {check_state_code_entry, "36", nullptr},
      {check_state_code_entry, "3", "State Code: Blank Or 2 Digits"},
      {check_state_code_entry, "NY", "State Code: Blank Or 2 Digits"},
  };
  for (const Case& c : cases) {
    const Status st = c.check(c.value);
    if (c.refused == nullptr) {
      EXPECT_TRUE(st.ok()) << c.value << ": " << st.text();
    } else {
      EXPECT_EQ(st.code(), kEfw2Refused) << c.value;
      EXPECT_EQ(st.text(), c.refused) << c.value;
    }
  }
  const struct {
    const char *resub, *wfid, *refused;
  } resubs[] = {
      {"N", "", nullptr},
      {"Y", "A1B2C3", nullptr},
      {"Y", "", "A Resubmission Needs Its WFID"},
      {"", "", "Enter Y or N"},
  };
  for (const auto& r : resubs) {
    const Status st = check_resubmission_entry(r.resub, r.wfid);
    if (r.refused == nullptr)
      EXPECT_TRUE(st.ok()) << r.resub;
    else
      EXPECT_EQ(st.text(), r.refused) << r.resub;
  }
}

TEST_F(Efw2FileTest, WrittenUnderANameTheDiskRouteTakes) {
  const std::string contents = "RA...\r\n";
  // A name in the data directory, a name with a folder: written in full, no
  // temporary left beside it.
  for (const std::string& typed : {std::string("  W2FILE.TXT "), dir.file("station/efw2.txt")}) {
    SCOPED_TRACE(typed);
    std::string name = typed;
    const Status st = save_efw2_file(s, &name, contents);
    ASSERT_TRUE(st.ok()) << st.text();
    const std::string path = name.front() == '/' ? name : dir.file(name);
    EXPECT_EQ(test::read_file(path), contents);
    for (const std::string& n : names_in(dir.path())) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
  }
  // The payroll's own files and the report file are refused as the Disk
  // route refuses them, and keep what they held.
  const struct {
    std::string name;
    const char* why;
  } refused[] = {
      {"MSTEMP.DAT", "A file of a payroll: choose another"},
      {"submit.dat", "A file of a payroll: choose another"},
      {"SUBMIT.DAT", "A file of a payroll: choose another"},
      {"EMPTRN.IDX", "A file of a payroll: choose another"},
      {dir.file("station/device.prn"), "That is the report file itself"},
      {"", "Type the name of a file"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    const std::string path = r.name.empty() || r.name.front() == '/' ? r.name : dir.file(r.name);
    const std::string before = path.empty() ? "" : test::read_file(path);
    std::string name = r.name;
    const Status st = save_efw2_file(s, &name, contents);
    EXPECT_EQ(st.code(), kNameRefused);
    EXPECT_EQ(st.text(), r.why);
    if (!path.empty()) {
      EXPECT_EQ(test::read_file(path), before);
    }
  }
}

TEST_F(Efw2FileTest, AFullDiskLeavesTheNameAsItWas) {
  std::string file;
  Efw2Totals t;
  ASSERT_TRUE(y.gather(&file, &t).ok());
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    const std::string path = dir.file("w2.txt");
    if (exists) write_file(path, "last year's file");
    const std::set<std::string> before = names_in(dir.path());
    y.disk.fill(1000);
    std::string name = "w2.txt";
    const Status st = save_efw2_file(s, &name, file);
    y.disk.fill(std::nullopt);
    EXPECT_EQ(st.code(), kSystemError);
    EXPECT_EQ(st.text(), "The disk is full");
    if (exists)
      EXPECT_EQ(test::read_file(path), "last year's file");
    else
      EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(names_in(dir.path()), before);
  }
}

// The screens: the question after the W-2 report, the submitter form with
// its refusals on the message line, the file name and what was written.
TEST(Efw2Screens, TheSubmitterFormTheNameAndWhatWasWritten) {
  Year y(false);
  MemoryConsole& con = y.con;
  auto says = [&](const std::string& text) {
    con.then([&con, text] { EXPECT_NE(con.text().find(text), std::string::npos) << text << "\n" << con.text(); });
  };
  con.type("y").push(kEnter);
  says("W - 2   E - F I L E   S U B M I T T E R");
  con.type("abc").push(kEnter);
  says("User ID: 8 Letters Or Digits");
  con.type("ab12cd34").push(kEnter);
  con.type("Pat Lee").push(kEnter);
  con.type("(518) 555-0100").push(kEnter);
  con.type("12").push(kEnter);
  con.type("pat.acme.example").push(kEnter);
  says("E-mail Address Needs An @");
  con.type("pat@acme.example").push(kEnter);
  con.type("y").push(kEnter);
  con.push(kEnter);  // no WFID
  says("A Resubmission Needs Its WFID");
  con.type("a1b2c3").push(kEnter);
  con.type("x").push(kEnter);
  says("Enter F, S, T, Y or N");
  con.type("n").push(kEnter);
  con.type("3").push(kEnter);
  says("State Code: Blank Or 2 Digits");
  con.type("36").push(kEnter);
  con.type("ny-778899").push(kEnter);  // the last field: stored
  says("File Name  :");
  con.type("MSTEMP.DAT").push(kEnter);
  says("A file of a payroll: choose another");
  con.type("w2.txt").push({kEnter, kEnter});
  for (const char* text :
       {"W-2 e-file written: w2.txt", "Employees                       : 3",
        "Wages, tips, other compensation :     112,000.00", "Federal Income Tax withheld     :      13,440.00",
        "Social security wages           :      90,000.00", "Social security tax paid        :       5,580.00",
        "Medicare wages and tips         :     112,000.00", "Medicare tax paid               :       1,624.00"})
    says(text);
  con.push(kEnter);
  W2_EFILE(y.s);
  EXPECT_EQ(con.script_left(), 0u);
  EXPECT_EQ(con.beeps(), 6);  // the refusals

  SubRec stored;
  ASSERT_TRUE(read_submitter(y.s, &stored).ok());
  EXPECT_EQ(stored.USERID.trimmed(), "AB12CD34");
  EXPECT_EQ(stored.EMAIL.trimmed(), "pat@acme.example");
  EXPECT_EQ(stored.RESUB.trimmed(), "Y");
  EXPECT_EQ(stored.WFID.trimmed(), "A1B2C3");
  EXPECT_EQ(stored.STATEID.trimmed(), "NY-778899");
  std::string file;
  Efw2Totals t;
  ASSERT_TRUE(y.gather(&file, &t).ok());
  EXPECT_EQ(test::read_file(y.dir.file("w2.txt")), file);
  EXPECT_EQ(file.substr(28, 7), "1A1B2C3");  // RA 29-35: resubmission and WFID
  EXPECT_FALSE(std::filesystem::exists(y.dir.file("MSTEMP.DAT.part")));
}

TEST(Efw2Screens, LeavingWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryConsole&)> keys;
  };
  const Case cases[] = {
      {"N to the question", [](MemoryConsole& c) { c.push(kEnter); }},
      {"Esc at the question", [](MemoryConsole& c) { c.push(kEsc); }},
      {"Esc in the submitter form", [](MemoryConsole& c) { c.type("y").push(kEnter).type("ab12cd34").push(kEsc); }},
      {"Esc at the file name",
       [](MemoryConsole& c) {
         c.type("y").push({kEnter, kCtrlEnter, kEsc});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Year y(std::string(c.what) == "Esc at the file name");
    const std::set<std::string> before = names_in(y.dir.path());
    const int64_t submitters = y.s.SUB.records();
    c.keys(y.con);
    W2_EFILE(y.s);
    EXPECT_EQ(y.con.script_left(), 0u);
    EXPECT_EQ(names_in(y.dir.path()), before);
    EXPECT_EQ(y.s.SUB.records(), submitters);
  }
}

TEST(Efw2Screens, NoPayCheckNoQuestion) {
  TempDir dir;
  MemoryConsole con;
  Session s(con, dir.path());
  open_data_files(s);
  TaxFixture(s).company();
  EXPECT_NO_THROW(W2_EFILE(s));  // no key is read: none is scripted
  EXPECT_EQ(con.text().find("Write The W-2 E-file"), std::string::npos);
}

TEST(Efw2Screens, ARefusalIsShownAndNoNameAsked) {
  Year y;
  y.s.MST.clear();
  y.s.MST.CD = "DAN";
  y.s.MST.hold();
  y.s.MST.get(y.s.MST.KEY);
  y.s.MST.SSNO = "000-12-3456";
  y.s.MST.put();
  ASSERT_EQ(y.s.MST.error(), 0);
  y.con.type("y").push({kEnter, kCtrlEnter}).then([&] {
    EXPECT_NE(y.con.text().find("The W-2 e-file was not written:"), std::string::npos) << y.con.text();
    for (const char* part :
         {"employee DAN (Dan Dole): SSN \"000123456\" is not", "its first three digits are never 000"})
      EXPECT_NE(y.con.text().find(part), std::string::npos) << y.con.text();
    EXPECT_EQ(y.con.text().find("File Name"), std::string::npos);
  });
  y.con.push(kEnter);
  const std::set<std::string> before = names_in(y.dir.path());
  W2_EFILE(y.s);
  EXPECT_EQ(y.con.script_left(), 0u);
  EXPECT_EQ(names_in(y.dir.path()), before);
}

}  // namespace
}  // namespace pay
