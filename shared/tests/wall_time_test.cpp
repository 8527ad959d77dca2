/*
 * Checks the change from UTC to local time, where the bias in minutes is subtracted, and the texts
 * made from the result. Input that is no real date or has the wrong shape calls the callback and
 * gives zero seconds.
 */
#include "wall_time.h"

#include <gtest/gtest.h>

namespace {

// Drops the validity flag, so it is meant for dates that exist.
WallTime At(int year, int month, int day, int hour, int minute, int second) {
  bool valid = false;
  return WallTime::FromFields(year, month, day, hour, minute, second, &valid);
}

TEST(WallTimeTest, UtcToLocalAppliesTheBiasAndRefusesDatesThatDoNotExist) {
  const PackedTime utc{26, 12, 14, 23, 30, 0};
  // 23:30 less 300 minutes is 18:30 the same day; with a bias of -60 it becomes 00:30 the next
  // day.
  EXPECT_EQ(LocalTime::TimeText(LocalTime::UtcToLocal(utc, 300, {})), "12/14/26 06:30:00p");
  EXPECT_EQ(LocalTime::TimeText(LocalTime::UtcToLocal(utc, -60, {})), "12/15/26 12:30:00a");
  int beeps = 0;
  const WallTime feb30 = LocalTime::UtcToLocal(PackedTime{24, 2, 30, 10, 0, 0}, 300, [&] { ++beeps; });
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(LocalTime::LocalHourText(feb30), "00010100");
  EXPECT_EQ(LocalTime::LocalHourText(LocalTime::UtcToLocal(PackedTime{24, 3, 10, 15, 0, 0}, 300, {})), "24031010");
  EXPECT_EQ(LocalTime::TimeText(At(2024, 3, 10, 14, 5, 9)), "03/10/24 02:05:09p");
  EXPECT_EQ(LocalTime::TimeText(LocalTime::UtcToLocal(QString("12-14-26 23:30:00"), 300, {})), "12/14/26 06:30:00p");
  for (const char* bad : {"02-30-24 10:00:00", "12-14-26 24:00:00", "12/14/26 23:30:00", "1-14-26 23:30:00"})
    EXPECT_EQ(LocalTime::UtcToLocal(QString(bad), 0, [&] { ++beeps; }).seconds, 0) << bad;
  // One call for February 30 and one for each of the four bad texts.
  EXPECT_EQ(beeps, 5);
}

TEST(WallTimeTest, AnInvalidDateTimeIsTheEpochNotAnOverflow) {
  EXPECT_EQ(WallTime::FromDateTime(QDateTime()).seconds, 0);
}

}  // namespace
