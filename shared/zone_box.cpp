/*
 * Computes a latitude and longitude box around a vertex list and answers whether a position falls
 * in it. One vertex whose latitude is NaN or more than 89 degrees from the equator, or whose
 * longitude is not finite, makes Around return unlimited bounds. HoldsUnits does the testing for
 * both position forms.
 */
#include "zone_box.h"

#include <cmath>

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kReliableLatUnits = 89 * ZoneBox::kUnitsPerDegree;

bool ReliableLat(double latUnits) { return std::fabs(latUnits) <= kReliableLatUnits; }
}  // namespace

ZoneBox ZoneBox::Around(const QList<ZoneVertex>& vertices) {
  ZoneBox box;
  if (vertices.isEmpty()) return box;
  for (const ZoneVertex& v : vertices) {
    const double lat = v.lat * kUnitsPerDegree, lon = v.lon * kUnitsPerDegree;
    if (!ReliableLat(lat) || !std::isfinite(lon)) return ZoneBox{-kInfinity, kInfinity, -kInfinity, kInfinity};
    box.minLat = std::min(box.minLat, std::floor(lat) - 1);
    box.maxLat = std::max(box.maxLat, std::ceil(lat) + 1);
    box.minLon = std::min(box.minLon, std::floor(lon) - 1);
    box.maxLon = std::max(box.maxLon, std::ceil(lon) + 1);
  }
  return box;
}

bool ZoneBox::Holds(double lat, double lon) const { return HoldsUnits(lat * kUnitsPerDegree, lon * kUnitsPerDegree); }

bool ZoneBox::HoldsUnits(double latUnits, double lonUnits) const {
  // Written as a negation because comparisons with NaN are false: a NaN longitude is turned away.
  if (!(lonUnits >= minLon && lonUnits <= maxLon)) return false;
  if (!ReliableLat(latUnits)) return true;  // not ruled out by latitude (NaN included)
  return latUnits >= minLat && latUnits <= maxLat;
}
