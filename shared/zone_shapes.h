#pragma once
// ZoneShapes: a read-only, compact copy of what the alert check walks (the zones' outlines on
// the unit square, their bounding boxes, their nesting and the zone type), built once from a
// check that has loaded the zone file. It holds no text and nothing reference-counted and its
// check keeps no state, so any number of threads can check against one copy at once.
//
// Zones are numbered by their place in the file from 0 (the display's zone ID of place k is
// 0x2000 + 8 * k); the answer is the one AlertCheck::IsAlert gives with its DeepestID.
#include <QString>
#include <cstdint>
#include <vector>

#include "alert_check.h"
#include "zone_bounds.h"

class ZoneShapes {
 public:
  // From a check whose zones are loaded; a check without a zone tree gives an empty form.
  explicit ZoneShapes(const AlertCheck& loaded);

  struct Answer {
    bool alert = false;
    int deepest = -1;  // place of the deepest containing zone, -1 when none contains the point
  };
  Answer Check(double lat, double lon) const;

  int Count() const { return int(zones_.size()); }
  const ZoneBounds& Box(int place) const { return zones_[size_t(place)].box; }
  // The place of the zone whose display zone ID is this text, -1 when no zone has it.
  static int PlaceOf(const AlertCheck& loaded, const QString& zoneId);

 private:
  struct Zone {
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    ZoneBounds box;
  };
  bool Contains(const Zone& zone, double lat, double lon, double* px, double* py, bool* projected) const;

  bool hasTree_ = false;
  bool startsInAlert_ = false;  // the state outside every zone: true unless the type is "Alerted"
  int32_t firstTop_ = -1;
  std::vector<Zone> zones_;
  std::vector<double> x_, y_;  // every zone's vertices on the unit square, zone after zone
};
