// What the render reads of the unit data and the options menu.
#include "data/module1_data.h"
#include "data/packed_time.h"
#include "map/tiles/render_tiles.h"
#include "run_error.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace Module1 {

std::vector<TrackInput> CurrentTracks() {
  std::vector<TrackInput> units;
  for (int slot = 1; slot <= MUCount && slot < static_cast<int>(DPs.size()); ++slot)
    units.push_back({DPs[static_cast<size_t>(slot)].Points(),
                     slot < static_cast<int>(MUMenuIndex.size()) ? MUMenuIndex[static_cast<size_t>(slot)] : 0});
  return units;
}

bool ContactPointOption(int Index) {
  try {
    return Mnu().mnuOptionsContactPointsArray(Index).Checked();
  } catch (const RunError&) {
    return Index == 0;  // the design's marks when the item is missing
  }
}

void SetLastDataTimeFromPacked(int slot, int32_t packedTime) {
  if (slot < 0 || slot >= static_cast<int>(LastDataTime.size())) return;
  QDateTime local;
  try {
    PackedToText(packedTime, false, local);
  } catch (const RunError&) {
    return;  // a time that makes no date leaves the unit's last time as it was
  }
  LastDataTime[static_cast<size_t>(slot)] = local;
}

}  // namespace Module1
