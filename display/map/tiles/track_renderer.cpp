/*
 * Places each unit's points in pixels and writes marks, segments, rings and markers into the
 * caller's TrackLayers. Render and Append both end in Draw, which runs DrawTrack for the units in
 * input order and stamps the end markers after all of them. DrawTrack walks a whole track even
 * when only its tail is drawn, because ranking, ring lists and the join to the last old point need
 * the earlier points. Append must remove moved markers before Draw, since Draw puts back the
 * pixels that other markers shared with them.
 */
#include "map/tiles/track_renderer.h"

#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint8_t kRed = 1;
constexpr int32_t kReceivedMarkBit = 1 << 10;
constexpr int32_t kNotReceivedMarkBit = 1 << 11;
// Nine bits give speeds 0 to 511, so the guard's 512 in the ranking stays above every point.
constexpr int32_t kSpeedBits = 0x1FF;
constexpr int64_t kPhaseBias = (int64_t{1} << 30) - 1;

// Phase 0 to 3 of the line pattern, taken from the absolute pixel and not from the segment's
// start. The bias is 3 modulo 4: step 1 at 5 gives (5 + 3) % 4 = 0, step -1 at 5 gives 2. C++
// remainders keep the sign, hence the correction for sums below zero.
int PhaseOf(int64_t step, int64_t at) {
  const int64_t m = (step * at + kPhaseBias) % 4;
  return static_cast<int>(m < 0 ? m + 4 : m);
}

}  // namespace

TrackRenderer::TrackRenderer(const RenderView& view, const DrawingTables& tables, TrackLayers& layers)
    : view_(view),
      tables_(tables),
      layers_(layers),
      centre_{view.centerX / view.unitsPerPixel, view.centerY / view.unitsPerPixel} {
  // A power of two shares no bit with the number below it; for other scales shift_ stays -1 and
  // PixelOf divides.
  if (view_.unitsPerPixel > 0 && (view_.unitsPerPixel & (view_.unitsPerPixel - 1)) == 0)
    shift_ = std::countr_zero(static_cast<uint64_t>(view_.unitsPerPixel));
}

TrackRenderer::Pixel TrackRenderer::PixelOf(const TrackPoint& point) const {
  // Integer division truncating toward zero, as the world-to-pixel rule asks; every point is
  // placed at each render, so a power of two is a shift (negatives rounded up first).
  const int64_t x = point.x, y = point.y;
  if (shift_ >= 0) {
    // With shift 3, x = -9 becomes (-9 + 7) >> 3 = -1, as -9 / 8 does; a bare shift would give -2.
    const int64_t bias = (int64_t{1} << shift_) - 1;
    return {(x + ((x >> 63) & bias)) >> shift_, (y + ((y >> 63) & bias)) >> shift_};
  }
  return {x / view_.unitsPerPixel, y / view_.unitsPerPixel};
}

bool TrackRenderer::InWindow(Pixel p) const {
  // The bounds count from the centre and are strict: width 1000 admits offsets up to 1255 pixels
  // either way.
  return std::llabs(p.x - centre_.x) < view_.width + 256 && std::llabs(p.y - centre_.y) < view_.height + 256;
}

bool DrawingWindowCovers(const RenderView& drawn, const RenderView& shown) {
  if (drawn.unitsPerPixel != shown.unitsPerPixel) return false;
  const int64_t dx = std::llabs(shown.centerX / shown.unitsPerPixel - drawn.centerX / drawn.unitsPerPixel);
  const int64_t dy = std::llabs(shown.centerY / shown.unitsPerPixel - drawn.centerY / drawn.unitsPerPixel);
  // The same bounds as InWindow: the farthest shown pixel must still be inside.
  return dx + (shown.width + 1) / 2 < drawn.width + 256 && dy + (shown.height + 1) / 2 < drawn.height + 256;
}

RenderByProducts TrackRenderer::Render(std::span<const TrackInput> units) { return Draw(units, {}); }

RenderByProducts TrackRenderer::Append(std::span<const TrackInput> units, std::span<const size_t> drawn) {
  // A newest-point marker that moved leaves its old place; markers of other units that shared
  // pixels with it are stamped again below.
  for (size_t k = 0; k < units.size() && k < drawn.size(); ++k) {
    const size_t old = drawn[k];
    // A unit drawn with one point had only the first-point marker, which stays; without new points
    // the newest marker has not moved.
    if (old >= 2 && units[k].points.size() > old) {
      const Pixel p = PixelOf(units[k].points[old - 1]);
      if (InWindow(p)) Stamp(p, tables_.marker, TrackLayers::kNewestMarker, false);
    }
  }
  return Draw(units, drawn);
}

RenderByProducts TrackRenderer::Draw(std::span<const TrackInput> units, std::span<const size_t> drawn) {
  RenderByProducts out;
  // The filler of speed 0 ends the table until 21 points are ranked, so Rank passes over points of
  // speed 0.
  out.maxSpeed = {{0, 512, 0}, {0, 0, 0}};
  out.newestTime.resize(units.size());
  for (size_t k = 0; k < units.size(); ++k) {
    if (!units[k].points.empty()) out.newestTime[k] = units[k].points.back().time;
    DrawTrack(units[k], k, k < drawn.size() ? drawn[k] : 0, out);
  }
  // Only the markers need placing again: a unit with one point has its green marker only.
  for (const TrackInput& unit : units) {
    const size_t n = unit.points.size();
    if (n < 1) continue;
    for (const size_t column : {size_t{1}, n}) {
      const Pixel p = PixelOf(unit.points[column - 1]);
      if (!InWindow(p)) continue;
      Stamp(p, tables_.marker, column == 1 ? TrackLayers::kFirstMarker : TrackLayers::kNewestMarker, true);
    }
  }
  return out;
}

void TrackRenderer::DrawTrack(const TrackInput& unit, size_t order, size_t from, RenderByProducts& out) {
  const auto points = unit.points;
  if (points.empty()) return;
  // The first point is its own predecessor, and Segment draws nothing between equal pixels.
  Pixel previous = PixelOf(points[0]);
  bool previousInside = InWindow(previous);
  for (size_t i = 0; i < points.size(); ++i) {
    const Pixel p = PixelOf(points[i]);
    const bool inside = InWindow(p);
    if (inside) {
      const int32_t speedHeading = points[i].speedHeading;
      // A clear bit, not a set one, asks for the ring.
      const bool blue = view_.blueRings && !(speedHeading & kReceivedMarkBit);
      const bool red = view_.redRings && !(speedHeading & kNotReceivedMarkBit);
      if (blue) out.blueRingPoints.emplace_back(p.x, p.y);
      if (red) out.redRingPoints.emplace_back(p.x, p.y);
      Rank(speedHeading & kSpeedBits, static_cast<int32_t>(i + 1), unit.menuIndex, out.maxSpeed);
      if (i >= from) {
        Mark(p, order);
        // Both ends must be inside the window, so a point entering it gets its mark but no line.
        if (previousInside) Segment(p, previous, order);
        if (blue) Stamp(p, tables_.blueRing, TrackLayers::kBlueRing, true);
        if (red) Stamp(p, tables_.redRing, TrackLayers::kRedRing, true);
      }
    }
    previous = p;
    previousInside = inside;
  }
}

void TrackRenderer::Mark(Pixel p, size_t order) {
  layers_.Track(p.x, p.y, kRed, order);
  for (const int d : {-2, -1, 1, 2}) layers_.Track(p.x + d, p.y, kRed, order);
  for (const int d : {-2, -1, 1, 2}) layers_.Track(p.x, p.y + d, kRed, order);
}

// Walks the longer axis one pixel at a time, leaving out both ends, which have their marks. From
// (10,10) to (14,12) the centre pixels are (11,10), (12,11) and (13,12): in the default rounding
// mode nearbyint takes ties to even, so 0.5 gives 0 and 1.5 gives 2.
void TrackRenderer::Segment(Pixel newer, Pixel older, size_t order) {
  const int64_t dx = older.x - newer.x, dy = older.y - newer.y;
  const auto& codes = tables_.lineCodes;
  if (std::llabs(dx) > std::llabs(dy)) {
    const int64_t s = dx > 0 ? 1 : -1;
    for (int64_t u = newer.x + s; u != older.x; u += s) {
      const int64_t v = newer.y + static_cast<int64_t>(std::nearbyint(double(dy) * double(u - newer.x) / double(dx)));
      const int phase = PhaseOf(s, u);
      layers_.Track(u, v, static_cast<uint8_t>(codes[0][phase]), order);
      layers_.Track(u, v + 1, static_cast<uint8_t>(codes[1][phase]), order);
      layers_.Track(u, v - 1, static_cast<uint8_t>(codes[1][phase]), order);
    }
  } else if (dy != 0) {
    // Exact diagonals come here too. A zero dy in this branch means dx is zero as well, so the
    // test above also prevents a division by zero.
    const int64_t s = dy > 0 ? 1 : -1;
    for (int64_t v = newer.y + s; v != older.y; v += s) {
      const int64_t u = newer.x + static_cast<int64_t>(std::nearbyint(double(dx) * double(v - newer.y) / double(dy)));
      const int phase = PhaseOf(s, v);
      layers_.Track(u, v, static_cast<uint8_t>(codes[0][phase]), order);
      layers_.Track(u + 1, v, static_cast<uint8_t>(codes[1][phase]), order);
      layers_.Track(u - 1, v, static_cast<uint8_t>(codes[1][phase]), order);
    }
  }
}

void TrackRenderer::Rank(int32_t speed, int32_t column, int32_t menuIndex, std::vector<SpeedEntry>& table) {
  if (speed <= table.back().speed) return;
  // Slide slower (and equal) entries down; the new point goes before its equals.
  table.push_back(table.back());
  // The copied last entry leaves this place free. Adding 70 to 512, 50, 0 moves 50 down and gives
  // 512, 70, 50, 0. Once the table is full, the copy is what the resize cuts off.
  size_t j = table.size() - 2;
  while (j > 1 && !(speed < table[j - 1].speed)) {
    table[j] = table[j - 1];
    --j;
  }
  table[j] = {column, speed, menuIndex};
  if (table.size() > kMaxRanked + 1) table.resize(kMaxRanked + 1);
}

void TrackRenderer::Stamp(Pixel p, std::span<const Module1::Offset> pattern, TrackLayers::Layer layer, bool on) {
  for (const auto& [dx, dy] : pattern)
    on ? layers_.Add(p.x + dx, p.y + dy, layer) : layers_.Remove(p.x + dx, p.y + dy, layer);
}
