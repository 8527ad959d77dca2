/*
 * Converts packet numbers to pixels and pointer twips back to packet numbers, with the same
 * margins and pitches both ways.
 */
#include "log_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LogGrid {

int PictureWidth(int unitCount) { return unitCount * kColumnWidth; }

QPoint DashOrigin(int unit, int packetNo) {
  // Packet 513 of unit 2 has sub-column 1 and row 1, giving x = 100 + 3 + 3 = 106 and y = 6.
  int subColumn = packetNo / kRowsPerSubColumn;
  int row = packetNo % kRowsPerSubColumn;
  return QPoint((unit - 1) * kColumnWidth + kSubColumnPitch * subColumn + kLeftMargin, row + kTopMargin);
}

int RoundTwips(double twips) {
  // Pointer places are small; a wild value is pinned so the arithmetic below stays defined.
  constexpr double kLimit = std::numeric_limits<int>::max() / 2;
  if (!std::isfinite(twips)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(twips, -kLimit, kLimit)));
}

PointerPlace PlaceAt(double xTwips, double yTwips) {
  int px = TwipsToPixel(xTwips) - kLeftMargin;
  PointerPlace place;
  // Twips (1590, 75) are pixel (106, 5), so px is 103: unit 2, sub-column 3 / 3 = 1, packet 512 +
  // 0.
  place.unit = px / kColumnWidth + 1;
  place.packetNo = ((px % kColumnWidth) / kSubColumnPitch) * kRowsPerSubColumn + (TwipsToPixel(yTwips) - kTopMargin);
  return place;
}

}  // namespace LogGrid
