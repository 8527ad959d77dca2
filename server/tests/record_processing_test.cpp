/*
 * Checks report texts and the repeat rule for alerts against fixed inputs, so no result depends on
 * the clock.
 */
#include "record_processing.h"

#include <gtest/gtest.h>

#include "test_records.h"
#include "wall_time.h"

namespace {

WallTime At(int year, int month, int day, int hour, int minute, int second) {
  bool valid = false;
  return WallTime::FromFields(year, month, day, hour, minute, second, &valid);
}

TEST(RecordProcessingTest, SpeedAndFreshReportTexts) {
  // Positions count 600000 to the degree: 27300000 gives 45.5 and -73350000 gives -122.25. The top
  // four bits of the last argument hold heading 4, shown as E, and the low bits speed 10.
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
  // A fresh state per case keeps the first alert first. From 10:59 to 12:00 two hour boundaries
  // are crossed in 61 minutes, which passes; 10:00 to 11:59 crosses one in 119 and does not.
  for (const Case& c : cases) {
    RecordProcessing::AlertState state;
    EXPECT_TRUE(state.Decide("Zone A\r\n", c.last));  // the first alert always passes
    EXPECT_EQ(state.Decide(c.sameChain ? "Zone A\r\n" : "Zone B\r\n", c.now), c.passes);
  }
}

}  // namespace
