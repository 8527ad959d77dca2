#pragma once
// The data points of one unit: columns 1..n in ascending time (bit 31 masked off), column 0
// unused and zero. Fields by number as the rest of the display reads them: 1 time (PackedTime,
// UTC, bit 31 the FreshMark), 2 world X, 3 world Y, 4 SpeedHeading. A merge batch uses the
// same layout with latitude and longitude (1/600000 degree) in fields 2 and 3 until they are
// projected.
//
// Stored column by column, so a slot grows at its end without copying what it holds.
#include <cstdint>
#include <span>
#include <vector>

struct DataPoint {
  int32_t time = 0;
  int32_t x = 0;  // or latitude before projection
  int32_t y = 0;  // or longitude before projection
  int32_t speedHeading = 0;

  int32_t MaskedTime() const { return time & 0x7FFFFFFF; }
  int32_t Field(int field) const;  // 1..4, RunError 9 otherwise
  int32_t& Field(int field);
  bool operator==(const DataPoint&) const = default;
};

class DataPointArray {
 public:
  DataPointArray() : columns_(1) {}
  explicit DataPointArray(std::vector<DataPoint> points);  // points become columns 1..n

  // The upper bound of the column index: the number of points.
  int UBound() const { return static_cast<int>(columns_.size()) - 1; }
  // RunError 9 outside fields 1..4 and columns 0..UBound().
  int32_t At(int field, int column) const;
  int32_t& At(int field, int column);

  // Unchecked column access (0..UBound()).
  const DataPoint& operator[](int column) const { return columns_[static_cast<size_t>(column)]; }
  DataPoint& operator[](int column) { return columns_[static_cast<size_t>(column)]; }
  // Columns 1..n.
  std::span<const DataPoint> Points() const { return std::span(columns_).subspan(1); }
  std::span<DataPoint> Points() { return std::span(columns_).subspan(1); }
  const DataPoint& Last() const { return columns_.back(); }

  // Columns 1..n as they are, for writers that build a slot in place.
  std::vector<DataPoint>& Columns() { return columns_; }
  bool operator==(const DataPointArray&) const = default;

 private:
  std::vector<DataPoint> columns_;
};
