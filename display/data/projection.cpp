#include "data/projection.h"

#include <algorithm>
#include <cmath>

namespace Module1 {

int32_t LongitudeToX(int32_t Lon) {
  const double degrees = std::clamp(Lon / 600000.0, -180.0, 180.0);
  return static_cast<int32_t>(std::nearbyint((degrees / 360.0 + 0.5) * kWorldUnits));
}

int32_t LatitudeToY(int32_t Lat) {
  const double degrees = std::clamp(Lat / 600000.0, -kMaxMercatorLatitude, kMaxMercatorLatitude);
  const double phi = degrees * kPi / 180.0;
  const double y = (0.5 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / (2.0 * kPi)) * kWorldUnits;
  return static_cast<int32_t>(std::nearbyint(std::clamp(y, 0.0, kWorldUnits)));
}

double YToLatitude(double y) {
  return (2.0 * std::atan(std::exp((0.5 - y / kWorldUnits) * 2.0 * kPi)) - kPi / 2.0) * 180.0 / kPi;
}

double XToLongitude(double x) { return (x / kWorldUnits - 0.5) * 360.0; }

}  // namespace Module1
