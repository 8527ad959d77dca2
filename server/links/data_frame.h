#pragma once
// DataFrame: what the display link sends for one unit, in the history reply and live.
//   0   4       hash of bytes 8.. (long HashHeader)
//   4   4       length of bytes 8..: 12 + 14 * N
//   8   12      unit ID, 12 characters
//   20  14 * N  DPRecords, newest first
#include <QByteArray>
#include <QByteArrayView>

#include "hash_code.h"

namespace DataFrame {

constexpr int kUnitIdSize = 12;

// unitId must be 12 bytes; records is N whole DPRecords already in send order.
QByteArray Build(QByteArrayView unitId, QByteArrayView records, const Hash::HashKeys& keys);

}  // namespace DataFrame
