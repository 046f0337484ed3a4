#include "data/dates.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <tuple>

namespace pay {
namespace {

TEST(Dates, FormatShowsBlankForMonthsLeadingZeroButKeepsDaysZero) {
  struct Case {
    int y, m, d;
    const char* want;
  };
  const Case cases[] = {
      {1991, 3, 7, " 3/07/91"},
      {2005, 12, 1, "12/01/05"},
      {91, 3, 7, " 3/07/91"},
      {1999, 10, 31, "10/31/99"},
      {2000, 2, 29, " 2/29/00"},
      {1996, 2, 29, " 2/29/96"},
      // Impossible dates come out as the blank date, never as garbage.
      {1991, 2, 29, "        "},
      {1900, 2, 29, "        "},
      {1991, 4, 31, "        "},
      {1991, 13, 1, "        "},
      {1991, 0, 1, "        "},
      {1991, 1, 0, "        "},
      {-1, 1, 1, "        "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_date(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(Dates, ParseAcceptsOnlyRealCalendarDates) {
  using Ymd = std::tuple<int, int, int>;
  struct Case {
    const char* text;
    std::optional<Ymd> want;
  };
  const Case cases[] = {
      {" 3/07/91", Ymd{1991, 3, 7}},  {"03/07/91", Ymd{1991, 3, 7}},   {"3/7/91", Ymd{1991, 3, 7}},
      {" 3/ 7/91", Ymd{1991, 3, 7}},  {"12/31/49", Ymd{2049, 12, 31}}, {"01/01/50", Ymd{1950, 1, 1}},
      {" 2/29/92", Ymd{1992, 2, 29}}, {" 2/29/00", Ymd{2000, 2, 29}},  // 2000 is a leap year
      {" 2/29/48", Ymd{2048, 2, 29}}, {" 2/29/91", std::nullopt},      {" 2/29/50", std::nullopt},  // 1950
      {" 2/30/92", std::nullopt},     {" 4/31/91", std::nullopt},      {" 4/30/91", Ymd{1991, 4, 30}},
      {"13/01/91", std::nullopt},     {"00/10/91", std::nullopt},      {"12/00/91", std::nullopt},
      {"12/32/91", std::nullopt},     {"12/31/9", std::nullopt},       {"12/31/1991", std::nullopt},
      {"1/1/ 91", std::nullopt},      {"123/1/91", std::nullopt},      {"12-31-91", std::nullopt},
      {"12/31/91/", std::nullopt},    {"a2/31/91", std::nullopt},      {"        ", std::nullopt},
      {"  /  /  ", std::nullopt},     {"00/00/00", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_date(c.text), c.want) << '"' << c.text << '"';
    EXPECT_EQ(valid_date(c.text), c.want.has_value()) << '"' << c.text << '"';
  }
}

TEST(Dates, ParseAndFormatRoundTripOverEveryDayOfACentury) {
  for (int y = 1950; y <= 2049; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= days_in_month(y, m); ++d) {
        std::string text = format_date(y, m, d);
        ASSERT_EQ(parse_date(text), (std::tuple<int, int, int>{y, m, d})) << text;
      }
    }
  }
}

TEST(Dates, BlankDates) {
  for (const char* blank : {"", " ", "        ", "  /  /  ", "00/00/00"}) {
    EXPECT_TRUE(blank_date(blank)) << '"' << blank << '"';
    EXPECT_EQ(normalize_date(blank), std::optional<std::string>("        ")) << '"' << blank << '"';
  }
  for (const char* not_blank : {" 3/07/91", " 0/00/00", "  /07/  ", "x"}) {
    EXPECT_FALSE(blank_date(not_blank)) << '"' << not_blank << '"';
  }
  EXPECT_EQ(normalize_date("3/7/91"), std::optional<std::string>(" 3/07/91"));
  EXPECT_EQ(normalize_date("2/29/91"), std::nullopt);
}

TEST(Dates, YearWindowAndLeapYears) {
  EXPECT_EQ(full_year(0), 2000);
  EXPECT_EQ(full_year(49), 2049);
  EXPECT_EQ(full_year(50), 1950);
  EXPECT_EQ(full_year(99), 1999);
  EXPECT_TRUE(leap_year(2000));
  EXPECT_FALSE(leap_year(1900));
  EXPECT_TRUE(leap_year(1996));
  EXPECT_FALSE(leap_year(1999));
  EXPECT_EQ(days_in_month(1999, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(2000, 13), 0);
}

// A moment given in local time, so the tests hold in any time zone.
std::time_t local(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(Dates, TodayIsTheLocalDate) {
  EXPECT_EQ(today(local(1991, 3, 7, 12, 0)), " 3/07/91");
  EXPECT_EQ(today(local(2024, 12, 31, 23, 59)), "12/31/24");
  EXPECT_EQ(today(local(2000, 2, 29, 0, 30)), " 2/29/00");
}

TEST(Dates, ClockUsesTwelveHoursWithLeadingZero) {
  struct Case {
    int h, m;
    const char* want;
  };
  const Case cases[] = {
      {0, 5, "12:05AM"},  {1, 0, "01:00AM"},  {9, 30, "09:30AM"},  {11, 59, "11:59AM"},
      {12, 5, "12:05PM"}, {13, 5, "01:05PM"}, {23, 59, "11:59PM"},
  };
  for (const auto& c : cases) {
    std::string s = clock_hhmm_ampm(local(2024, 6, 15, c.h, c.m));
    EXPECT_EQ(s, c.want) << c.h << ":" << c.m;
    EXPECT_EQ(s.size(), 7u);
  }
}

}  // namespace
}  // namespace pay
