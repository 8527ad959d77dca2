#pragma once
// The rules of the display's start-up that need no window: where the window goes, the first
// time range, the drawing tables and the demo unit list.
#include <QDateTime>
#include <QString>

namespace StartupRules {

// The unit list of demo mode, in the form of "Mobile Units"; it never reaches the settings.
extern const QString kDemoMUList;

// A stored window value: its number rounded down, never below 0 (RunError 13 when the text is
// not a number).
int PlacementValue(const QString& text);

// The first time range of "On Startup" item index from the local now (a naive wall-clock
// value). Items 0 and 4, and no item (-1), keep start and end.
void FirstTimeRange(int index, const QDateTime& nowLocal, QDateTime& start, QDateTime& end);

// Module1's line codes, ring and marker patterns and CosLat.
void BuildDrawingTables();

// The trace text of one mark: "  0.000 " style, the last 8 characters of the elapsed seconds.
QString TraceText(double seconds);

}  // namespace StartupRules
