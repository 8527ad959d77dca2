#pragma once
// The map's "Map Updating" notice window, as the unit data and the timeline use it.
#include <QString>

namespace formMapUpdating {
// Shows the window modeless, owned by the main window, with this status text, in front.
void Show(const QString& status);
QString StatusText();
void SetStatusText(const QString& status);
void Hide();
}  // namespace formMapUpdating
