#pragma once
// Merging a batch of a unit's new data points into its slot, and the slot's cumulative
// distances along its track.
#include <span>
#include <vector>

#include "data/data_point_array.h"

namespace UnitData {

// Merges batch (projected, ascending by masked time) into slot: a new point whose masked time
// equals an old one's replaces it, FreshMark included. Columns before the first affected one
// stay where they are, so a batch newer than the slot's last point is a plain append. cumDist
// is brought up to date from the first changed column on (cumDist[k], k = 0..n, in miles).
void MergeInto(DataPointArray& slot, std::vector<double>& cumDist, std::span<const DataPoint> batch);

// The miles from point a to point b, measured at b's latitude band.
double LegMiles(const DataPoint& a, const DataPoint& b);

}  // namespace UnitData
