#pragma once
// What the log viewer reads once at start: its data folder and the unit list.
#include <QString>
#include <QStringList>

namespace Module {

// The unit IDs of a "Mobile Units" value, in list order, disabled units included.
QStringList UnitIDsOf(const QString& mobileUnits);

// The unit IDs of the stored "Mobile Units" setting. A settings store that cannot be read is
// reported in a message and gives no units: the viewer then draws no column.
QStringList LoadUnitIDs();

}  // namespace Module

namespace LogViewerStart {

// Makes <common data>/wandorel, .../LogFiles and .../Data (a folder that cannot be made ends the
// program) and returns the last one, where the packet maps live.
QString PrepareDataPath();

}  // namespace LogViewerStart
