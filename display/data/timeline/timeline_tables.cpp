#include "data/timeline/timeline_tables.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "run_error.h"

void TimelineStepTable::Build(const std::vector<DataPointArray>& arrays, int slotCount) {
  times_.clear();
  // Slots mostly share their times (a fleet reports each second), so the union stays near one
  // slot's size and each slot costs its own points, not all points before it.
  std::vector<int32_t> slot, merged;
  for (int i = 1; i <= slotCount && i < static_cast<int>(arrays.size()); ++i) {
    slot.clear();
    for (const DataPoint& p : arrays[static_cast<size_t>(i)].Points()) slot.push_back(p.MaskedTime());
    if (!std::is_sorted(slot.begin(), slot.end())) std::sort(slot.begin(), slot.end());
    slot.erase(std::unique(slot.begin(), slot.end()), slot.end());
    merged.clear();
    std::set_union(times_.begin(), times_.end(), slot.begin(), slot.end(), std::back_inserter(merged));
    times_.swap(merged);
  }
  // A masked time of 0 never counts as a step (no date has it).
  if (!times_.empty() && times_.front() <= 0)
    times_.erase(times_.begin(), std::upper_bound(times_.begin(), times_.end(), 0));
  std::reverse(times_.begin(), times_.end());
}

int32_t TimelineStepTable::IndexOf(const DataPointArray& slot, int step) const {
  if (step < 0 || step > K()) throw RunError(kErrIndexOutOfRange);
  if (step == 0) return 0;
  const int32_t t = times_[static_cast<size_t>(step - 1)];
  const auto points = slot.Points();
  const auto after = std::upper_bound(points.begin(), points.end(), t,
                                      [](int32_t time, const DataPoint& p) { return time < p.MaskedTime(); });
  return static_cast<int32_t>(after - points.begin());
}

void TimelineHitMapTable::Size(int slotCount, int width) {
  if (slotCount < 1 || width < 1) throw RunError(kErrIndexOutOfRange);
  slots_ = slotCount;
  width_ = width;
  cells_.assign(static_cast<size_t>(3) * slotCount * width, 0);
}

int32_t TimelineHitMapTable::At(int plane, int slot, int column) const {
  if (!Contains(plane, slot, column)) throw RunError(kErrIndexOutOfRange);
  return const_cast<TimelineHitMapTable*>(this)->Cell(plane, slot, column);
}
