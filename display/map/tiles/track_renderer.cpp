#include "map/tiles/track_renderer.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint8_t kRed = 1, kBlue = 4, kGreen = 5, kMagenta = 6;
constexpr int32_t kReceivedMarkBit = 1 << 10;
constexpr int32_t kNotReceivedMarkBit = 1 << 11;
constexpr int32_t kSpeedBits = 0x1FF;
constexpr int64_t kPhaseBias = (int64_t{1} << 30) - 1;

int PhaseOf(int64_t step, int64_t at) {
  const int64_t m = (step * at + kPhaseBias) % 4;
  return static_cast<int>(m < 0 ? m + 4 : m);
}

}  // namespace

TrackRenderer::Pixel TrackRenderer::PixelOf(const TrackPoint& point) const {
  // Integer division truncating toward zero, as the world-to-pixel rule asks.
  return {int64_t{point.x} / view_.unitsPerPixel, int64_t{point.y} / view_.unitsPerPixel};
}

bool TrackRenderer::InWindow(Pixel p) const {
  const int64_t cx = view_.centerX / view_.unitsPerPixel, cy = view_.centerY / view_.unitsPerPixel;
  return std::llabs(p.x - cx) < view_.width + 256 && std::llabs(p.y - cy) < view_.height + 256;
}

bool DrawingWindowCovers(const RenderView& drawn, const RenderView& shown) {
  if (drawn.unitsPerPixel != shown.unitsPerPixel) return false;
  const int64_t dx = std::llabs(shown.centerX / shown.unitsPerPixel - drawn.centerX / drawn.unitsPerPixel);
  const int64_t dy = std::llabs(shown.centerY / shown.unitsPerPixel - drawn.centerY / drawn.unitsPerPixel);
  // The same bounds as InWindow: the farthest shown pixel must still be inside.
  return dx + (shown.width + 1) / 2 < drawn.width + 256 && dy + (shown.height + 1) / 2 < drawn.height + 256;
}

RenderByProducts TrackRenderer::Render(std::span<const TrackInput> units) {
  RenderByProducts out;
  out.maxSpeed = {{0, 512, 0}, {0, 0, 0}};
  out.newestTime.resize(units.size());
  for (size_t k = 0; k < units.size(); ++k) {
    if (!units[k].points.empty()) out.newestTime[k] = units[k].points.back().time;
    DrawTrack(units[k], out);
  }
  if (view_.blueRings) Stamp(out.blueRingPoints, tables_.blueRing, kBlue);
  if (view_.redRings) Stamp(out.redRingPoints, tables_.redRing, kRed);
  for (const bool newest : {false, true})
    for (const TrackInput& unit : units) {
      const size_t n = unit.points.size();
      if (n < 1) continue;
      const size_t column = newest ? n : 1;
      const Pixel p = PixelOf(unit.points[column - 1]);
      if (!InWindow(p)) continue;
      const uint8_t code = column == 1 ? kGreen : kMagenta;
      for (const auto& [dx, dy] : tables_.marker) masks_.Set(p.x + dx, p.y + dy, code);
    }
  return out;
}

void TrackRenderer::DrawTrack(const TrackInput& unit, RenderByProducts& out) {
  const auto points = unit.points;
  if (points.empty()) return;
  Pixel previous = PixelOf(points[0]);
  bool previousInside = InWindow(previous);
  for (size_t i = 0; i < points.size(); ++i) {
    const Pixel p = PixelOf(points[i]);
    const bool inside = InWindow(p);
    if (inside) {
      const int32_t speedHeading = points[i].speedHeading;
      if (view_.blueRings && !(speedHeading & kReceivedMarkBit)) out.blueRingPoints.emplace_back(p.x, p.y);
      if (view_.redRings && !(speedHeading & kNotReceivedMarkBit)) out.redRingPoints.emplace_back(p.x, p.y);
      Rank(speedHeading & kSpeedBits, static_cast<int32_t>(i + 1), unit.menuIndex, out.maxSpeed);
      Mark(p);
      if (previousInside) Segment(p, previous);
    }
    previous = p;
    previousInside = inside;
  }
}

void TrackRenderer::Mark(Pixel p) {
  masks_.Set(p.x, p.y, kRed);
  for (const int d : {-2, -1, 1, 2}) masks_.Set(p.x + d, p.y, kRed);
  for (const int d : {-2, -1, 1, 2}) masks_.Set(p.x, p.y + d, kRed);
}

void TrackRenderer::Segment(Pixel newer, Pixel older) {
  const int64_t dx = older.x - newer.x, dy = older.y - newer.y;
  const auto& codes = tables_.lineCodes;
  if (std::llabs(dx) > std::llabs(dy)) {
    const int64_t s = dx > 0 ? 1 : -1;
    for (int64_t u = newer.x + s; u != older.x; u += s) {
      const int64_t v = newer.y + static_cast<int64_t>(std::nearbyint(double(dy) * double(u - newer.x) / double(dx)));
      const int phase = PhaseOf(s, u);
      masks_.Set(u, v, static_cast<uint8_t>(codes[0][phase]));
      masks_.Set(u, v + 1, static_cast<uint8_t>(codes[1][phase]));
      masks_.Set(u, v - 1, static_cast<uint8_t>(codes[1][phase]));
    }
  } else if (dy != 0) {
    const int64_t s = dy > 0 ? 1 : -1;
    for (int64_t v = newer.y + s; v != older.y; v += s) {
      const int64_t u = newer.x + static_cast<int64_t>(std::nearbyint(double(dx) * double(v - newer.y) / double(dy)));
      const int phase = PhaseOf(s, v);
      masks_.Set(u, v, static_cast<uint8_t>(codes[0][phase]));
      masks_.Set(u + 1, v, static_cast<uint8_t>(codes[1][phase]));
      masks_.Set(u - 1, v, static_cast<uint8_t>(codes[1][phase]));
    }
  }
}

void TrackRenderer::Rank(int32_t speed, int32_t column, int32_t menuIndex, std::vector<SpeedEntry>& table) {
  if (speed <= table.back().speed) return;
  // Slide slower (and equal) entries down; the new point goes before its equals.
  table.push_back(table.back());
  size_t j = table.size() - 2;
  while (j > 1 && !(speed < table[j - 1].speed)) {
    table[j] = table[j - 1];
    --j;
  }
  table[j] = {column, speed, menuIndex};
  if (table.size() > kMaxRanked + 1) table.resize(kMaxRanked + 1);
}

void TrackRenderer::Stamp(std::span<const std::pair<int64_t, int64_t>> points, std::span<const Module1::Offset> pattern,
                          uint8_t code) {
  for (const auto& [x, y] : points)
    for (const auto& [dx, dy] : pattern) masks_.Set(x + dx, y + dy, code);
}
