/*
 * Keeps a two-dimensional array row by row in one flat vector, with inclusive bounds that may
 * start at any index. Element access goes through Contains, so an index outside the bounds, or any
 * index of an empty array, throws before the vector is touched. Resize fills a second array and
 * moves it in at the end; CopyArrayBlock relies on it to widen the destination before copying.
 */
#include "long_array_2d.h"

#include <limits>

#include "run_error.h"

LongArray2D::LongArray2D(int rowLow, int rowHigh, int colLow, int colHigh) { Resize(rowLow, rowHigh, colLow, colHigh); }

bool LongArray2D::Contains(int row, int col) const {
  return !data_.empty() && row >= rowLow_ && row <= rowHigh_ && col >= colLow_ && col <= colHigh_;
}

int32_t& LongArray2D::At(int row, int col) {
  if (!Contains(row, col)) throw RunError(kErrIndexOutOfRange);
  const size_t width = size_t(colHigh_ - colLow_ + 1);
  // With columns 0 to 9 the width is 10, so in rows 1 to 4 the element (2, 3) sits at 1 * 10 + 3 =
  // 13.
  return data_[size_t(row - rowLow_) * width + size_t(col - colLow_)];
}

int32_t LongArray2D::At(int row, int col) const { return const_cast<LongArray2D*>(this)->At(row, col); }

void LongArray2D::Resize(int rowLow, int rowHigh, int colLow, int colHigh) {
  if (rowHigh < rowLow || colHigh < colLow) throw RunError(kErrIndexOutOfRange);
  LongArray2D grown;
  grown.rowLow_ = rowLow;
  grown.rowHigh_ = rowHigh;
  grown.colLow_ = colLow;
  grown.colHigh_ = colHigh;
  grown.data_.assign(size_t(rowHigh - rowLow + 1) * size_t(colHigh - colLow + 1), 0);
  // Contains tests the old bounds, so cells that are new keep their 0.
  for (int r = rowLow; r <= rowHigh; ++r)
    for (int c = colLow; c <= colHigh; ++c)
      if (Contains(r, c)) grown.At(r, c) = At(r, c);
  *this = std::move(grown);
}

namespace Library {

static int32_t CheckedBound(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw RunError(kErrOverflow);
  return int32_t(value);
}

void CopyArrayBlock(const LongArray2D& src, LongArray2D& dst, int32_t srcRow, int32_t dstRow, int32_t rowCount,
                    int32_t srcCol, int32_t dstCol, int32_t colCount) {
  // dstCol 5 with colCount 3 gives 7. The sum is taken in 64 bits, so it is tested before it is
  // narrowed.
  const int32_t lastDstCol = CheckedBound(int64_t(dstCol) + colCount - 1);
  if (dst.IsEmpty() || dst.ColHigh() < lastDstCol) dst.Resize(1, 4, 0, lastDstCol);
  CheckedBound(int64_t(srcRow) + rowCount - 1);
  CheckedBound(int64_t(dstRow) + rowCount - 1);
  CheckedBound(int64_t(srcCol) + colCount - 1);
  for (int32_t r = 0; r < rowCount; ++r)
    for (int32_t c = 0; c < colCount; ++c) dst.At(dstRow + r, dstCol + c) = src.At(srcRow + r, srcCol + c);
}

}  // namespace Library
