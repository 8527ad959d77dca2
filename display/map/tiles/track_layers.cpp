/*
 * Keeps each overlay pixel as one byte of track code and layer bits, and turns it into a single
 * code on demand. Track and Change find the tile through TileOf and put it in changed_ once,
 * guarded by its changed flag; Compose works through that list, updates the masks and empties it.
 */
#include "map/tiles/track_layers.h"

#include <algorithm>
#include <cstring>

void TrackLayers::Clear() {
  tiles_.clear();
  changed_.clear();
  last_ = nullptr;
}

TrackLayers::Tile* TrackLayers::TileOf(int64_t x, int64_t y, bool create) {
  if (x < 0 || y < 0) return nullptr;  // as in TileMasks: no tile of its own
  const uint64_t key = (static_cast<uint64_t>(x >> 8) << 32) | static_cast<uint64_t>(y >> 8);
  if (last_ && key == lastKey_) return last_;
  auto it = tiles_.find(key);
  if (it == tiles_.end()) {
    if (!create) return nullptr;
    // The tile is held by pointer, so last_ and the entries of changed_ stay valid while the map
    // grows, until Clear.
    auto tile = std::make_unique<Tile>();
    tile->column = x >> 8;
    tile->row = y >> 8;
    it = tiles_.emplace(key, std::move(tile)).first;
  }
  lastKey_ = key;
  last_ = it->second.get();
  return last_;
}

void TrackLayers::Track(int64_t x, int64_t y, uint8_t code, size_t unit) {
  Tile* tile = TileOf(x, y, true);
  if (!tile) return;
  const size_t at = static_cast<size_t>((y & 255) * TileMasks::kTileSize + (x & 255));
  const auto owner = static_cast<uint16_t>(std::min(unit, kMaxUnits));
  uint8_t& pixel = tile->pixels[at];
  // An empty pixel names unit 0, which any unit may replace.
  if ((pixel & kCodeBits) != 0 && owner < tile->units[at]) return;
  // The layer bits stay: 9 (blue ring, code 1) drawn with code 2 becomes 10.
  const auto drawn = static_cast<uint8_t>((pixel & ~kCodeBits) | (code & kCodeBits));
  if (drawn == pixel && tile->units[at] == owner) return;
  pixel = drawn;
  tile->units[at] = owner;
  if (!tile->changed) {
    tile->changed = true;
    changed_.push_back(tile);
  }
}

void TrackLayers::Change(int64_t x, int64_t y, Layer layer, bool on) {
  // Taking a layer away never creates a tile.
  Tile* tile = TileOf(x, y, on);
  if (!tile) return;
  uint8_t& pixel = tile->pixels[static_cast<size_t>((y & 255) * TileMasks::kTileSize + (x & 255))];
  const auto drawn = static_cast<uint8_t>(on ? pixel | layer : pixel & ~layer);
  if (drawn == pixel) return;
  pixel = drawn;
  if (!tile->changed) {
    tile->changed = true;
    changed_.push_back(tile);
  }
}

std::vector<std::pair<int64_t, int64_t>> TrackLayers::Compose(TileMasks& masks) {
  std::vector<std::pair<int64_t, int64_t>> out;
  TileMasks::Mask composed;
  for (Tile* tile : changed_) {
    tile->changed = false;
    bool any = false;
    for (size_t i = 0; i < composed.size(); ++i) {
      // A value of 26 is red ring 16 + blue ring 8 + track code 2, and gives 1.
      const uint8_t p = tile->pixels[i];
      // The later layer wins: newest markers, first markers, red rings, blue rings, tracks.
      const uint8_t code = (p & kNewestMarker)  ? 6
                           : (p & kFirstMarker) ? 5
                           : (p & kRedRing)     ? 1
                           : (p & kBlueRing)    ? 4
                                                : p & kCodeBits;
      composed[i] = code;
      any |= code != 0;
    }
    TileMasks::Mask* mask = masks.MaskAt(tile->column, tile->row);
    if (!any) {
      if (mask) {
        masks.RemoveMask(tile->column, tile->row);
        out.emplace_back(tile->column, tile->row);
      }
      continue;
    }
    // A change hidden under a later layer leaves the same codes, so the tile is not reported.
    if (mask && std::memcmp(mask->data(), composed.data(), composed.size()) == 0) continue;
    if (!mask) mask = &masks.AddMask(tile->column, tile->row);
    *mask = composed;
    out.emplace_back(tile->column, tile->row);
  }
  changed_.clear();
  return out;
}
