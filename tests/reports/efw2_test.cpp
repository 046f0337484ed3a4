// The EFW2 file against the positions of the SSA's "Specifications for
// Filing Forms W-2 Electronically (EFW2)", counted from 1 as it counts them:
// the records and their order, the fields of a small file, the totals, the
// checks and the characters the file allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/efw2.h"

namespace pay {
namespace {

Efw2Submitter submitter() {
  Efw2Submitter s;
  s.ein = "123456789";
  s.user_id = "AB12CD34";
  s.name = "Acme Payroll, Inc.";
  s.address = {.location = "Suite 200",
               .delivery = "100 Main St.",
               .city = "Springfield",
               .state = "IL",
               .zip = "62701",
               .zip4 = "1234"};
  s.contact_name = "Pat Lee";
  s.phone = "(217) 555-0100";
  s.phone_ext = "42";
  s.email = "pat@example.com";
  return s;
}

Efw2Employer employer() {
  Efw2Employer e;
  e.ein = "987654321";
  e.name = "Acme Widgets & Co";
  e.address = {.delivery = "5 Oak Ave", .city = "Peoria", .state = "IL", .zip = "61602"};
  e.tax_year = "2025";
  e.kind_of_employer = 'N';
  e.employment_code = 'R';
  e.state_code = "17";
  e.state_account = "IL-445566";
  return e;
}

std::vector<Efw2Employee> people() {
  Efw2Employee a;
  a.ssn = "123456789";
  a.first = "Ana";
  a.last = "O'Neil";
  a.address = {.delivery = "12 Elm St", .city = "Peoria", .state = "IL", .zip = "61603"};
  a.wages = 5000000;
  a.fed = 600000;
  a.so_sec_wages = 5000000;
  a.so_sec_tax = 310000;
  a.medi_wages = 5000000;
  a.medi_tax = 72500;
  a.state_wages = 5000000;
  a.state_tax = 247500;
  Efw2Employee b;
  b.ssn = "234567890";
  b.first = "Jos\xC3\xA9";  // José, as UTF-8
  b.middle = "Luis";
  b.last =
      "Garc\xC3\xAD"
      "a-L\xC3\xB3pez";
  b.suffix = "Jr.";
  b.address = {
      .location = "Apt 3", .delivery = "7 Pine Rd", .city = "Pekin", .state = "IL", .zip = "61554", .zip4 = "0001"};
  b.wages = 3210055;
  b.fed = 123456;
  b.so_sec_wages = 3210055;
  b.so_sec_tax = 199023;
  b.medi_wages = 3210055;
  b.medi_tax = 46546;
  b.state_wages = 3210055;
  b.state_tax = 158898;
  return {a, b};
}

// The file's records without their CR LF; a record not ended by CR LF, or
// not 512 long, fails the test.
std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "record " << out.size() << " has no CR LF";
    if (end == std::string::npos) break;
    EXPECT_EQ(end - at, 512u) << "record " << out.size();
    out.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

std::string field(const std::string& rec, int pos, int len) { return rec.substr(pos - 1, len); }

std::vector<std::string> ids(const std::vector<std::string>& recs) {
  std::vector<std::string> out;
  for (const std::string& r : recs) out.push_back(r.substr(0, 2));
  return out;
}

std::string written(const Efw2Employer& er, const std::vector<Efw2Employee>& ps) {
  std::string file;
  Status st = write_efw2(submitter(), er, ps, &file);
  EXPECT_TRUE(st.ok()) << st.text();
  return file;
}

TEST(Efw2Test, RecordsAre512WithCrLfInTheirOrder) {
  struct Case {
    const char* what;
    std::string state;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"with a state", "17", {"RA", "RE", "RW", "RS", "RW", "RS", "RT", "RV", "RF"}},
      {"without a state", "", {"RA", "RE", "RW", "RW", "RT", "RF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Efw2Employer er = employer();
    er.state_code = c.state;
    std::string file = written(er, people());
    EXPECT_EQ(file.size(), c.ids.size() * 514);
    EXPECT_EQ(ids(records(file)), c.ids);
  }
}

TEST(Efw2Test, FieldsAtThePublishedPositions) {
  struct Case {
    size_t rec;  // index in the file: RA RE RW RS RW RS RT RV RF
    int pos, len;
    std::string want;  // blank-filled to len
  };
  const Case cases[] = {
      // RA
      {0, 3, 9, "123456789"},
      {0, 12, 8, "AB12CD34"},
      {0, 29, 1, "0"},
      {0, 36, 2, "98"},
      {0, 38, 57, "ACME PAYROLL, INC."},
      {0, 95, 22, "SUITE 200"},
      {0, 117, 22, "100 MAIN ST."},
      {0, 139, 22, "SPRINGFIELD"},
      {0, 161, 2, "IL"},
      {0, 163, 5, "62701"},
      {0, 168, 4, "1234"},
      {0, 217, 57, "ACME PAYROLL, INC."},
      {0, 296, 22, "100 MAIN ST."},
      {0, 342, 5, "62701"},
      {0, 396, 27, "PAT LEE"},
      {0, 423, 15, "2175550100"},
      {0, 438, 5, "42"},
      {0, 443, 3, ""},
      {0, 446, 40, "pat@example.com"},
      {0, 500, 1, "L"},
      // RE
      {1, 3, 4, "2025"},
      {1, 8, 9, "987654321"},
      {1, 26, 1, "0"},
      {1, 40, 57, "ACME WIDGETS & CO"},
      {1, 97, 22, ""},
      {1, 119, 22, "5 OAK AVE"},
      {1, 141, 22, "PEORIA"},
      {1, 163, 2, "IL"},
      {1, 165, 5, "61602"},
      {1, 170, 4, ""},
      {1, 174, 1, "N"},
      {1, 219, 1, "R"},
      // RW of an employee without middle name or suffix
      {2, 3, 9, "123456789"},
      {2, 12, 15, "ANA"},
      {2, 27, 15, ""},
      {2, 42, 20, "O'NEIL"},
      {2, 62, 4, ""},
      {2, 88, 22, "12 ELM ST"},
      {2, 110, 22, "PEORIA"},
      {2, 134, 5, "61603"},
      {2, 188, 11, "00005000000"},
      {2, 199, 11, "00000600000"},
      {2, 210, 11, "00005000000"},
      {2, 221, 11, "00000310000"},
      {2, 232, 11, "00005000000"},
      {2, 243, 11, "00000072500"},
      {2, 254, 11, "00000000000"},
      {2, 265, 11, ""},
      {2, 474, 11, "00000000000"},
      {2, 485, 1, ""},
      {2, 486, 1, "0"},
      {2, 488, 1, "0"},
      {2, 489, 1, "0"},
      {2, 490, 23, ""},
      // RS after it
      {3, 3, 2, "17"},
      {3, 10, 9, "123456789"},
      {3, 19, 15, "ANA"},
      {3, 49, 20, "O'NEIL"},
      {3, 248, 20, "IL-445566"},
      {3, 274, 2, "17"},
      {3, 276, 11, "00005000000"},
      {3, 287, 11, "00000247500"},
      // RW with a middle name, a suffix and accented letters
      {4, 3, 9, "234567890"},
      {4, 12, 15, "JOSE"},
      {4, 27, 15, "LUIS"},
      {4, 42, 20, "GARCIA-LOPEZ"},
      {4, 62, 4, "JR"},
      {4, 66, 22, "APT 3"},
      {4, 88, 22, "7 PINE RD"},
      {4, 110, 22, "PEKIN"},
      {4, 134, 5, "61554"},
      {4, 139, 4, "0001"},
      {4, 188, 11, "00003210055"},
      {4, 243, 11, "00000046546"},
      // its RS
      {5, 10, 9, "234567890"},
      {5, 19, 15, "JOSE"},
      {5, 34, 15, "LUIS"},
      {5, 49, 20, "GARCIA-LOPEZ"},
      {5, 69, 4, "JR"},
      {5, 73, 22, "APT 3"},
      {5, 141, 5, "61554"},
      {5, 276, 11, "00003210055"},
      {5, 287, 11, "00000158898"},
      // RT
      {6, 3, 7, "0000002"},
      {6, 10, 15, "000000008210055"},
      {6, 25, 15, "000000000723456"},
      {6, 115, 15, ""},
      {6, 220, 15, ""},
      {6, 295, 120, std::string(120, '0')},
      {6, 415, 98, ""},
      // RV, RF
      {7, 3, 510, ""},
      {8, 3, 5, ""},
      {8, 8, 9, "000000002"},
      {8, 17, 496, ""},
  };
  std::vector<std::string> recs = records(written(employer(), people()));
  ASSERT_EQ(recs.size(), 9u);
  for (const Case& c : cases) {
    std::string want = c.want;
    want.resize(c.len, ' ');
    EXPECT_EQ(field(recs[c.rec], c.pos, c.len), want)
        << recs[c.rec].substr(0, 2) << " " << c.pos << "-" << c.pos + c.len - 1;
  }
}

TEST(Efw2Test, ResubmissionIndicatorAndWfid) {
  struct Case {
    bool resub;
    const char* wfid;
    const char* indicator;  // RA 29
    const char* field;      // RA 30-35
  };
  const Case cases[] = {{false, "", "0", "      "}, {false, "ABC123", "0", "      "}, {true, "abc123", "1", "ABC123"}};
  for (const Case& c : cases) {
    Efw2Submitter s = submitter();
    s.resubmission = c.resub;
    s.resub_wfid = c.wfid;
    std::string file;
    Status st = write_efw2(s, employer(), people(), &file);
    ASSERT_TRUE(st.ok()) << st.text();
    EXPECT_EQ(field(file, 29, 1), c.indicator) << c.wfid;
    EXPECT_EQ(field(file, 30, 6), c.field) << c.wfid;
  }
}

TEST(Efw2Test, TotalsAreTheSumsOfTheWageRecords) {
  // Each RW amount (11 wide) and its RT total (15 wide); the RT keeps the
  // health coverage (RW 463) before the group-term life (RW 408).
  const int rw_pos[] = {188, 199, 210, 221, 232, 243, 254, 276, 287, 298, 309, 320,
                        331, 353, 364, 375, 386, 463, 408, 419, 430, 441, 452, 474};
  const int rt_pos[] = {10,  25,  40,  55,  70,  85,  100, 130, 145, 160, 175, 190,
                        205, 235, 250, 265, 280, 295, 310, 340, 355, 370, 385, 400};
  std::vector<Efw2Employee> ps = people();
  Efw2Employee c = ps[0];
  c.ssn = "345678901";
  c.first = "Kim";
  c.wages = 99999999999;  // the largest amount an RW holds
  c.medi_tax = 1;
  ps.push_back(c);
  std::vector<std::string> recs = records(written(employer(), ps));
  Cents sums[std::size(rw_pos)] = {};
  size_t rw_count = 0;
  const std::string* rt = nullptr;
  for (const std::string& r : recs) {
    if (r.starts_with("RW")) {
      ++rw_count;
      for (size_t i = 0; i < std::size(rw_pos); ++i) sums[i] += std::stoll(field(r, rw_pos[i], 11));
    }
    if (r.starts_with("RT")) rt = &r;
  }
  ASSERT_EQ(rw_count, 3u);
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(std::stoll(field(*rt, 3, 7)), 3);
  EXPECT_EQ(std::stoll(field(recs.back(), 8, 9)), 3);
  for (size_t i = 0; i < std::size(rw_pos); ++i)
    EXPECT_EQ(std::stoll(field(*rt, rt_pos[i], 15)), sums[i]) << "RW " << rw_pos[i] << ", RT " << rt_pos[i];
  EXPECT_EQ(sums[0], 5000000 + 3210055 + 99999999999);
}

TEST(Efw2Test, Checks) {
  using Check = Status (*)(std::string_view);
  struct Case {
    Check check;
    const char* value;
    bool ok;
  };
  const Case cases[] = {
      {check_ssn, "123456789", true},
      {check_ssn, "899999999", true},
      {check_ssn, "665123456", true},
      {check_ssn, "12345678", false},
      {check_ssn, "1234567890", false},
      {check_ssn, "12345678a", false},
      {check_ssn, "123-45-6789", false},
      {check_ssn, "000123456", false},
      {check_ssn, "666123456", false},
      {check_ssn, "900123456", false},
      {check_ssn, "999123456", false},
      {check_ssn, "123006789", false},
      {check_ssn, "123450000", false},
      {check_ein, "987654321", true},
      {check_ein, "98765432", false},
      {check_ein, "98-7654321", false},
      {check_ein, "", false},
      {check_email, "a@b", true},
      {check_email, "ab.example.com", false},
      {check_email, "@example.com", false},
      {check_email, "pat@", false},
      {check_user_id, "AB12CD34", true},
      {check_user_id, "AB12CD3", false},
      {check_user_id, "AB12CD345", false},
      {check_user_id, "AB12 D34", false},
  };
  for (const Case& c : cases) {
    Status st = c.check(c.value);
    EXPECT_EQ(st.ok(), c.ok) << c.value << ": " << st.text();
    if (!c.ok) {
      EXPECT_EQ(st.code(), kEfw2Refused) << c.value;
      EXPECT_NE(st.text().find(c.value), std::string::npos) << st.text();
    }
  }
}

TEST(Efw2Test, CharactersOfANameReplacedOrRefused) {
  struct Case {
    const char* last;
    const char* want;  // nullptr: refused
  };
  const Case cases[] = {
      {"smith", "SMITH"},
      {"M\xC3\xBCller", "MULLER"},
      {"\xC3\x98stergaard", "OSTERGAARD"},
      {"Stra\xC3\x9F"
       "e",
       "STRASSE"},
      {"O'Brien-Lee", "O'BRIEN-LEE"},
      {"St. John", "ST JOHN"},
      {" \tNg ", "NG"},
      {"Smith3", nullptr},
      {"Sm@th", nullptr},
      {"\xCE\x94"
       "elta",
       nullptr},  // a Greek letter
      {"A\xC3\x97"
       "B",
       nullptr},             // the multiplication sign
      {"Bad\xC3", nullptr},  // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    std::vector<Efw2Employee> ps = people();
    ps[0].last = c.last;
    std::string file = "before";
    Status st = write_efw2(submitter(), employer(), ps, &file);
    if (c.want) {
      ASSERT_TRUE(st.ok()) << st.text();
      std::string want = c.want;
      want.resize(20, ' ');
      EXPECT_EQ(field(records(file)[2], 42, 20), want);
    } else {
      EXPECT_EQ(st.code(), kEfw2Refused);
      EXPECT_NE(st.text().find("employee Ana"), std::string::npos) << st.text();
      EXPECT_NE(st.text().find("last name"), std::string::npos) << st.text();
      EXPECT_EQ(file, "before");
    }
  }
}

TEST(Efw2Test, RefusalsNameWhatCannotBeFiled) {
  struct Case {
    const char* what;
    void (*spoil)(Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>&);
    const char* says;
  };
  const Case cases[] = {
      {"unissued SSN", [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p[1].ssn = "666123456"; },
       "employee Jos"},
      {"negative wages", [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p[1].wages = -1; }, "wages"},
      {"amount too large", [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p[0].fed = 100000000000; },
       "federal income tax"},
      {"no last name", [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p[0].last = ""; },
       "employee Ana"},
      {"employer EIN", [](Efw2Submitter&, Efw2Employer& e, std::vector<Efw2Employee>&) { e.ein = "12345"; },
       "employer Acme"},
      {"submitter e-mail", [](Efw2Submitter& s, Efw2Employer&, std::vector<Efw2Employee>&) { s.email = "pat"; },
       "submitter"},
      {"submitter user ID", [](Efw2Submitter& s, Efw2Employer&, std::vector<Efw2Employee>&) { s.user_id = "AB"; },
       "user ID"},
      {"ZIP code", [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p[0].address.zip = "6160A"; },
       "ZIP code"},
      {"short ZIP code", [](Efw2Submitter&, Efw2Employer& e, std::vector<Efw2Employee>&) { e.address.zip = "6160"; },
       "ZIP code"},
      {"short ZIP code extension",
       [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p[1].address.zip4 = "01"; },
       "ZIP code extension"},
      {"resubmission without WFID",
       [](Efw2Submitter& s, Efw2Employer&, std::vector<Efw2Employee>&) { s.resubmission = true; }, "WFID"},
      {"no employees", [](Efw2Submitter&, Efw2Employer&, std::vector<Efw2Employee>& p) { p.clear(); }, "no employees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Efw2Submitter s = submitter();
    Efw2Employer e = employer();
    std::vector<Efw2Employee> p = people();
    c.spoil(s, e, p);
    std::string file = "before";
    Status st = write_efw2(s, e, p, &file);
    EXPECT_EQ(st.code(), kEfw2Refused) << st.text();
    EXPECT_NE(st.text().find(c.says), std::string::npos) << st.text();
    EXPECT_EQ(file, "before");
  }
}

}  // namespace
}  // namespace pay
