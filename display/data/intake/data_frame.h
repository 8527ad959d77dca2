#pragma once
// A DataFrame of the display connection, as the intake reads it:
//   0  4  hash of bytes 8 .. 8 + L - 1 (the long HashHeader with the next field)
//   4  4  L, big-endian: 12 + 14 x N
//   8 12  unit ID, 12 hex characters
//  20 14  N DPRecords, newest first
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

#include "data/data_point_array.h"

namespace DataFrame {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kIdSize = 12;

// L of a frame whose first 8 bytes are at hand; -1 when L cannot be a frame's (below 12, 2^31
// or more, or not 12 plus a multiple of 14). The raw value goes to *raw for the message.
int64_t Length(QByteArrayView header, uint32_t* raw);

// The frame's records as points in ascending masked time, stable for equal times (latitude and
// longitude in fields 2 and 3). A record whose time makes no calendar date is kept in its place
// by that order: the server forwards such records and the unit data holds them; each reader
// passes over what it cannot date.
std::vector<DataPoint> Points(QByteArrayView frame);

}  // namespace DataFrame
