/*
 * Resolves a field number and column index to a reference inside the stored point; the const
 * overloads cast constness away to share that lookup and return a copy.
 */
#include "data/data_point_array.h"

#include "run_error.h"

int32_t DataPoint::Field(int field) const { return const_cast<DataPoint*>(this)->Field(field); }

int32_t& DataPoint::Field(int field) {
  switch (field) {
    case 1:
      return time;
    case 2:
      return x;
    case 3:
      return y;
    case 4:
      return speedHeading;
    default:
      throw RunError(kErrIndexOutOfRange);
  }
}

DataPointArray::DataPointArray(std::vector<DataPoint> points) : columns_(1) {
  columns_.insert(columns_.end(), points.begin(), points.end());
}

int32_t DataPointArray::At(int field, int column) const { return const_cast<DataPointArray*>(this)->At(field, column); }

int32_t& DataPointArray::At(int field, int column) {
  // Column 0 passes, so it can be read even in an empty array, where UBound() is 0.
  if (column < 0 || column > UBound()) throw RunError(kErrIndexOutOfRange);
  return columns_[static_cast<size_t>(column)].Field(field);
}
