/*
 * Renders the unit tracks to overlay tile files, either from nothing or by adding new points to
 * the last render. RenderTracks asks DrawnOnto which way to go, lets TrackRenderer draw into
 * TileLayers, composes those into TileMask and has SaveTiles write the tiles that need a file.
 * Module1 globals carry state from one render to the next: DrawnView, DrawnZoom and DrawnTracks
 * describe what was drawn, and TileFiles maps a tile's key to its file name. They are compared
 * first and overwritten afterwards, so the order of steps matters.
 */
#include "map/tiles/render_tiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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
    // Ring points start at column 1 and column 0 is left unfilled: two points make columns 0 to 2,
    // and an empty list still has column 0.
    target = LongArray2D(1, 2, 0, static_cast<int>(points.size()));
    for (size_t j = 0; j < points.size(); ++j) {
      target.At(1, static_cast<int>(j + 1)) = static_cast<int32_t>(points[j].first);
      target.At(2, static_cast<int>(j + 1)) = static_cast<int32_t>(points[j].second);
    }
  };
  keepRings(BlueRingPoints, made.blueRingPoints);
  keepRings(RedRingPoints, made.redRingPoints);
  // Slots count from 1, so the unit at index 0 goes to slot 1; a unit without a newest time keeps
  // the one it had.
  for (size_t k = 0; k < units.size() && k < made.newestTime.size(); ++k)
    if (made.newestTime[k]) SetLastDataTimeFromPacked(static_cast<int>(k + 1), *made.newestTime[k]);
}

// The same drawing window at the same zoom, the same units, and every track only grew since the
// last render: its layers take the new points alone.
bool DrawnOnto(std::span<const TrackInput> units, const RenderView& view) {
  if (!DrawnView || DrawnZoom != MapZoom || units.size() != DrawnTracks.size() || units.size() > TrackLayers::kMaxUnits)
    return false;
  const RenderView& last = *DrawnView;
  if (last.unitsPerPixel != view.unitsPerPixel || last.width != view.width || last.height != view.height ||
      last.blueRings != view.blueRings || last.redRings != view.redRings ||
      last.centerX / last.unitsPerPixel != view.centerX / view.unitsPerPixel ||
      last.centerY / last.unitsPerPixel != view.centerY / view.unitsPerPixel)
    return false;
  for (size_t k = 0; k < units.size(); ++k) {
    const DrawnTrack& track = DrawnTracks[k];
    const auto points = units[k].points;
    if (units[k].menuIndex != track.menuIndex || points.size() < track.count) return false;
    // The old newest point must still sit at its old place: a track drawn with 5 points that now
    // has 8 is checked at index 4. A track that was empty has no ends to compare.
    if (track.count > 0 && (points.front() != track.first || points[track.count - 1] != track.newest)) return false;
  }
  return true;
}

void KeepDrawnTracks(std::span<const TrackInput> units) {
  DrawnTracks.assign(units.size(), {});
  for (size_t k = 0; k < units.size(); ++k) {
    const auto points = units[k].points;
    DrawnTracks[k] = {points.size(), points.empty() ? TrackPoint{} : points.front(),
                      points.empty() ? TrackPoint{} : points.back(), units[k].menuIndex};
  }
}

}  // namespace

RenderTimes RenderTracks(std::span<const TrackInput> units, const RenderView& view) {
  QElapsedTimer clock;
  clock.start();
  RenderTimes times;
  // This must run before DrawnView, DrawnZoom and DrawnTracks are overwritten below, or the new
  // view would be compared with itself.
  const bool append = DrawnOnto(units, view);
  std::vector<size_t> drawn;
  if (append)
    for (const DrawnTrack& track : DrawnTracks) drawn.push_back(track.count);
  // The page may still show any file the last render left, whatever its generation.
  QSet<QString> shown;
  // A file name begins with the four digits of its generation. They are collected before a full
  // render clears TileFiles.
  for (const QString& name : std::as_const(TileFiles)) shown.insert(name.left(4));
  if (!append) {
    // A folder that was never set must not turn the pattern into the working folder's files.
    if (!TilesFolder.isEmpty()) Library::DeleteFiles(TilesFolder + QStringLiteral("*"));
    TileLayers.Clear();
    TileMask.Clear();
    TileFiles.clear();
  }
  if (!TilesZonesFolder.isEmpty()) Library::DeleteFiles(TilesZonesFolder + QStringLiteral("*"));
  // The number wraps from 65535 to 0 and steps on past any generation still in shown: with "0000"
  // there, 65535 is followed by 1.
  do TileGeneration = (TileGeneration + 1) % 65536;
  while (shown.contains(Library::HexPad(TileGeneration, 4)));

  const DrawingTables tables = CurrentDrawingTables();
  DrawnView = view;
  DrawnZoom = MapZoom;
  TrackRenderer renderer(view, tables, TileLayers);
  const RenderByProducts made = append ? renderer.Append(units, drawn) : renderer.Render(units);
  // Compose returns the tiles whose visible pixels changed, including those that lost their mask.
  const std::vector<std::pair<int64_t, int64_t>> changed = TileLayers.Compose(TileMask);
  KeepByProducts(made, units);
  KeepDrawnTracks(units);
  TileCount = TileMask.Count();
  times.masksSeconds = clock.nsecsElapsed() / 1e9;

  clock.restart();
  QString changes = QStringLiteral("*");
  if (!TilesFolder.isEmpty()) {
    // The tiles that keep their file: unchanged, and the file still there.
    QSet<QString> changedKeys;
    // Dropping the generation leaves 14 digits for zoom, column and row, so a tile has the same
    // key in every render: zoom 10, column 3, row 5 is "0A000003000005".
    for (const auto& [column, row] : changed) changedKeys.insert(TileFiles::TileKey(0, MapZoom, column, row).mid(4));
    QHash<QString, QString> kept;
    std::vector<const TileMasks::Tile*> toWrite;
    for (const TileMasks::Tile& tile : TileMask.Tiles()) {
      const QString key = TileFiles::TileKey(0, MapZoom, tile.column, tile.row).mid(4);
      const QString name = TileFiles.value(key);
      // After a full render's clearing TileFiles is empty, so every tile is written. In an append
      // an unchanged tile is written too when its file is gone.
      if (!changedKeys.contains(key) && !name.isEmpty() && QFileInfo::exists(TilesFolder + name))
        kept.insert(key, name);
      else
        toWrite.push_back(&tile);
    }
    // SaveTiles adds an entry only for a file it wrote, so a tile whose save failed has no name
    // here and is tried again by the next append.
    TileFiles = kept;
    // This has to come before SaveTiles: the new files are not in keptNames and would be removed
    // with the old ones.
    if (append) {
      QSet<QString> keptNames;
      for (const QString& name : std::as_const(kept)) keptNames.insert(name);
      // Every other file goes, as a full render's emptying would take it; one that will not goes
      // through DeleteFiles, which reports it.
      for (const QString& name : QDir(TilesFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!keptNames.contains(name) && !QFile::remove(TilesFolder + name)) Library::DeleteFiles(TilesFolder + name);
    }
    TileFiles::SaveTiles(toWrite, TileGeneration, MapZoom, TilesFolder, TileEncodeThreads,
                         [](const QString& key, const QString& fileName) { TileFiles.insert(key.mid(4), fileName); });
    for (const TileMasks::Tile* tile : toWrite)
      changedKeys.insert(TileFiles::TileKey(0, MapZoom, tile->column, tile->row).mid(4));
    // The keys are joined without a separator, 14 digits each, so two tiles make 28 characters
    // after the generation. Tiles that lost their mask are named as well; a full render keeps the
    // "*".
    if (append) changes = QStringList(changedKeys.begin(), changedKeys.end()).join(QString());
  }
  times.filesSeconds = clock.nsecsElapsed() / 1e9;
  // The page asks again for the tiles named here only; a page without the field asks for all.
  WritePageField(QStringLiteral("TxtRC"), Library::HexPad(TileGeneration, 4) + changes);
  WritePageField(QStringLiteral("TxtR"), Library::HexPad(TileGeneration, 4));
  return times;
}

RenderView CurrentRenderView() {
  RenderView view;
  // DrawnOnto divides by this value, so it must not be zero.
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
  // Before the first render there is no drawing window to leave, and nothing happens.
  if (DrawnView && !DrawingWindowCovers(*DrawnView, CurrentRenderView())) RenderTiles();
}

void RenderTiles() {
  const std::vector<TrackInput> units = CurrentTracks();
  RenderTracks(units, CurrentRenderView());
}

}  // namespace Module1
