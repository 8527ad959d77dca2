#include "map/tiles/tile_masks.h"

void TileMasks::Clear() {
  tiles_.clear();
  index_.clear();
  last_ = nullptr;
}

TileMasks::Mask& TileMasks::Find(uint64_t key, int64_t column, int64_t row) {
  lastKey_ = key;
  auto [it, added] = index_.try_emplace(key, static_cast<int>(tiles_.size()));
  if (added) tiles_.push_back({column, row, std::make_unique<Mask>()});
  return *tiles_[static_cast<size_t>(it->second)].mask;
}

uint8_t TileMasks::Get(int64_t x, int64_t y) const {
  if (x < 0 || y < 0) return 0;
  const auto it = index_.find((static_cast<uint64_t>(x >> 8) << 32) | static_cast<uint64_t>(y >> 8));
  if (it == index_.end()) return 0;
  return (*tiles_[static_cast<size_t>(it->second)].mask)[static_cast<size_t>((y & 255) * kTileSize + (x & 255))];
}
