/*
 * Turns tile masks into PNG files, several at a time. SaveTiles makes a job with its key for each
 * tile, runs SaveTile on a pool of threads and then goes through the jobs on the caller's thread
 * to count and report them. SaveAll is the same for a whole TileMasks.
 */
#include "map/tiles/tile_files.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <array>

#include "library.h"
#include "message_sink.h"

namespace TileFiles {

// Generation 18, zoom 10, column 300, row 200 gives "0012" + "0A" + "00012C" + "0000C8".
QString TileKey(int32_t generation, int32_t zoom, int64_t column, int64_t row) {
  return Library::HexPad(generation, 4) + Library::HexPad(zoom, 2) + Library::HexPad(static_cast<int32_t>(column), 6) +
         Library::HexPad(static_cast<int32_t>(row), 6);
}

uint32_t ColourOfCode(uint8_t code) {
  static constexpr std::array<uint32_t, 7> kColours = {0x00000000, 0xFFFF0000, 0xFFFFFFFF, 0xFF000000,
                                                       0xFF0000FF, 0xFF00FF00, 0xFFFF00FF};
  // A code above 6 has no entry and comes out transparent.
  return code < kColours.size() ? kColours[code] : 0;
}

SaveOutcome SaveAll(const TileMasks& masks, int32_t generation, int32_t zoom, const QString& folder, int threads,
                    const std::function<void(const QString& key, const QString& fileName)>& onWritten) {
  std::vector<const TileMasks::Tile*> tiles;
  tiles.reserve(masks.Tiles().size());
  for (const TileMasks::Tile& tile : masks.Tiles()) tiles.push_back(&tile);
  return SaveTiles(tiles, generation, zoom, folder, threads, onWritten);
}

SaveOutcome SaveTiles(std::span<const TileMasks::Tile* const> tiles, int32_t generation, int32_t zoom,
                      const QString& folder, int threads,
                      const std::function<void(const QString& key, const QString& fileName)>& onWritten) {
  struct Job {
    const TileMasks::Tile* tile;
    QString key;
    int status = 0;
  };
  std::vector<Job> jobs;
  jobs.reserve(tiles.size());
  for (const TileMasks::Tile* tile : tiles) jobs.push_back({tile, TileKey(generation, zoom, tile->column, tile->row)});

  // Checked before a worker starts, so the messages, one for each tile, come from the caller's
  // thread.
  const int png = cBitmap().ExtensionExists(QStringLiteral("*.png"));
  if (png < 0) {
    for (size_t i = 0; i < jobs.size(); ++i) ShowMessage(QStringLiteral("Error: \"*.png\" extension not supported"));
    return {};
  }
  QThreadPool pool;
  pool.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
  // Each job has its own bitmap and writes only its own status, so the workers need no lock. The
  // call returns when all jobs are done, which keeps the references to jobs and folder valid.
  QtConcurrent::blockingMap(&pool, jobs, [&folder](Job& job) {
    cBitmap bitmap;
    Module1::SaveTile(job.key, *job.tile->mask, bitmap, folder);
    job.status = bitmap.CurErr();
  });
  SaveOutcome outcome;
  // The jobs are in the order of tiles, so lastStatus belongs to the last failing tile in that
  // order, not the last to fail in time.
  for (const Job& job : jobs) {
    if (job.status != 0) {
      outcome.lastStatus = job.status;
      continue;
    }
    ++outcome.written;
    if (onWritten) onWritten(job.key, job.key + QStringLiteral(".png"));
  }
  return outcome;
}

}  // namespace TileFiles

namespace Module1 {

void SaveTile(const QString& key, const TileMasks::Mask& mask, cBitmap& bitmap, const QString& folder) {
  constexpr int kSize = TileMasks::kTileSize;
  if (bitmap.CreateFromScan0(kSize, kSize, kSize * 4, cBitmap::kPixelFormat32bppARGB) != 0) return;
  const int png = bitmap.ExtensionExists(QStringLiteral("*.png"));
  // Whole rows at a time: the same pixels SetPixelLong would set, without a call per pixel.
  QImage& image = bitmap.Image();
  for (int r = 0; r < kSize; ++r) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(r));
    const uint8_t* codes = mask.data() + r * kSize;
    // Code 0 is skipped and leaves the pixel as CreateFromScan0 made it.
    for (int c = 0; c < kSize; ++c)
      if (codes[c] > 0) line[c] = TileFiles::ColourOfCode(codes[c]);
  }
  bitmap.SaveToFile(folder + key + QStringLiteral(".png"), bitmap.EncoderClsid(png), TileFiles::kPngCompressionLevel);
  bitmap.Dispose();
}

}  // namespace Module1
