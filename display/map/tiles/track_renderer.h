#pragma once
// Draws the units' tracks into tile layers at one zoom level: point marks and the three-pixel
// track segments of every unit in slot order, then the blue and the red contact rings, then the
// first-point and newest-point markers. Only the drawing window (the browser's size plus a tile
// on every side, around the map centre) is drawn. All pixel arithmetic is 64-bit.
//
// As by-products it ranks the fastest drawn points and reports each unit's newest time. Points
// appended to the tracks of an earlier render of the same view are drawn alone (Append); the
// by-products still come from every point, which costs no drawing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/data_point_array.h"
#include "map/tiles/drawing_tables.h"
#include "map/tiles/track_layers.h"

// One data point as the unit data keeps it (world X and Y).
using TrackPoint = DataPoint;

struct TrackInput {
  std::span<const TrackPoint> points;  // columns 1..n of the unit's array, ascending time
  int32_t menuIndex = 0;               // the unit's place in the unit menu
};

struct RenderView {
  int64_t unitsPerPixel = 1;
  int64_t centerX = 0;  // world units
  int64_t centerY = 0;
  int64_t width = 0;  // browser pixels
  int64_t height = 0;
  bool blueRings = true;  // "Display Sent/Received Points (Blue)"
  bool redRings = false;  // "Display Sent/NOT Received Points (Red)"
};

// True when the drawing window of a render made in `drawn` holds the whole map shown in `shown`:
// same scale, and the shown centre moved by less than the window's margin.
bool DrawingWindowCovers(const RenderView& drawn, const RenderView& shown);

struct SpeedEntry {
  int32_t column = 0;  // the point's column in its unit's array; 0 for the guard and the filler
  int32_t speed = 0;
  int32_t menuIndex = 0;
};

struct RenderByProducts {
  std::vector<SpeedEntry> maxSpeed;  // [0] guard (speed 512), then fastest first, at most 21
  std::vector<std::pair<int64_t, int64_t>> blueRingPoints, redRingPoints;
  std::vector<std::optional<int32_t>> newestTime;  // per unit, in input order; none without points
};

class TrackRenderer {
 public:
  static constexpr int kMaxRanked = 21;

  TrackRenderer(const RenderView& view, const DrawingTables& tables, TrackLayers& layers);

  // Draws everything (the layers are not cleared first).
  RenderByProducts Render(std::span<const TrackInput> units);
  // Draws onto layers that hold this view's render of the first drawn[k] points of each unit:
  // the points after them, and the newest-point markers where they moved.
  RenderByProducts Append(std::span<const TrackInput> units, std::span<const size_t> drawn);

 private:
  struct Pixel {
    int64_t x, y;
  };
  Pixel PixelOf(const TrackPoint& point) const;
  bool InWindow(Pixel p) const;
  RenderByProducts Draw(std::span<const TrackInput> units, std::span<const size_t> drawn);
  // Points from column `from` + 1 on are drawn; every point is ranked and listed for its ring.
  void DrawTrack(const TrackInput& unit, size_t order, size_t from, RenderByProducts& out);
  void Mark(Pixel p, size_t order);
  void Segment(Pixel newer, Pixel older, size_t order);
  void Rank(int32_t speed, int32_t column, int32_t menuIndex, std::vector<SpeedEntry>& table);
  void Stamp(Pixel p, std::span<const Module1::Offset> pattern, TrackLayers::Layer layer, bool on);

  RenderView view_;
  const DrawingTables& tables_;
  TrackLayers& layers_;
  Pixel centre_;    // the map centre's pixel, the middle of the drawing window
  int shift_ = -1;  // log2 of unitsPerPixel when it is a power of two (every zoom's is)
};
