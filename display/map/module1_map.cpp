/*
 * Puts the map's shared variables, including those of the tile renderer, back to their starting
 * values so that no view, waiting fit or drawn tile outlives a test.
 */
#include "map/module1_map.h"

#include "map/tiles/render_tiles.h"

namespace Module1 {

void ResetMap() {
  BoxMinX = BoxMaxX = BoxMinY = BoxMaxY = 0;
  CenterX = CenterY = 0;
  FitZoom = 0;
  PendingPageFit.clear();
  LastPageFit.clear();
  PageSignalPrefix.clear();
  ZoneEditPending = false;
  ZoneEditAction.clear();
  ZoneEditTarget.clear();
  TileMask.Clear();
  TileCount = 0;
  TileFiles.clear();
  TileEncodeThreads = 0;
  DrawnView.reset();
  TileLayers.Clear();
  DrawnTracks.clear();
}

}  // namespace Module1
