#pragma once
// The versions of the zone file that the crash-safety test's helper saves in turn: a few
// hundred kilobytes each, so a kill often lands inside a write.
#include <QList>
#include <cmath>

#include "zone_file.h"

inline constexpr int kZoneFileVersions = 3;

inline QString ZoneFileVersionType(int version) {
  return version == 1 ? QStringLiteral("Non-Alert") : QStringLiteral("Alerted");
}

inline QList<ZoneEntry> ZoneFileVersion(int version) {
  QList<ZoneEntry> zones;
  for (int k = 0; k < 4 + version; ++k) {
    ZoneEntry z;
    z.nestingLevel = k == 0 ? 1 : 2;
    z.description = QStringLiteral("v%1 zone %2").arg(version).arg(k);
    z.daysMask = QStringLiteral("SMTWTFS");
    z.startHHMM = z.endHHMM = QStringLiteral("0000");
    for (int v = 0; v < 3000; ++v) {
      const double angle = v * 6.283185307179586 / 3000;
      z.vertices.append({45.5 + (k + 1) * 0.01 * std::sin(angle), -122.6 + (k + 1) * 0.01 * std::cos(angle)});
    }
    zones.append(z);
  }
  return zones;
}
