#pragma once
// Helpers the zone file reader, writer and commands share.
#include <QString>
#include <functional>

#include "map/zones/module1_zones.h"
#include "zone_file.h"

class QAction;
class QMenu;

namespace ZoneSupport {

// The program's title for the zone editor's boxes.
QString Title();
void Message(const QString& text);
// Writes one command to the map page (a field of "Form1").
void WritePageField(const QString& field, const QString& value);
// A zone file that cannot be read or written: reported, and the display ends.
void FileFailure(const QString& text);
// Before the first save over a file that did not read whole, its bytes go to its name + ".bad".
// False when that copy could not be made (reported; the display ends).
bool KeepDamagedFile();
// A zone record from the current zone values (header texts, vertices).
ZoneEntry CurrentZoneRecord();
// The menu window's zone items, with the "&Zones" menu as it stands (placeholder included).
ZoneMenuParts ZoneMenusNow();
// The other of the two zone types.
QString OppositeType(const QString& type);
// Takes out of a menu the items that AddMenuItem made in it (the menu owns them) and that match:
// the menu window's own items stay, wherever they stand.
void RemoveZoneActions(QMenu* menu, const std::function<bool(QAction*)>& which);
// The visible items of a menu, the ones positions count.
QList<QAction*> VisibleActions(QMenu* menu);

}  // namespace ZoneSupport
