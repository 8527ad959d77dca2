#include "map/geometry/map_fit.h"
#include "map/tiles/render_tiles.h"
#include "shell/module1.h"

// What the render reads of the unit data and the options menu.
namespace Module1 {

std::vector<TrackInput> CurrentTracks() { return {}; }

bool ContactPointOption(int Index) { return Index == 0; }

void SetLastDataTimeFromPacked(int, int32_t) {}

bool FirstFitDone() { return false; }

}  // namespace Module1
