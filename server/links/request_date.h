#pragma once
// The date texts of a DisplayRequest, read in the one fixed form the display writes,
// whatever the server machine's locale:
//   month/day/four-digit year [blank hour:minute[:second] [AM|PM]]
// e.g. "12/14/2026 9:05:00 PM", "12/15/2026" (midnight), "12/14/2026 21:05:00".
#include <QDateTime>
#include <QString>
#include <optional>

namespace RequestDate {

// Years a PackedTime can hold (year - 2000 in 5 bits, 0 not valid).
constexpr int kFirstYear = 2001;
constexpr int kLastYear = 2031;

// The instant as UTC, or nullopt for a text that is no date of that form or lies outside
// kFirstYear..kLastYear.
std::optional<QDateTime> Parse(const QString& text);

}  // namespace RequestDate
