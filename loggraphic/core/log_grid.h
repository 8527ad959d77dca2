#pragma once
// Where each packet of each unit is drawn. Unit k (from 1) owns a 100-pixel column; packet i
// lies in sub-column i / 512 (3 pixels apart, the first 3 pixels in) and row i % 512 (one pixel
// apart, the first 5 pixels down), drawn as a 2-pixel horizontal dash. Pointer places arrive
// in twips (15 to a pixel), as the window reports them.
#include <QPoint>

namespace LogGrid {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kColumnWidth = 100;
inline constexpr int kRowsPerSubColumn = 512;
inline constexpr int kSubColumnPitch = 3;
inline constexpr int kLeftMargin = 3;
inline constexpr int kTopMargin = 5;
inline constexpr int kDashLength = 2;
inline constexpr int kPictureHeight = 522;

int PictureWidth(int unitCount);

// The left pixel of the dash of a packet number (0 ... 16383) of unit (from 1).
QPoint DashOrigin(int unit, int packetNo);

struct PointerPlace {
  int unit = 0;
  int packetNo = 0;
};

// The unit and packet number named by a pointer place, from the place alone: between two
// dashes it names the dash to the left; beside the grid it gives numbers outside the ranges.
PointerPlace PlaceAt(double xTwips, double yTwips);

// A twips coordinate taken to the nearest whole number (halves to even).
int RoundTwips(double twips);

// The pixel of a rounded twips coordinate, dividing towards zero as the place arithmetic does.
inline int TwipsToPixel(double twips) { return RoundTwips(twips) / kTwipsPerPixel; }

}  // namespace LogGrid
