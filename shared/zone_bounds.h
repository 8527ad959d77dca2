#pragma once
// A zone's bounding box in whole 1/600000 degree (the unit of a data point's position): a cheap
// test that rules a position out before any projection. A position outside the box is in no
// case inside the zone; one inside it may or may not be.
//
// The box is the vertices' extent rounded outward, plus one unit on each side, so rounding in
// the projection near an edge can never put a point the box rules out inside the zone. The box
// is the whole plane when a vertex is not a finite number or lies beyond 89 degrees north or
// south: the projection wraps or cancels there, and an edge to a vertex projected to no finite
// place no longer closes the outline. A point latitude beyond that range is never ruled out by
// latitude (its longitude still is).
#include <QList>
#include <limits>

#include "zone_file.h"

struct ZoneBounds {
  static constexpr double kUnitsPerDegree = 600000;

  double minLat = std::numeric_limits<double>::infinity();  // in 1/600000 degree, edges included
  double maxLat = -std::numeric_limits<double>::infinity();
  double minLon = std::numeric_limits<double>::infinity();
  double maxLon = -std::numeric_limits<double>::infinity();

  // An empty vertex list gives an empty box, which holds no point.
  static ZoneBounds Around(const QList<ZoneVertex>& vertices);

  // Position in degrees.
  bool Holds(double lat, double lon) const;
  // Position in 1/600000 degree, as a data point record carries it.
  bool HoldsUnits(double latUnits, double lonUnits) const;
};
