/*
 * Builds a zone's box from its vertices and tests positions against it. Around converts degrees to
 * box units and widens the box vertex by vertex, or returns unlimited bounds at the first unusable
 * vertex. Holds scales its arguments and leaves the decision to HoldsUnits.
 */
#include "zone_bounds.h"

#include <cmath>

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kReliableLatUnits = 89 * ZoneBounds::kUnitsPerDegree;

bool ReliableLat(double latUnits) { return std::fabs(latUnits) <= kReliableLatUnits; }
}  // namespace

ZoneBounds ZoneBounds::Around(const QList<ZoneVertex>& vertices) {
  ZoneBounds box;
  if (vertices.isEmpty()) return box;
  for (const ZoneVertex& v : vertices) {
    const double lat = v.lat * kUnitsPerDegree, lon = v.lon * kUnitsPerDegree;
    if (!ReliableLat(lat) || !std::isfinite(lon)) return ZoneBounds{-kInfinity, kInfinity, -kInfinity, kInfinity};
    // A latitude of 100.4 units gives a minimum of 99 and a maximum of 102.
    box.minLat = std::min(box.minLat, std::floor(lat) - 1);
    box.maxLat = std::max(box.maxLat, std::ceil(lat) + 1);
    box.minLon = std::min(box.minLon, std::floor(lon) - 1);
    box.maxLon = std::max(box.maxLon, std::ceil(lon) + 1);
  }
  return box;
}

bool ZoneBounds::Holds(double lat, double lon) const {
  return HoldsUnits(lat * kUnitsPerDegree, lon * kUnitsPerDegree);
}

bool ZoneBounds::HoldsUnits(double latUnits, double lonUnits) const {
  // Negated so that a NaN longitude is rejected, even by the unlimited box.
  if (!(lonUnits >= minLon && lonUnits <= maxLon)) return false;
  if (!ReliableLat(latUnits)) return true;  // not ruled out by latitude (NaN included)
  return latUnits >= minLat && latUnits <= maxLat;
}
