#pragma once
// An hour file's content in memory: 14-byte records ascending by HourKey16, one per second.
#include <QByteArray>
#include <algorithm>
#include <numeric>
#include <vector>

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

// Puts the records of a file out of time order (edited by hand, or left by an older server that
// placed a record where its scan stood) in order, a second's records in the order found, and
// drops exact copies of a record (a second sent again and stored twice). Nothing else is dropped,
// so a second with two different records keeps both. True when the image changed.
inline bool PutInOrder(QByteArray& image) {
  const qsizetype count = image.size() / kRecordSize;
  const auto key = [&](qsizetype i) { return HourKey16(ReadU32(image.constData() + i * kRecordSize)); };
  qsizetype i = 1;
  while (i < count && key(i - 1) < key(i)) ++i;
  if (i >= count) return false;  // in order, the usual case
  std::vector<qsizetype> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), qsizetype{0});
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return key(a) < key(b); });
  QByteArray sorted;
  sorted.reserve(image.size());
  qsizetype secondStart = 0;  // where the current second's records start in sorted
  for (size_t n = 0; n < order.size(); ++n) {
    const QByteArrayView record(image.constData() + order[n] * kRecordSize, kRecordSize);
    if (n == 0 || key(order[n - 1]) != key(order[n])) secondStart = sorted.size();
    bool copy = false;
    for (qsizetype at = secondStart; at < sorted.size() && !copy; at += kRecordSize)
      copy = QByteArrayView(sorted.constData() + at, kRecordSize) == record;
    if (!copy) sorted.append(record);
  }
  sorted.append(image.constData() + count * kRecordSize, image.size() - count * kRecordSize);  // a torn tail stays
  const bool changed = sorted != image;
  image = std::move(sorted);
  return changed;
}

// The length of the whole records at the start of a file of `size` bytes.
inline qint64 WholeRecords(qint64 size) { return size - size % kRecordSize; }

}  // namespace HourImage
