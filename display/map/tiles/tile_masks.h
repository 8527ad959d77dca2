#pragma once
// The pixel codes of one render's overlay tiles: one 256 x 256 byte mask per tile that received
// a pixel, found by its integer (column, row), kept in order of creation. Pixel codes: 0
// transparent, 1 red, 2 white, 3 black, 4 blue, 5 green, 6 magenta.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TileMasks {
 public:
  static constexpr int kTileSize = 256;
  using Mask = std::array<uint8_t, kTileSize * kTileSize>;  // row-major: [row * 256 + column]

  struct Tile {
    int64_t column = 0;
    int64_t row = 0;
    std::unique_ptr<Mask> mask;
  };

  void Clear();
  // A later write to a pixel replaces an earlier one. A pixel with a negative coordinate has no
  // tile of its own and is dropped.
  void Set(int64_t x, int64_t y, uint8_t code) {
    if (x < 0 || y < 0) return;
    const uint64_t key = KeyOf(x >> 8, y >> 8);
    if (key != lastKey_ || !last_) last_ = &Find(key, x >> 8, y >> 8);
    (*last_)[static_cast<size_t>((y & 255) * kTileSize + (x & 255))] = code;
  }
  uint8_t Get(int64_t x, int64_t y) const;
  // The mask of a tile, nullptr when it has none; adding one keeps the order of creation.
  Mask* MaskAt(int64_t column, int64_t row);
  Mask& AddMask(int64_t column, int64_t row) { return *(last_ = &Find(KeyOf(column, row), column, row)); }
  void RemoveMask(int64_t column, int64_t row);

  int Count() const { return static_cast<int>(tiles_.size()); }
  const std::vector<Tile>& Tiles() const { return tiles_; }

 private:
  static uint64_t KeyOf(int64_t column, int64_t row) {
    return (static_cast<uint64_t>(column) << 32) | static_cast<uint64_t>(row);
  }
  Mask& Find(uint64_t key, int64_t column, int64_t row);

  std::vector<Tile> tiles_;
  std::unordered_map<uint64_t, int> index_;  // (column << 32 | row) -> place in tiles_
  uint64_t lastKey_ = 0;
  Mask* last_ = nullptr;
};
