#include "reports/legal_name.h"

#include <gtest/gtest.h>

namespace pay {
namespace {

TEST(LegalNameFromCard, SplitsTheNameAndTheAddress) {
  struct Case {
    const char* nm;
    const char *first, *middle, *last, *suffix;
  };
  const Case cases[] = {
      {"JOHN SMITH", "JOHN", "", "SMITH", ""},
      {"Mary Ann de la Cruz", "Mary", "Ann de la", "Cruz", ""},
      {"  ROBERT   LEE  ", "ROBERT", "", "LEE", ""},
      {"JAMES EARL JONES JR.", "JAMES", "EARL", "JONES", "JR"},
      {"HENRY FORD III", "HENRY", "", "FORD", "III"},
      {"MADONNA", "", "", "MADONNA", ""},
      {"ANN IV", "ANN", "", "IV", ""},  // two words: the last is the name
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    MstRec card{};
    card.CD = "007";
    card.NM = c.nm;
    const LgnRec r = legal_name_from_card(card);
    EXPECT_EQ(r.CD.trimmed(), "007");
    EXPECT_EQ(r.FIRST.trimmed(), c.first) << c.nm;
    EXPECT_EQ(r.MIDDLE.trimmed(), c.middle) << c.nm;
    EXPECT_EQ(r.LAST.trimmed(), c.last) << c.nm;
    EXPECT_EQ(r.SUFFIX.trimmed(), c.suffix) << c.nm;
  }
  MstRec card{};
  card.ADD1 = "12 MAIN ST";
  card.CITY = "SPRINGFIELD";
  card.MSTSTATE = "IL";
  card.MSTZIP = "62701-1234";
  LgnRec r = legal_name_from_card(card);
  EXPECT_EQ(r.DELIVERY.trimmed(), "12 MAIN ST");
  EXPECT_EQ(r.CITY.trimmed(), "SPRINGFIELD");
  EXPECT_EQ(r.STATE.trimmed(), "IL");
  EXPECT_EQ(r.ZIP.trimmed(), "62701");
  EXPECT_EQ(r.ZIP4.trimmed(), "1234");
  card.MSTZIP = "62701";
  r = legal_name_from_card(card);
  EXPECT_EQ(r.ZIP.trimmed(), "62701");
  EXPECT_TRUE(r.ZIP4.blank());
}

}  // namespace
}  // namespace pay
