/*
 * Validates a frame's length field and turns its records into time-ordered points. Points computes
 * its record count from the frame's size alone, so Length must have accepted the frame first.
 */
#include "data/intake/data_frame.h"

#include <algorithm>

#include "dp_record.h"

namespace DataFrame {

int64_t Length(QByteArrayView header, uint32_t* raw) {
  const uint32_t l = ReadU32(header.data() + 4);
  *raw = l;
  // Testing below 12 first keeps the unsigned subtraction from wrapping. L = 40 passes: 28 is two
  // records.
  if (l < 12 || l >= 0x80000000u || (l - 12) % kRecordSize != 0) return -1;
  return l;
}

std::vector<DataPoint> Points(QByteArrayView frame) {
  const qsizetype n = (frame.size() - kHeaderSize - kIdSize) / kRecordSize;
  std::vector<DataPoint> points;
  points.reserve(static_cast<size_t>(n));
  // Newest first in the frame: the last record is the oldest.
  for (qsizetype r = n - 1; r >= 0; --r) {
    const DPRecord rec = DPRecord::Read(frame, kHeaderSize + kIdSize + r * kRecordSize);
    points.push_back({static_cast<int32_t>(rec.time), rec.lat, rec.lon, rec.speedHeading});
  }
  const auto byTime = [](const DataPoint& a, const DataPoint& b) { return a.MaskedTime() < b.MaskedTime(); };
  // Equal times keep the reversed order, later frame records first.
  if (!std::is_sorted(points.begin(), points.end(), byTime)) std::stable_sort(points.begin(), points.end(), byTime);
  return points;
}

}  // namespace DataFrame
