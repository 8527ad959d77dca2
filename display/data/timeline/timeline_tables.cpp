/*
 * Builds the sorted union of all slots' point times and holds the flat cell array of the hit map.
 * Build remembers what it took from each slot, so that a later call can add just the new points;
 * IndexOf then turns a step of that union into a position in one slot's own points.
 */
#include "data/timeline/timeline_tables.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "run_error.h"

void TimelineStepTable::Build(const std::vector<DataPointArray>& arrays, int slotCount) {
  const size_t lastSlot =
      static_cast<size_t>(std::clamp<int64_t>(slotCount, 0, std::max<int64_t>(0, int64_t(arrays.size()) - 1)));
  // A slot counts as grown when its first point and the point at the old count are unchanged. A
  // different slot count, as on the first build, or one replaced slot makes all slots be read
  // again from their first point.
  bool grew = built_.size() == lastSlot + 1;
  for (size_t i = 1; grew && i <= lastSlot; ++i) {
    const auto points = arrays[i].Points();
    const Built& was = built_[i];
    grew = points.size() >= was.count &&
           (was.count == 0 || (points.front() == was.first && points[was.count - 1] == was.newest));
  }
  if (!grew) {
    ascending_.clear();
    built_.assign(lastSlot + 1, {});
  }
  // Slots mostly share their times (a fleet reports each second), so the new times are merged
  // once into the union rather than each slot into all the slots before it.
  std::vector<int32_t> fresh, merged;
  for (size_t i = 1; i <= lastSlot; ++i) {
    const auto points = arrays[i].Points();
    for (const DataPoint& p : points.subspan(built_[i].count)) fresh.push_back(p.MaskedTime());
    built_[i] = {points.size(), points.empty() ? DataPoint{} : points.front(),
                 points.empty() ? DataPoint{} : points.back()};
  }
  std::sort(fresh.begin(), fresh.end());
  fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
  std::set_union(ascending_.begin(), ascending_.end(), fresh.begin(), fresh.end(), std::back_inserter(merged));
  ascending_.swap(merged);
  // A masked time of 0 never counts as a step (no date has it).
  const auto firstStep = std::upper_bound(ascending_.begin(), ascending_.end(), 0);
  // Ascending times 0, 10, 20 give 20, 10 here, so step 1 is the newest.
  times_.assign(std::make_reverse_iterator(ascending_.end()), std::make_reverse_iterator(firstStep));
}

int32_t TimelineStepTable::IndexOf(const DataPointArray& slot, int step) const {
  if (step < 0 || step > K()) throw RunError(kErrIndexOutOfRange);
  if (step == 0) return 0;
  const int32_t t = times_[static_cast<size_t>(step - 1)];
  const auto points = slot.Points();
  // Needs the slot's points in ascending masked time. With times 10, 20, 30 and t = 20 the search
  // stops at offset 2, which is the 1-based column of the point at 20; offset 0 means that all
  // points are later.
  const auto after = std::upper_bound(points.begin(), points.end(), t,
                                      [](int32_t time, const DataPoint& p) { return time < p.MaskedTime(); });
  return static_cast<int32_t>(after - points.begin());
}

void TimelineHitMapTable::Size(int slotCount, int width) {
  if (slotCount < 1 || width < 1) throw RunError(kErrIndexOutOfRange);
  slots_ = slotCount;
  width_ = width;
  // Also clears the cells when the size stays the same, so no entry of an earlier redraw survives.
  cells_.assign(static_cast<size_t>(3) * slotCount * width, 0);
}

int32_t TimelineHitMapTable::At(int plane, int slot, int column) const {
  if (!Contains(plane, slot, column)) throw RunError(kErrIndexOutOfRange);
  return const_cast<TimelineHitMapTable*>(this)->Cell(plane, slot, column);
}
