#pragma once
// The whole overlay render: empty the tile folders, draw every enabled unit at the map's zoom,
// write the tiles, then tell the page the new generation ("TxtR").
#include <span>

#include "map/tiles/track_renderer.h"

struct RenderTimes {
  double masksSeconds = 0;  // drawing (steps 1 to 8)
  double filesSeconds = 0;  // writing the files (step 9)
};

namespace Module1 {
// Renders the given units (slot order) in the given view; the by-products go to Module1.
RenderTimes RenderTracks(std::span<const TrackInput> units, const RenderView& view);
// The units of the unit data, the view of the page and the contact-point options.
std::vector<TrackInput> CurrentTracks();
RenderView CurrentRenderView();
// The check mark of a contact-point option (0 blue rings, 1 red rings).
bool ContactPointOption(int Index);
// LastDataTime(slot) from a unit's newest packed time; a time that is no date leaves it.
void SetLastDataTimeFromPacked(int slot, int32_t packedTime);
}  // namespace Module1
