/*
 * Keeps the masks in a vector in order of creation, with a hash index from a tile's key to its
 * place there. Set goes through Find only when the tile differs from the last one.
 */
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
  const auto it = index_.find(KeyOf(x >> 8, y >> 8));
  if (it == index_.end()) return 0;
  return (*tiles_[static_cast<size_t>(it->second)].mask)[static_cast<size_t>((y & 255) * kTileSize + (x & 255))];
}

TileMasks::Mask* TileMasks::MaskAt(int64_t column, int64_t row) {
  const auto it = index_.find(KeyOf(column, row));
  return it == index_.end() ? nullptr : tiles_[static_cast<size_t>(it->second)].mask.get();
}

void TileMasks::RemoveMask(int64_t column, int64_t row) {
  const auto it = index_.find(KeyOf(column, row));
  if (it == index_.end()) return;
  tiles_.erase(tiles_.begin() + it->second);
  // Later tiles have moved down one place, so the index is rebuilt: removing place 1 of 4 turns 2
  // and 3 into 1 and 2.
  index_.clear();
  for (size_t i = 0; i < tiles_.size(); ++i)
    index_.emplace(KeyOf(tiles_[i].column, tiles_[i].row), static_cast<int>(i));
  // It may point to the mask just freed.
  last_ = nullptr;
}
