#pragma once
// The overlay's pixels kept apart by what drew them, so that points appended to the tracks can be
// drawn alone and the tiles they touch composed again exactly as a render of every point leaves
// them. A render draws, each over the one before: the units' marks and segments in slot order,
// the blue rings, the red rings, the first-point markers, the newest-point markers. Rings and
// markers each have one colour, so those layers are sets of pixels; the track layer keeps for
// each pixel the unit that drew it, and a unit's pixel replaces only its own and earlier units'.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map/tiles/tile_masks.h"

class TrackLayers {
 public:
  enum Layer : uint8_t { kBlueRing = 1 << 3, kRedRing = 1 << 4, kFirstMarker = 1 << 5, kNewestMarker = 1 << 6 };
  // Units a track pixel can name; a render of more units cannot be drawn on later.
  static constexpr size_t kMaxUnits = 65535;

  void Clear();
  // A track pixel (code 1 to 3) of the unit at `unit` in slot order.
  void Track(int64_t x, int64_t y, uint8_t code, size_t unit);
  void Add(int64_t x, int64_t y, Layer layer) { Change(x, y, layer, true); }
  void Remove(int64_t x, int64_t y, Layer layer) { Change(x, y, layer, false); }

  // Composes every tile whose layers changed since the last call into masks: a tile left without
  // a pixel loses its mask. Returns the (column, row) of the masks whose pixels changed.
  std::vector<std::pair<int64_t, int64_t>> Compose(TileMasks& masks);

 private:
  static constexpr int kArea = TileMasks::kTileSize * TileMasks::kTileSize;
  static constexpr uint8_t kCodeBits = 7;
  struct Tile {
    int64_t column = 0, row = 0;
    std::array<uint8_t, kArea> pixels{};  // track code in the low bits, the Layer bits above
    std::array<uint16_t, kArea> units{};  // the unit whose track pixel it is
    bool changed = false;
  };
  Tile* TileOf(int64_t x, int64_t y, bool create);
  void Change(int64_t x, int64_t y, Layer layer, bool on);

  std::unordered_map<uint64_t, std::unique_ptr<Tile>> tiles_;
  std::vector<Tile*> changed_;
  uint64_t lastKey_ = 0;
  Tile* last_ = nullptr;
};
