#pragma once
// The data points nearest a place on the map: at most ten, strictly within 50 screen pixels,
// nearest first; equal distances keep the order the points were met in (by slot, then by
// point), and a point as far as the tenth of a full list is not taken.
#include <cstdint>
#include <vector>

#include "data/data_point_array.h"

// One row of a data point list: a point named by its unit's place in the unit list.
struct PointListRow {
  int32_t index = 0;      // column in the slot's data points
  double distance = 0;    // the "Distance" column: screen pixels, or what the list's maker puts there
  int32_t unitPlace = 0;  // place in the unit list (not the slot)
};

inline constexpr int kNearbyMaxRows = 10;
inline constexpr double kNearbyMaxPixels = 50.0;

// slots[1..slotCount] are the slots' points, menuIndex[s] the unit place of slot s.
std::vector<PointListRow> RankNearbyPoints(int32_t x, int32_t y, const std::vector<DataPointArray>& slots,
                                           const std::vector<int32_t>& menuIndex, int slotCount, int32_t unitsPerPixel);
