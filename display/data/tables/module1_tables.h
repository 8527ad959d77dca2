#pragma once
// Module1 procedures of the highlight box and the data point tables.
#include <cstdint>
#include <vector>

#include "data/tables/nearby_points.h"

namespace Module1 {

// Frames point DPIndex of slot Slot on the map for a second (nothing for a slot or point that
// does not exist). HideBox (shell/module1.h) removes it and closes the point list.
void ShowBox(int32_t Slot, int32_t DPIndex);
// The ten points nearest the world place (X, Y) in the point list window.
void ShowNearbyDPs(int32_t X, int32_t Y);
void FillNearbyDPTable(const std::vector<PointListRow>& List);

}  // namespace Module1
