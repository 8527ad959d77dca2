#pragma once
class formMain;

namespace Module1 {
// Creates the image objects (Gdip, TileBitmap, Graphics on the window, Font), the box zoom's
// controls and timer, and hands the zone commands the degree fit. Form_Load calls it before the
// tile folders are made.
void StartMap(formMain& form);
}  // namespace Module1
