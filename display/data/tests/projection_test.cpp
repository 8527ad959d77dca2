#include "data/projection.h"

#include <gtest/gtest.h>

namespace {

TEST(Projection, KnownPointsAndClampedEdges) {
  EXPECT_EQ(Module1::LongitudeToX(0), 536870912);
  EXPECT_EQ(Module1::LatitudeToY(0), 536870912);
  EXPECT_EQ(Module1::LatitudeToY(22500000), 416059095);
  EXPECT_EQ(Module1::LongitudeToX(-73350000), 172246084);
  // The poles and beyond stay on the square; nothing divides by zero or overflows.
  EXPECT_EQ(Module1::LatitudeToY(90 * 600000), 0);
  EXPECT_EQ(Module1::LatitudeToY(-90 * 600000), 1073741824);
  EXPECT_EQ(Module1::LatitudeToY(INT32_MAX), 0);
  EXPECT_EQ(Module1::LongitudeToX(INT32_MIN), 0);
  EXPECT_EQ(Module1::LongitudeToX(180 * 600000), 1073741824);
}

TEST(Projection, BackToDegrees) {
  EXPECT_NEAR(Module1::YToLatitude(Module1::LatitudeToY(22500000)), 37.5, 1e-6);
  EXPECT_NEAR(Module1::XToLongitude(Module1::LongitudeToX(-73350000)), -122.25, 1e-6);
}

}  // namespace
