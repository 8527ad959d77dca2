#include "record_processing.h"

#include <gtest/gtest.h>

#include "test_records.h"
#include "time_text.h"

namespace {

WallTime At(int year, int month, int day, int hour, int minute, int second) {
  bool valid = false;
  return WallTime::FromFields(year, month, day, hour, minute, second, &valid);
}

TEST(ServerTimeTest, UtcToLocalAppliesTheBiasAndRefusesDatesThatDoNotExist) {
  const PackedTime utc{26, 12, 14, 23, 30, 0};
  EXPECT_EQ(ServerTime::TimeText(ServerTime::UtcToLocal(utc, 300, {})), "12/14/26 06:30:00p");
  EXPECT_EQ(ServerTime::TimeText(ServerTime::UtcToLocal(utc, -60, {})), "12/15/26 12:30:00a");
  int beeps = 0;
  const WallTime feb30 = ServerTime::UtcToLocal(PackedTime{24, 2, 30, 10, 0, 0}, 300, [&] { ++beeps; });
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(ServerTime::LocalHourText(feb30), "00010100");
  EXPECT_EQ(ServerTime::LocalHourText(ServerTime::UtcToLocal(PackedTime{24, 3, 10, 15, 0, 0}, 300, {})), "24031010");
  EXPECT_EQ(ServerTime::TimeText(At(2024, 3, 10, 14, 5, 9)), "03/10/24 02:05:09p");
}

TEST(RecordProcessingTest, SpeedAndFreshReportTexts) {
  DPRecord r = MakeRecord(2024, 3, 10, 19, 5, 9, 27300000, -73350000, static_cast<uint16_t>((4 << 12) | 10));
  EXPECT_EQ(RecordProcessing::SpeedText(r, true), "E @ 3.5 MPH");
  EXPECT_EQ(RecordProcessing::SpeedText(r, false), "E @ 5.6 KPH");
  EXPECT_EQ(RecordProcessing::FreshReportText(r, "Van", "03/10/24 02:05:09p", true),
            "+045.500000-122.250000Van,\r\n03/10/24 02:05:09p\r\nE @ 3.5 MPH");
}

TEST(RecordProcessingTest, AlertDecisionCountsHourBoundariesAndChainChanges) {
  struct Case {
    WallTime last, now;
    bool sameChain, passes;
  } cases[] = {
      {At(2024, 1, 1, 10, 59, 0), At(2024, 1, 1, 12, 0, 0), true, true},
      {At(2024, 1, 1, 10, 0, 0), At(2024, 1, 1, 11, 59, 0), true, false},
      {At(2024, 1, 1, 12, 0, 0), At(2024, 1, 1, 10, 59, 0), true, true},  // either direction
      {At(2024, 1, 1, 10, 0, 0), At(2024, 1, 1, 10, 30, 0), false, true},
  };
  for (const Case& c : cases) {
    RecordProcessing::AlertState state;
    EXPECT_TRUE(state.Decide("Zone A\r\n", c.last));  // the first alert always passes
    EXPECT_EQ(state.Decide(c.sameChain ? "Zone A\r\n" : "Zone B\r\n", c.now), c.passes);
  }
}

}  // namespace
