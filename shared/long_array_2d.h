#pragma once
// A two-dimensional array of Long with explicit index bounds, as the display keeps its data
// points: the first index (1 to 4) holds the fields of a point, the second index the point.
#include <cstdint>
#include <vector>

class LongArray2D {
 public:
  LongArray2D() = default;  // no bounds yet: every index is out of range
  LongArray2D(int rowLow, int rowHigh, int colLow, int colHigh);

  bool IsEmpty() const { return data_.empty(); }
  int RowLow() const { return rowLow_; }
  int RowHigh() const { return rowHigh_; }
  int ColLow() const { return colLow_; }
  int ColHigh() const { return colHigh_; }
  bool Contains(int row, int col) const;

  // RunError(9) outside the bounds.
  int32_t& At(int row, int col);
  int32_t At(int row, int col) const;

  // Keeps every element inside the new bounds; new elements are 0.
  void Resize(int rowLow, int rowHigh, int colLow, int colHigh);

 private:
  int rowLow_ = 0, rowHigh_ = -1, colLow_ = 0, colHigh_ = -1;
  std::vector<int32_t> data_;
};

namespace Library {

// Dst(dstRow + r, dstCol + c) = Src(srcRow + r, srcCol + c) for r < rowCount, c < colCount.
// First grows Dst to rows 1..4 and columns 0..dstCol + colCount - 1 when its last column is
// below that (even when rowCount is 0), keeping its elements; never shrinks it. RunError(9)
// for an index outside Src or Dst, RunError(6) for a bound outside 32 bits.
void CopyArrayBlock(const LongArray2D& src, LongArray2D& dst, int32_t srcRow, int32_t dstRow, int32_t rowCount,
                    int32_t srcCol, int32_t dstCol, int32_t colCount);

}  // namespace Library
