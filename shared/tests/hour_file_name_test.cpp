#include "hour_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every reader of hour-file names takes them through this one parser; the table holds the names
// that an operator, a restore or a stray file can put into a unit folder. A year past 31 parses
// (the history reply walks such hours); the visit search, which compares packed times that hold
// the years to 2031, passes such a name over as it always has.
TEST(HourFileNameTest, ParsesTheUtcHourOfEveryNameOfThatForm) {
  const struct {
    const char* name;
    bool parsed;
    int year, month, day, hour;
    bool inRange;
    int hourOfDay;
  } cases[] = {
      {"24031015-24031010_5", true, 24, 3, 10, 15, true, 15},
      {"24031015-", true, 24, 3, 10, 15, true, 15},
      {"24031015-placed_by_hand", true, 24, 3, 10, 15, true, 15},
      {"00010100-x", true, 0, 1, 1, 0, true, 0},
      {"99123123-x", true, 99, 12, 31, 23, true, 23},
      {"24133199-x", true, 24, 13, 31, 99, false, 99},
      {"24000015-x", true, 24, 0, 0, 15, false, 15},
      {"24023124-x", true, 24, 2, 31, 24, false, 24},
      {"24031015", false, 0, 0, 0, 0, false, -1},
      {"24031015_5", false, 0, 0, 0, 0, false, -1},
      {"2403101X-x", false, 0, 0, 0, 0, false, -1},
      {"2403 015-x", false, 0, 0, 0, 0, false, 15},
      {"ab cde07-x", false, 0, 0, 0, 0, false, 7},
      {".tmp-24031015-24031010_5", false, 0, 0, 0, 0, false, -1},
      {"Log", false, 0, 0, 0, 0, false, -1},
      {"", false, 0, 0, 0, 0, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<HourFileName> bytes = HourFileName::Parse(std::string_view(c.name));
    const std::optional<HourFileName> text = HourFileName::Parse(QString::fromLatin1(c.name));
    ASSERT_EQ(bytes.has_value(), c.parsed);
    ASSERT_EQ(text.has_value(), c.parsed);
    EXPECT_EQ(HourFileName::HourOfDay(QString::fromLatin1(c.name)), c.hourOfDay);
    if (!c.parsed) continue;
    for (const HourFileName& n : {*bytes, *text}) {
      EXPECT_EQ(n.year, c.year);
      EXPECT_EQ(n.month, c.month);
      EXPECT_EQ(n.day, c.day);
      EXPECT_EQ(n.hour, c.hour);
      EXPECT_EQ(n.InCalendarRange(), c.inRange);
      EXPECT_EQ(n.Key(), std::stoi(std::string(c.name, 8)));
    }
  }
  // Digits outside ASCII are no digits.
  EXPECT_FALSE(HourFileName::Parse(QString::fromUtf8("２4031015-x")));
  EXPECT_FALSE(
      HourFileName::Parse(std::string_view("\xb2\x34"
                                           "031015-x")));
}

}  // namespace
