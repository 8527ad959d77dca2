#include "map/tiles/render_tiles.h"

#include <QElapsedTimer>

#include "library.h"
#include "map/bridge/page_fields.h"
#include "map/module1_map.h"
#include "map/tiles/tile_files.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace Module1 {

namespace {

void KeepByProducts(const RenderByProducts& made, std::span<const TrackInput> units) {
  MaxSpeedTable = LongArray2D(1, 3, 0, static_cast<int>(made.maxSpeed.size()) - 1);
  for (size_t j = 0; j < made.maxSpeed.size(); ++j) {
    MaxSpeedTable.At(1, static_cast<int>(j)) = made.maxSpeed[j].column;
    MaxSpeedTable.At(2, static_cast<int>(j)) = made.maxSpeed[j].speed;
    MaxSpeedTable.At(3, static_cast<int>(j)) = made.maxSpeed[j].menuIndex;
  }
  auto keepRings = [](LongArray2D& target, const std::vector<std::pair<int64_t, int64_t>>& points) {
    target = LongArray2D(1, 2, 0, static_cast<int>(points.size()));
    for (size_t j = 0; j < points.size(); ++j) {
      target.At(1, static_cast<int>(j + 1)) = static_cast<int32_t>(points[j].first);
      target.At(2, static_cast<int>(j + 1)) = static_cast<int32_t>(points[j].second);
    }
  };
  keepRings(BlueRingPoints, made.blueRingPoints);
  keepRings(RedRingPoints, made.redRingPoints);
  for (size_t k = 0; k < units.size() && k < made.newestTime.size(); ++k)
    if (made.newestTime[k]) SetLastDataTimeFromPacked(static_cast<int>(k + 1), *made.newestTime[k]);
}

}  // namespace

RenderTimes RenderTracks(std::span<const TrackInput> units, const RenderView& view) {
  QElapsedTimer clock;
  clock.start();
  RenderTimes times;
  // A folder that was never set must not turn the pattern into the working folder's files.
  if (!TilesFolder.isEmpty()) Library::DeleteFiles(TilesFolder + QStringLiteral("*"));
  if (!TilesZonesFolder.isEmpty()) Library::DeleteFiles(TilesZonesFolder + QStringLiteral("*"));
  TileMask.Clear();
  TileFiles.clear();
  TileCount = 0;
  TileGeneration = (TileGeneration + 1) % 65536;

  const DrawingTables tables = CurrentDrawingTables();
  DrawnView = view;
  TrackRenderer renderer(view, tables, TileMask);
  const RenderByProducts made = renderer.Render(units);
  KeepByProducts(made, units);
  TileCount = TileMask.Count();
  times.masksSeconds = clock.nsecsElapsed() / 1e9;

  clock.restart();
  if (!TilesFolder.isEmpty())
    TileFiles::SaveAll(TileMask, TileGeneration, MapZoom, TilesFolder, TileEncodeThreads,
                       [](const QString& key, const QString& fileName) { TileFiles.insert(key.mid(4), fileName); });
  times.filesSeconds = clock.nsecsElapsed() / 1e9;
  WritePageField(QStringLiteral("TxtR"), Library::HexPad(TileGeneration, 4));
  return times;
}

RenderView CurrentRenderView() {
  RenderView view;
  view.unitsPerPixel = UnitsPerPixel > 0 ? UnitsPerPixel : 1;
  view.centerX = CenterX;
  view.centerY = CenterY;
  if (formMain* form = MainForm(); form && form->WB) {
    view.width = form->WB->width();
    view.height = form->WB->height();
  }
  view.blueRings = ContactPointOption(0);
  view.redRings = ContactPointOption(1);
  return view;
}

void RenderTilesIfViewLeftWindow() {
  if (DrawnView && !DrawingWindowCovers(*DrawnView, CurrentRenderView())) RenderTiles();
}

void RenderTiles() {
  const std::vector<TrackInput> units = CurrentTracks();
  RenderTracks(units, CurrentRenderView());
}

}  // namespace Module1
