/*
 * Folds a time-ordered batch into a slot's columns, which count from 1, then brings the running
 * miles up to date. MergeInto finds the first affected column by binary search, rebuilds only from
 * there and passes that index to UpdateDistances, which adds up LegMiles leg by leg. Slot and
 * batch must both already ascend by masked time.
 */
#include "data/merge.h"

#include <algorithm>
#include <cmath>

#include "data/projection.h"
#include "shell/module1.h"

namespace UnitData {

namespace {

constexpr double kEarthMiles = 24901.55;
constexpr double kBand = Module1::kWorldUnits / 1024;  // 2^20: the world height over the cosine table's bands

// Entries before from are reused, so cumDist must still hold this slot's sums from before the
// merge. A replaced point alters the legs on both its sides, and the running sum carries that to
// the end.
void UpdateDistances(const DataPointArray& slot, std::vector<double>& cumDist, int from) {
  const int n = slot.UBound();
  cumDist.resize(static_cast<size_t>(n) + 1, 0.0);
  cumDist[0] = 0.0;
  if (n >= 1) cumDist[1] = 0.0;
  for (int j = std::max(from, 2); j <= n; ++j)
    cumDist[static_cast<size_t>(j)] = cumDist[static_cast<size_t>(j) - 1] + LegMiles(slot[j - 1], slot[j]);
}

}  // namespace

// With both points at y = 2^29 and 2^20 apart in x, the band is 512 and the result 24901.55 / 1024
// = 24.32 miles times CosLat[512].
double LegMiles(const DataPoint& a, const DataPoint& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Bands outside the table (a latitude beyond the map's square) take the nearest edge.
  const double band = std::clamp(std::nearbyint(b.y / kBand), 0.0, 1024.0);
  return d * kEarthMiles / Module1::kWorldUnits * Module1::CosLat[static_cast<size_t>(band)];
}

void MergeInto(DataPointArray& slot, std::vector<double>& cumDist, std::span<const DataPoint> batch) {
  if (batch.empty()) return;
  std::vector<DataPoint>& columns = slot.Columns();
  const int32_t firstNew = batch.front().MaskedTime();
  // The first old column the batch can touch: every one before it is older than the batch.
  const auto old = slot.Points();
  // Old times 10, 20, 30 and a batch of 20, 25 give from = 2; the result is 10, the new 20, 25,
  // 30.
  const int from =
      1 + static_cast<int>(std::lower_bound(old.begin(), old.end(), firstNew,
                                            [](const DataPoint& p, int32_t t) { return p.MaskedTime() < t; }) -
                           old.begin());
  if (from > slot.UBound()) {
    columns.insert(columns.end(), batch.begin(), batch.end());
  } else {
    // Copied out first, because the merge writes over these columns.
    std::vector<DataPoint> tail(columns.begin() + from, columns.end());
    columns.resize(static_cast<size_t>(from));
    columns.reserve(static_cast<size_t>(from) + tail.size() + batch.size());
    size_t i = 0, j = 0;
    while (i < tail.size() && j < batch.size()) {
      const int32_t tn = batch[j].MaskedTime();
      const int32_t to = tail[i].MaskedTime();
      if (tn < to) {
        columns.push_back(batch[j++]);
      } else if (tn == to) {
        columns.push_back(batch[j++]);
        ++i;
      } else {
        columns.push_back(tail[i++]);
      }
    }
    columns.insert(columns.end(), tail.begin() + static_cast<std::ptrdiff_t>(i), tail.end());
    columns.insert(columns.end(), batch.begin() + static_cast<std::ptrdiff_t>(j), batch.end());
  }
  UpdateDistances(slot, cumDist, from);
}

}  // namespace UnitData
