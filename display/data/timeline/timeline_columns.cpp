/*
 * Turns each point's time into a pixel column of its timeline row, extending the earlier result
 * when the slot has only grown and starting over otherwise.
 */
#include "data/timeline/timeline_columns.h"

#include <cmath>

#include "data/packed_time.h"

std::span<const int32_t> TimelineColumns::Of(const DataPointArray& points, const Period& period) {
  const auto all = points.Points();
  // Points inserted before the newest one counted shift it away from count_ - 1, which forces a
  // fresh start.
  const bool grew = period == period_ && all.size() >= count_ &&
                    (count_ == 0 || (all.front() == first_ && all[count_ - 1] == newest_));
  if (!grew) {
    period_ = period;
    count_ = 0;
    columns_.assign(1, 0);
    newestTime_.reset();
    timeSeconds_ = 0;
    x_ = 0;
  }
  for (size_t j = count_; j < all.size(); ++j) {
    if (const std::optional<WallTime> local = Module1::PackedToLocal(all[j].time)) {
      timeSeconds_ = static_cast<double>(local->seconds);
      newestTime_ = local->seconds;
    }
    if (period.span != 0) {
      // With span 3600 and rowW 600, a point 90 s after the start gets column 15; one second
      // before the start gives -1, not 0.
      const double column = std::floor((timeSeconds_ - period.start) / static_cast<double>(period.span) * period.rowW);
      // A column that does not fit 32 bits keeps the one before.
      if (std::isfinite(column) && column >= -2147483648.0 && column <= 2147483647.0) x_ = static_cast<int32_t>(column);
    }
    columns_.push_back(x_);
  }
  count_ = all.size();
  if (count_ > 0) {
    first_ = all.front();
    newest_ = all.back();
  }
  return columns_;
}
