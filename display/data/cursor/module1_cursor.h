#pragma once
// Module1 procedures and hooks of the time cursor.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Module1 {

// Moves every slot's frame, info box and pointer to its newest point at or before the step that
// window x X selects (steps spread evenly over the window, oldest at the left).
void ShowTimeCursor(int16_t X);
// Shows the cursor again where it was last shown, after the map's view or size changed; does
// nothing before the cursor was first shown.
void FollowTimeCursor();

// The step (1..L, 0 when L is 0) that window x X selects in a window W pixels wide; none when
// the window is 40 pixels wide (no range between the margins).
std::optional<int> TimeCursorStep(int X, int W, int L);

// Stands in for the check mark of formMnu.mnuViewTrackingData when set (tests).
inline std::function<bool()> TrackingDataChecked;

// The unit menu caption of each slot (ID, " - ", description), taken when the slots are made.
inline std::vector<QString> SlotCaptions{QString()};

}  // namespace Module1
