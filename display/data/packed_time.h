#pragma once
// Conversions between a PackedTime (UTC, as the units, the server and the data frames carry
// it) and the display's local wall-clock date-times (QDateTime in Qt::UTC holding the local
// fields, UTC = local + UtcBias minutes).
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "wall_time.h"

namespace Module1 {

// The local date-time of a packed UTC time (bit 31 ignored), or nullopt when its fields make
// no calendar date and time of day. The year is always 2000 + the field.
std::optional<WallTime> PackedToLocal(int32_t Packed);

// The text of a packed UTC time in local time: "mm/dd/yy Hh:Nn:Ss AM/PM", or with TimeOnly
// "Hh:Nn:Ss a/p". LocalTime receives the local date-time the text shows; readers take that
// value, never the text read back (a two-digit year reads back as 19yy). A value that makes
// no date is RunError 13 and leaves LocalTime alone.
QString PackedToText(int32_t Packed, bool TimeOnly, QDateTime& LocalTime);

// Packs the calendar fields of When as they are, with no bias. Years outside 2000..2031 do
// not fit the packed form: RunError 6.
int32_t DateToPacked(const QDateTime& When);

// The local fields as a naive QDateTime (Qt::UTC holding wall-clock values).
QDateTime ToNaiveDateTime(const WallTime& local);

}  // namespace Module1
