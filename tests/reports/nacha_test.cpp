// The NACHA file builder against the record formats of the NACHA Operating
// Rules: the fields of a small file, transaction and service class codes,
// prenotes, the balancing debit, blocking, the entry hash's last ten
// digits, and the refusals that name the employee.
#include "reports/nacha.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ach_reader.h"

namespace pay {
namespace {

using test::cols;

AchCompany company(bool balance = false) {
  return {.destination = "021000021",
          .destination_name = "First Test Bank",
          .origin = "123456789",
          .company_name = "Mom and Pop Shop",
          .company_id = "1123456789",
          .odfi = "011000015",
          .created = "261217",
          .created_time = "0930",
          .file_id = 'A',
          .effective = "261218",
          .descriptive_date = "261218",
          .balance = balance,
          .balance_routing = "021000021",
          .balance_account = "99887766",
          .balance_type = 'C'};
}

std::vector<AchEntry> entries() {
  return {
      {.routing = "021000021",
       .account = "123456789",
       .type = 'C',
       .amount = 37525,
       .id = "AH",
       .name = "Alice Hourly"},
      {.routing = "011000015", .account = "5550001", .type = 'S', .amount = 63610, .id = "BS", .name = "Bob Salaried"},
      {.routing = "091000019", .account = "cc-0001", .type = 'C', .prenote = true, .id = "CC", .name = "Carl C"},
      {.routing = "091000019", .account = "SV-2", .type = 'S', .prenote = true, .id = "CC", .name = "Carl C"}};
}

TEST(Nacha, FieldsOfASmallFile) {
  std::string file;
  AchTotals t;
  ASSERT_TRUE(write_nacha(company(), entries(), &file, &t).ok());
  const test::ReadFile f = test::read_nacha(file);
  ASSERT_EQ(f.records.size(), 10u);
  const std::string& h = f.records[0];
  EXPECT_EQ(cols(h, 4, 13), " 021000021");   // immediate destination: a blank and the routing number
  EXPECT_EQ(cols(h, 14, 23), " 123456789");  // nine digits of origin get the blank too
  EXPECT_EQ(cols(h, 24, 34), "2612170930A");
  EXPECT_EQ(cols(h, 41, 63), "FIRST TEST BANK        ");
  EXPECT_EQ(cols(h, 64, 86), "MOM AND POP SHOP       ");
  EXPECT_EQ(cols(h, 87, 94), "        ");
  const std::string& b = f.records[1];
  EXPECT_EQ(cols(b, 1, 4), "5220");  // credits only
  EXPECT_EQ(cols(b, 5, 20), "MOM AND POP SHOP");
  EXPECT_EQ(cols(b, 21, 40), std::string(20, ' '));
  EXPECT_EQ(cols(b, 41, 50), "1123456789");
  EXPECT_EQ(cols(b, 64, 78), "261218261218   ");  // descriptive date, effective date, settlement blank
  EXPECT_EQ(cols(b, 80, 87), "01100001");

  ASSERT_EQ(f.entries.size(), 4u);
  const struct {
    int code;
    const char* routing;
    const char* account;
    int64_t amount;
    const char* id;
    const char* name;
  } want[] = {{22, "021000021", "123456789        ", 37525, "AH             ", "ALICE HOURLY          "},
              {32, "011000015", "5550001          ", 63610, "BS             ", "BOB SALARIED          "},
              {23, "091000019", "CC-0001          ", 0, "CC             ", "CARL C                "},
              {33, "091000019", "SV-2             ", 0, "CC             ", "CARL C                "}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.entries[i].code, want[i].code);
    EXPECT_EQ(f.entries[i].routing, want[i].routing);
    EXPECT_EQ(f.entries[i].account, want[i].account);
    EXPECT_EQ(f.entries[i].amount, want[i].amount);
    EXPECT_EQ(f.entries[i].id, want[i].id);
    EXPECT_EQ(f.entries[i].name, want[i].name);
  }
  EXPECT_EQ(f.service_class, "220");
  EXPECT_EQ(f.debits, 0);
  EXPECT_EQ(f.credits, 37525 + 63610);
  EXPECT_EQ(f.hash, 2100002 + 1100001 + 9100001 * 2);
  EXPECT_EQ(t.entries, 4);
  EXPECT_EQ(t.credits, 2);
  EXPECT_EQ(t.prenotes, 2);
  EXPECT_EQ(t.credit_total, f.credits);
  EXPECT_EQ(t.hash, f.hash);
  EXPECT_EQ(t.records, 10);
  EXPECT_EQ(t.blocks, 1);
}

TEST(Nacha, BalancingDebitOfTheCompanyAccount) {
  const struct {
    char type;
    int code;
  } cases[] = {{'C', 27}, {'S', 37}};
  for (const auto& c : cases) {
    AchCompany co = company(true);
    co.balance_type = c.type;
    std::string file;
    AchTotals t;
    ASSERT_TRUE(write_nacha(co, entries(), &file, &t).ok());
    const test::ReadFile f = test::read_nacha(file);
    ASSERT_EQ(f.entries.size(), 5u);
    EXPECT_EQ(f.service_class, "200");
    EXPECT_EQ(f.entries.back().code, c.code);
    EXPECT_EQ(f.entries.back().amount, 37525 + 63610);
    EXPECT_EQ(f.entries.back().name, "MOM AND POP SHOP      ");
    EXPECT_EQ(f.debits, f.credits);
    EXPECT_EQ(t.debit_total, t.credit_total);
    EXPECT_EQ(t.entries, 5);
  }
  // Prenotes alone credit nothing: no debit of zero.
  std::vector<AchEntry> only_prenotes = entries();
  only_prenotes.erase(only_prenotes.begin(), only_prenotes.begin() + 2);
  std::string file;
  AchTotals t;
  ASSERT_TRUE(write_nacha(company(true), only_prenotes, &file, &t).ok());
  const test::ReadFile f = test::read_nacha(file);
  EXPECT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.service_class, "220");
}

TEST(Nacha, BlocksOfTenRecordsAndTheHashsLastTenDigits) {
  // Four records besides the entries: 6 entries fill one block exactly, 7
  // start a second; 150 entries of the largest bank number overflow ten
  // digits of hash.
  const struct {
    int entries;
    int records;
  } cases[] = {{1, 10}, {6, 10}, {7, 20}, {16, 20}, {150, 160}};
  for (const auto& c : cases) {
    std::vector<AchEntry> e(c.entries, {.routing = "999999992", .account = "1", .amount = 1, .id = "X", .name = "X"});
    std::string file;
    AchTotals t;
    ASSERT_TRUE(write_nacha(company(), e, &file, &t).ok());
    const test::ReadFile f = test::read_nacha(file);
    EXPECT_EQ(int(f.records.size()), c.records) << c.entries;
    EXPECT_EQ(t.blocks, c.records / 10);
    EXPECT_EQ(t.hash, (int64_t(99999999) * c.entries) % 10000000000LL);
  }
}

TEST(Nacha, NamesInTheCharactersOfTheFile) {
  const struct {
    const char* name;  // code page 437
    const char* shown;
  } cases[] = {{"o'brien-smith, jr.", "O'BRIEN-SMITH, JR.    "},
               {"Jos\x82 Nu\xA4"
                "ez",
                "JOSE NUNEZ            "},
               {"M\x81ller\tStra\xE1"
                "e",
                "MULLER STRASSE        "},
               {"  A very long name that does not fit  ", "A VERY LONG NAME THAT "}};
  for (const auto& c : cases) {
    std::vector<AchEntry> e = {{.routing = "021000021", .account = "1", .amount = 100, .id = "AB", .name = c.name}};
    std::string file;
    AchTotals t;
    ASSERT_TRUE(write_nacha(company(), e, &file, &t).ok()) << c.name;
    EXPECT_EQ(test::read_nacha(file).entries.at(0).name, c.shown);
  }
}

TEST(Nacha, RefusalsNameTheEmployeeAndTheField) {
  const AchEntry good{.routing = "021000021", .account = "1", .amount = 100, .id = "AB", .name = "Ann Bee"};
  auto with = [&](auto change) {
    AchEntry e = good;
    change(e);
    return e;
  };
  const struct {
    AchEntry entry;
    const char* text;  // what the reason says
  } cases[] = {
      {with([](AchEntry& e) { e.routing = "021000022"; }), "ANN BEE, routing number"},
      {with([](AchEntry& e) { e.account = "12/34"; }), "ANN BEE"},
      {with([](AchEntry& e) { e.name = "Ann {Bee}"; }), "employee AB, name: the character \"{\""},
      {with([](AchEntry& e) { e.name = "   "; }), "employee AB, name"},
      {with([](AchEntry& e) { e.amount = 0; }), "ANN BEE"},
      {with([](AchEntry& e) { e.amount = 10000000000; }), "ANN BEE, amount"},
  };
  for (const auto& c : cases) {
    std::string file = "before";
    AchTotals t;
    t.entries = -1;
    const Status st = write_nacha(company(), {good, c.entry}, &file, &t);
    EXPECT_EQ(st.code(), kAchRefused) << c.text;
    EXPECT_NE(st.text().find(c.text), std::string::npos) << st.text();
    EXPECT_EQ(file, "before");
    EXPECT_EQ(t.entries, -1);
  }
}

TEST(Nacha, RefusalsOfTheBankSetup) {
  const struct {
    void (*change)(AchCompany&);
    const char* text;
  } cases[] = {
      {[](AchCompany& c) { c.destination = "021000022"; }, "immediate destination"},
      {[](AchCompany& c) { c.odfi = "1"; }, "originating bank"},
      {[](AchCompany& c) { c.origin = "12345"; }, "immediate origin"},
      {[](AchCompany& c) { c.company_id = ""; }, "company identification"},
      {[](AchCompany& c) { c.company_name = ""; }, "company name"},
      {[](AchCompany& c) { c.effective = "12/18/26"; }, "effective entry date"},
      {[](AchCompany& c) {
         c.balance = true;
         c.balance_routing = "";
       },
       "company account's routing number"},
  };
  for (const auto& c : cases) {
    AchCompany co = company();
    c.change(co);
    std::string file;
    AchTotals t;
    const Status st = write_nacha(co, entries(), &file, &t);
    EXPECT_EQ(st.code(), kAchRefused) << c.text;
    EXPECT_NE(st.text().find(c.text), std::string::npos) << st.text();
  }
  std::string file;
  AchTotals t;
  EXPECT_EQ(write_nacha(company(), {}, &file, &t).code(), kAchRefused);
}

}  // namespace
}  // namespace pay
