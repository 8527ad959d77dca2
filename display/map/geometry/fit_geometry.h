#pragma once
// The arithmetic of the map fits: the zoom level at which a world box fits the browser, the
// centre of a box, a browser-pixel box in world units, and the texts of TxtP and TxtF/TxtL.
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>

struct WorldBox {
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

namespace FitGeometry {

constexpr int32_t kDefaultZoom = 17;
constexpr int32_t kMaxFitZoom = 99;

// The largest zoom (0..99) at which the box fits width x height pixels; 17 for a box without
// width or height, or a browser without size.
int32_t ZoomForBox(const WorldBox& box, int64_t width, int64_t height);
// The centre of the box, each half taken in floating point and rounded halves to even.
int32_t Middle(int64_t low, int64_t high);
// A box of browser pixels (left, right, top, bottom) around the map centre, which lies at
// centrePixel, in world units clamped to the world.
WorldBox PixelBoxToWorld(const std::array<double, 4>& box, int64_t centerX, int64_t centerY, int64_t unitsPerPixel,
                         QPoint centrePixel);
// Degrees (min lat, max lat, min lon, max lon) to world units.
WorldBox DegreeBoxToWorld(const std::array<double, 4>& box);

// "+000.000000" form: sign, three integer digits, six decimals.
QString Degrees(double value);
// TxtP: latitude then longitude.
QString PositionText(double lat, double lon);
// TxtF and TxtL: the zoom as two digits, then the position.
QString FitText(int32_t zoom, double lat, double lon);

}  // namespace FitGeometry
