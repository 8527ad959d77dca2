#pragma once
// The whole overlay render: empty the tile folders, draw every enabled unit at the map's zoom,
// write the tiles, then tell the page the new generation ("TxtR").
//
// When the view, the zoom and the units are those of the last render and every track only grew,
// the new points are drawn onto the last render's layers, and only the tiles whose pixels changed
// get new files; the others keep theirs (and their older generation), so the page, which loads a
// tile only when its answer names another file, redraws only what changed. A new generation never
// takes the number of a file the page may still show.
#include <optional>
#include <span>

#include "map/tiles/track_layers.h"
#include "map/tiles/track_renderer.h"

struct RenderTimes {
  double masksSeconds = 0;  // drawing (steps 1 to 8)
  double filesSeconds = 0;  // writing the files (step 9)
};

// What the last render drew of one unit: its points then, the first and the newest.
struct DrawnTrack {
  size_t count = 0;
  TrackPoint first{}, newest{};
  int32_t menuIndex = 0;
};

namespace Module1 {
// The view of the last render: a centre report outside its drawing window renders again.
inline std::optional<RenderView> DrawnView;
// The last render's layers and units, onto which points that arrived since are drawn.
inline TrackLayers TileLayers;
inline std::vector<DrawnTrack> DrawnTracks;
inline int32_t DrawnZoom = -1;
// Renders the given units (slot order) in the given view; the by-products go to Module1.
RenderTimes RenderTracks(std::span<const TrackInput> units, const RenderView& view);
// The units of the unit data, the view of the page and the contact-point options.
std::vector<TrackInput> CurrentTracks();
RenderView CurrentRenderView();
// Renders again when the page's view has left the drawing window of the last render (the page
// reports a new zoom before the centre that goes with it).
void RenderTilesIfViewLeftWindow();
// The check mark of a contact-point option (0 blue rings, 1 red rings).
bool ContactPointOption(int Index);
// LastDataTime(slot) from a unit's newest packed time; a time that is no date leaves it.
void SetLastDataTimeFromPacked(int slot, int32_t packedTime);
}  // namespace Module1
