#include "data/projection.h"

#include <algorithm>
#include <cmath>

#include "alert_check.h"

namespace Module1 {

// The projection onto the unit square is the zone check's, to the last bit. The world adds what
// 32-bit coordinates need: the 2^30 scale, rounding (halves to even), and the clamp that keeps
// the poles and out-of-range inputs inside the square. The zone check keeps unclamped doubles:
// it compares a position with zone vertices stored in that same unclamped form.
int32_t LongitudeToX(int32_t Lon) {
  const double degrees = std::clamp(Lon / 600000.0, -180.0, 180.0);
  return static_cast<int32_t>(std::nearbyint(AlertCheck::LonToUnitX(degrees) * kWorldUnits));
}

int32_t LatitudeToY(int32_t Lat) {
  const double degrees = std::clamp(Lat / 600000.0, -kMaxMercatorLatitude, kMaxMercatorLatitude);
  const double y = AlertCheck::LatToUnitY(degrees) * kWorldUnits;
  return static_cast<int32_t>(std::nearbyint(std::clamp(y, 0.0, kWorldUnits)));
}

double YToLatitude(double y) {
  return (2.0 * std::atan(std::exp((0.5 - y / kWorldUnits) * 2.0 * kPi)) - kPi / 2.0) * 180.0 / kPi;
}

double XToLongitude(double x) { return (x / kWorldUnits - 0.5) * 360.0; }

}  // namespace Module1
