#include "data/projection.h"

#include <gtest/gtest.h>

#include <cmath>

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

// The intake once centred the map with its own copy of the inverse projection (e written out as
// 2.71828182845905, 180 / pi taken first). The shared one is kept; the two part only in the last
// bits, far below a pixel at any zoom (2^-22 of a world is about 1e-5 degrees).
TEST(Projection, TheSharedInverseMatchesTheIntakesFormerCopy) {
  const auto former = [](double y) {
    return (2 * std::atan(std::pow(2.71828182845905, (0.5 - y / 1073741824.0) * 6.28318530717958)) -
            3.14159265358979 / 2) *
           (180 / 3.14159265358979);
  };
  for (const double y : {0.0, 1.0, 416059095.0, 536870912.0, 900000000.0, 1073741824.0}) {
    EXPECT_NEAR(Module1::YToLatitude(y), former(y), 1e-11) << y;
    EXPECT_EQ(Module1::XToLongitude(y), (y / 1073741824.0 - 0.5) * 360) << y;
  }
  EXPECT_NEAR(Module1::YToLatitude(536870912.0), 0.0, 1e-12);
  EXPECT_NEAR(Module1::YToLatitude(0), 85.0511287798, 1e-9);
}

}  // namespace
