#pragma once
// The map's world coordinates: a square of 2^30 units (Web Mercator) with x growing east from
// 180 W and y growing south from the top latitude. Inputs are in 1/600000 degree. Latitudes are
// clamped to the square's +-85.0511287798 degrees and longitudes to +-180 degrees, so every
// result lies in 0 .. 2^30 and the poles never divide by zero.
#include <cstdint>

namespace Module1 {

constexpr double kWorldUnits = 1073741824.0;  // 2^30
constexpr double kMaxMercatorLatitude = 85.0511287798;
constexpr double kPi = 3.14159265358979;

int32_t LongitudeToX(int32_t Lon);
int32_t LatitudeToY(int32_t Lat);
// Back to degrees, as both fits compute the map centre.
double YToLatitude(double y);
double XToLongitude(double x);

}  // namespace Module1
