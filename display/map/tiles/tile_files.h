#pragma once
// Overlay tile files: "<TilesFolder><TileKey>.png", 256 x 256 PNG with alpha. A TileKey is 18
// upper-case hex digits: render generation (4), zoom (2), tile column (6), tile row (6), each
// cut to its last digits (zoom -1 gives "FF").
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "map/image/bitmap.h"
#include "map/tiles/tile_masks.h"

namespace TileFiles {

constexpr int kPngCompressionLevel = 1;  // fast; tiles are mostly transparent runs

QString TileKey(int32_t generation, int32_t zoom, int64_t column, int64_t row);
// The ARGB colour of a pixel code (0 transparent, 1 red ... 6 magenta).
uint32_t ColourOfCode(uint8_t code);

struct SaveOutcome {
  int written = 0;
  int lastStatus = 0;  // the status of the last failing save, else 0
};

// Writes every tile of masks as "<folder><key>.png", on up to `threads` worker threads (0:
// every core) while the caller waits. onWritten(key, fileName) runs on the caller's thread for
// every file written.
SaveOutcome SaveAll(const TileMasks& masks, int32_t generation, int32_t zoom, const QString& folder, int threads,
                    const std::function<void(const QString& key, const QString& fileName)>& onWritten);
// The same for some of the tiles.
SaveOutcome SaveTiles(std::span<const TileMasks::Tile* const> tiles, int32_t generation, int32_t zoom,
                      const QString& folder, int threads,
                      const std::function<void(const QString& key, const QString& fileName)>& onWritten);

}  // namespace TileFiles

namespace Module1 {
// Writes one tile mask to "TilesFolder<key>.png" through the bitmap; failures stay in its status.
void SaveTile(const QString& key, const TileMasks::Mask& mask, cBitmap& bitmap, const QString& folder);
}  // namespace Module1
