#include "data/intake/data_frame.h"

#include <QDate>
#include <algorithm>

#include "dp_record.h"

namespace DataFrame {

int64_t Length(QByteArrayView header, uint32_t* raw) {
  const uint32_t l = ReadU32(header.data() + 4);
  *raw = l;
  if (l < 12 || l >= 0x80000000u || (l - 12) % kRecordSize != 0) return -1;
  return l;
}

bool IsCalendarTime(int32_t packed) {
  const PackedTime t = PackedTime::Unpack(static_cast<uint32_t>(packed));
  return t.hour < 24 && t.minute < 60 && t.second < 60 && QDate::isValid(2000 + t.year, t.month, t.day);
}

std::vector<DataPoint> Points(QByteArrayView frame) {
  const qsizetype n = (frame.size() - kHeaderSize - kIdSize) / kRecordSize;
  std::vector<DataPoint> points;
  points.reserve(static_cast<size_t>(n));
  // Newest first in the frame: the last record is the oldest.
  for (qsizetype r = n - 1; r >= 0; --r) {
    const DPRecord rec = DPRecord::Read(frame, kHeaderSize + kIdSize + r * kRecordSize);
    const auto time = static_cast<int32_t>(rec.time);
    if (!IsCalendarTime(time)) continue;
    points.push_back({time, rec.lat, rec.lon, rec.speedHeading});
  }
  const auto byTime = [](const DataPoint& a, const DataPoint& b) { return a.MaskedTime() < b.MaskedTime(); };
  if (!std::is_sorted(points.begin(), points.end(), byTime)) std::stable_sort(points.begin(), points.end(), byTime);
  return points;
}

}  // namespace DataFrame
