#pragma once
// The two lookup tables the timeline redraw builds for the mouse handlers and the time cursor.
#include <cstdint>
#include <vector>

#include "data/data_point_array.h"

// The distinct times (bit 31 masked off) of all slots' points, newest first: step k (1..K)
// is Times()[k - 1]. A slot's index at a step is found by a binary search of its own points.
class TimelineStepTable {
 public:
  // arrays[1..] are the slots' arrays (element 0 unused). When every slot only grew since the
  // last build, only the new points are merged in.
  void Build(const std::vector<DataPointArray>& arrays, int slotCount);
  int K() const { return static_cast<int>(times_.size()); }
  const std::vector<int32_t>& Times() const { return times_; }
  // The column of the slot's newest point at or before step k's time, 0 when none.
  int32_t IndexOf(const DataPointArray& slot, int step) const;

 private:
  struct Built {
    size_t count = 0;
    DataPoint first{}, newest{};
  };
  std::vector<int32_t> times_;
  std::vector<int32_t> ascending_;  // every distinct time built from, 0 and below too
  std::vector<Built> built_;        // per slot 1..: what the last build took
};

// TimelineHitMap(plane 1..3, slot 1..MUCount, column 0..RowW - 1), all cells 0 at first.
class TimelineHitMapTable {
 public:
  void Size(int slotCount, int width);
  int Slots() const { return slots_; }
  int Width() const { return width_; }
  bool Contains(int plane, int slot, int column) const {
    return plane >= 1 && plane <= 3 && slot >= 1 && slot <= slots_ && column >= 0 && column < width_;
  }
  // RunError 9 outside the table.
  int32_t At(int plane, int slot, int column) const;
  // Unchecked; callers test Contains first.
  int32_t& Cell(int plane, int slot, int column) {
    return cells_[(static_cast<size_t>(plane - 1) * slots_ + (slot - 1)) * width_ + column];
  }

 private:
  int slots_ = 0;
  int width_ = 0;
  std::vector<int32_t> cells_;
};
