#pragma once
// For tests: a zone entry shaped as a box between two corners, in degrees.
#include "zone_file.h"

inline ZoneEntry Box(const char* name, int level, double lat1, double lon1, double lat2, double lon2) {
  ZoneEntry z;
  z.nestingLevel = level;
  z.description = name;
  z.daysMask = "SMTWTFS";
  z.startHHMM = "0000";
  z.endHHMM = "0000";
  z.vertices = {{lat1, lon1}, {lat1, lon2}, {lat2, lon2}, {lat2, lon1}};
  return z;
}
