#pragma once
// An hour file's content in memory: 14-byte records ascending by HourKey16, one per second.
#include <QByteArray>

#include "dp_record.h"

namespace HourImage {

// Puts the record in its place; false (and no change) when its second is already there.
// *at gets the byte offset of the record's place.
inline bool Insert(QByteArray& image, const char* record, qsizetype* at = nullptr) {
  const uint16_t key = HourKey16(ReadU32(record));
  const qsizetype count = image.size() / kRecordSize;
  // Records mostly arrive in time order: after the last one is the usual place.
  if (count == 0 || HourKey16(ReadU32(image.constData() + (count - 1) * kRecordSize)) < key) {
    if (at) *at = count * kRecordSize;
    image.append(record, kRecordSize);
    return true;
  }
  qsizetype lo = 0, hi = count;
  while (lo < hi) {
    const qsizetype mid = (lo + hi) / 2;
    if (HourKey16(ReadU32(image.constData() + mid * kRecordSize)) < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (at) *at = lo * kRecordSize;
  if (lo < count && HourKey16(ReadU32(image.constData() + lo * kRecordSize)) == key) return false;
  if (lo == count)
    image.append(record, kRecordSize);  // the common case, with room to grow
  else
    image.insert(lo * kRecordSize, record, kRecordSize);
  return true;
}

// The length of the whole records at the start of a file of `size` bytes.
inline qint64 WholeRecords(qint64 size) { return size - size % kRecordSize; }

}  // namespace HourImage
