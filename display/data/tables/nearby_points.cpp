/*
 * Measures the points of each slot against one map place and keeps the nearest in a short sorted
 * list, inserting as it goes, so the full set is never sorted.
 */
#include "data/tables/nearby_points.h"

#include <algorithm>
#include <cmath>

std::vector<PointListRow> RankNearbyPoints(int32_t x, int32_t y, const std::vector<DataPointArray>& slots,
                                           const std::vector<int32_t>& menuIndex, int slotCount,
                                           int32_t unitsPerPixel) {
  std::vector<PointListRow> rows;
  if (unitsPerPixel == 0) return rows;
  const int last = std::min({slotCount, int(slots.size()) - 1, int(menuIndex.size()) - 1});
  for (int s = 1; s <= last; ++s) {
    const DataPointArray& points = slots[size_t(s)];
    for (int i = 1; i <= points.UBound(); ++i) {
      // Taken as doubles, because the difference of two int32 values can overflow.
      const double dx = double(x) - points[i].x, dy = double(y) - points[i].y;
      const double d = std::sqrt(dx * dx + dy * dy) / unitsPerPixel;
      if (!(d < kNearbyMaxPixels)) continue;
      const auto at = std::upper_bound(rows.begin(), rows.end(), d,
                                       [](double value, const PointListRow& row) { return value < row.distance; });
      // A full list takes only a nearer point; the insertion then makes eleven rows and pop_back
      // drops the farthest.
      if (at == rows.end() && rows.size() == kNearbyMaxRows) continue;
      rows.insert(at, PointListRow{i, d, menuIndex[size_t(s)]});
      if (rows.size() > kNearbyMaxRows) rows.pop_back();
    }
  }
  return rows;
}
