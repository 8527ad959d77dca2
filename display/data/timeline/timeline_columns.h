#pragma once
// The timeline column of every point of a slot, kept between redraws: a point's column follows
// from its local time and the timeline's period alone, so a live redraw works out only the
// columns of the points that arrived since the last one.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/data_point_array.h"

class TimelineColumns {
 public:
  // The period's start and length in local seconds, and the row's width in pixels.
  struct Period {
    int64_t start = 0, span = 0;
    int rowW = 0;
    bool operator==(const Period&) const = default;
  };

  // Columns of points 1..n of the slot; the first entry is unused, as in the point array.
  std::span<const int32_t> Of(const DataPointArray& points, const Period& period);
  // The local seconds of the slot's newest point that has a date, if any.
  std::optional<int64_t> NewestTime() const { return newestTime_; }

 private:
  Period period_;
  size_t count_ = 0;  // points worked out
  DataPoint first_{}, newest_{};
  std::vector<int32_t> columns_{0};
  std::optional<int64_t> newestTime_;
  double timeSeconds_ = 0;  // what a point without a date takes: the time before it
  int32_t x_ = 0;           // what a point whose column cannot be computed takes
};

namespace Module1 {
inline std::vector<TimelineColumns> TimelineRowColumns;  // per slot 1..MUCount, kept between redraws
}  // namespace Module1
