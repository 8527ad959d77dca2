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

// The frame's records as points in ascending time, stable for equal times, without records
// whose time makes no calendar date (latitude and longitude in fields 2 and 3).
std::vector<DataPoint> Points(QByteArrayView frame);

// A packed time whose fields make a calendar date and a time of day (bit 31 ignored).
bool IsCalendarTime(int32_t packed);

}  // namespace DataFrame
