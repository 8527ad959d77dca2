/*
 * Converts pixel or degree boxes to world units, finds the zoom and midpoint that show a box, and
 * writes zoom and position as fixed-width text. World X grows eastward and Y southward, as screen
 * pixels do. Out-of-range input is clamped before it is narrowed to an integer.
 */
#include "map/geometry/fit_geometry.h"

#include <algorithm>
#include <cmath>

#include "data/projection.h"

namespace FitGeometry {

namespace {

// 1/600000 degree as a whole number, halves to even, held inside 32 bits.
int32_t Sixmillionths(double degrees) {
  // clamp lets a NaN through, and casting one to an integer is undefined.
  if (!std::isfinite(degrees)) return 0;
  // The limit of 3000 degrees gives 1800000000, which still fits in 32 bits.
  const double units = std::nearbyint(std::clamp(degrees, -3000.0, 3000.0) * 600000.0);
  return static_cast<int32_t>(units);
}

int64_t ClampToWorld(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(value, 0.0, Module1::kWorldUnits)));
}

}  // namespace

int32_t ZoomForBox(const WorldBox& box, int64_t width, int64_t height) {
  // An empty or reversed box, or a view without size, would break the division or the logarithm
  // below.
  if (!(box.maxX > box.minX && box.maxY > box.minY) || width <= 0 || height <= 0) return kDefaultZoom;
  const double rx = double(box.maxX - box.minX) / double(width);
  const double ry = double(box.maxY - box.minY) / double(height);
  // The larger ratio of units per pixel decides, so the box fits both ways. For r = 1000,
  // floor(-9.97) + 22 = 12, where a pixel covers 1024 units.
  const double r = rx > ry ? rx : ry;
  const double zoom = std::floor(-std::log(r) / std::log(2.0)) + 22;
  return static_cast<int32_t>(std::clamp(zoom, 0.0, double(kMaxFitZoom)));
}

int32_t Middle(int64_t low, int64_t high) {
  return static_cast<int32_t>(std::nearbyint(double(low) / 2 + double(high) / 2));
}

// Pixels are offsets from centrePixel: with centerX 1000, 4 units per pixel and hw 100, pixel 150
// becomes 1200.
WorldBox PixelBoxToWorld(const std::array<double, 4>& box, int64_t centerX, int64_t centerY, int64_t unitsPerPixel,
                         QPoint centrePixel) {
  const int64_t hw = centrePixel.x();
  const int64_t hh = centrePixel.y();
  const double upp = double(unitsPerPixel);
  return {ClampToWorld(centerX + upp * (box[0] - hw)), ClampToWorld(centerX + upp * (box[1] - hw)),
          ClampToWorld(centerY + upp * (box[2] - hh)), ClampToWorld(centerY + upp * (box[3] - hh))};
}

WorldBox DegreeBoxToWorld(const std::array<double, 4>& box) {
  WorldBox w;
  // The lower latitude gives the larger Y, hence box[0] goes to maxY.
  w.maxY = Module1::LatitudeToY(Sixmillionths(box[0]));
  w.minY = Module1::LatitudeToY(Sixmillionths(box[1]));
  w.minX = Module1::LongitudeToX(Sixmillionths(box[2]));
  w.maxX = Module1::LongitudeToX(Sixmillionths(box[3]));
  return w;
}

QString Degrees(double value) {
  // Padding the absolute value keeps the sign in front of the zeros: 7.5 becomes "+007.500000".
  const QString digits = QString::number(std::fabs(value), 'f', 6).rightJustified(10, QLatin1Char('0'));
  return (value < 0 ? QLatin1Char('-') : QLatin1Char('+')) + digits;
}

QString PositionText(double lat, double lon) { return Degrees(lat) + Degrees(lon); }

QString FitText(int32_t zoom, double lat, double lon) {
  return QString::number(std::clamp(zoom, 0, kMaxFitZoom)).rightJustified(2, QLatin1Char('0')) + PositionText(lat, lon);
}

}  // namespace FitGeometry
