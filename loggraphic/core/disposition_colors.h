#pragma once
// What each packet-map byte is drawn as, and the text the pointer shows for a colour.
// Bytes other than 0, 1, 254 and 255 are drawn black, like the background.
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>

namespace DispositionColors {

inline constexpr QRgb kBackground = qRgb(0, 0, 0);
inline constexpr QRgb kFullPass0 = qRgb(255, 255, 255);  // white
inline constexpr QRgb kFullPass1 = qRgb(255, 255, 0);    // yellow
inline constexpr QRgb kPartial = qRgb(0, 255, 0);        // green
inline constexpr QRgb kUnset = qRgb(255, 0, 0);          // red

// 256 colours indexed by the disposition byte.
const std::array<QRgb, 256>& Table();

inline QRgb ColorOf(uint8_t disposition) { return Table()[disposition]; }

// The text the pointer shows for a colour read off the picture: "" for the background,
// ": Disposition = ..." for the four known colours, "ERROR!" for anything else.
QString TextOf(QRgb color);

// The text for a point that has no colour (outside the picture).
inline constexpr char kNoColorText[] = "ERROR!";

}  // namespace DispositionColors
