/*
 * Gives the zone code its message boxes, its backup of a damaged file, and its view of the menus.
 * The zone values and the damage flag are Module1 globals, so results depend on their state at the
 * call. Menu positions are counted on the list from VisibleActions, which must be fetched again
 * after a menu changes.
 */
#include "map/zones/zone_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QSaveFile>

#include "library.h"
#include "map/bridge/page_fields.h"
#include "map/zones/module1_zones.h"
#include "message_sink.h"
#include "page_browser.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace ZoneSupport {

QString Title() { return QCoreApplication::applicationName(); }

void Message(const QString& text) { ShowMessage(text, Title()); }

void WritePageField(const QString& field, const QString& value) { Module1::WritePageField(field, value); }

void FileFailure(const QString& text) {
  ShowMessage(text, Title(), MsgButtons::Ok, MsgIcon::Critical);
  Library::FatalExit(1);
}

bool KeepDamagedFile() {
  if (!Module1::ZoneFileDamaged) return true;
  QFile damaged(Module1::ZoneFile);
  if (!damaged.exists()) return true;
  QSaveFile copy(Module1::ZoneFile + QStringLiteral(".bad"));
  // QSaveFile puts the copy in place only at commit, so a failed read or write leaves an earlier
  // .bad file as it was.
  if (!damaged.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) || copy.write(damaged.readAll()) < 0 ||
      !copy.commit()) {
    FileFailure(QStringLiteral("The damaged zone file could not be kept as ") + copy.fileName());
    return false;
  }
  // Cleared only once the copy is committed; later saves then skip this step and do not replace
  // the damaged bytes with a newer file.
  Module1::ZoneFileDamaged = false;
  return true;
}

ZoneEntry CurrentZoneRecord() {
  using namespace Module1;
  ZoneEntry record;
  record.aux = ZoneAux;
  record.description = ZoneDescription;
  record.daysMask = DaysMask;
  record.startHHMM = StartHHMM;
  record.endHHMM = EndHHMM;
  // Stops at the shorter list, so unequal lists give a shortened shape here; SaveZones rejects
  // such a shape before it writes.
  for (qsizetype i = 0; i < ZoneLat.size() && i < ZoneLon.size(); ++i) record.vertices.append({ZoneLat[i], ZoneLon[i]});
  return record;
}

ZoneMenuParts ZoneMenusNow() {
  formMnu& mnu = Mnu();
  // The placeholder joins the menu lazily, when the menu first opens; positions are counted on
  // the menu with it in place, opened or not.
  mnu.mnuZonesArray.SyncMenu();
  return {mnu.mnuZones.SubMenu(),      &mnu.mnuZonesArray(0),         &mnu.mnuZonesAdd,
          &mnu.mnuZonesDeleteAllZones, &mnu.mnuZonesChange,           &mnu.mnuPopupZoneFinish,
          &mnu.mnuPopupZoneCancel,     &mnu.mnuPopupZoneDeleteVertex, &mnu.mnuPopupZoneSeparator};
}

// Any text other than "Alerted", even an empty one, gives "Alerted".
QString OppositeType(const QString& type) {
  return type == QLatin1String("Alerted") ? QStringLiteral("Non-Alert") : QStringLiteral("Alerted");
}

void RemoveZoneActions(QMenu* menu, const std::function<bool(QAction*)>& which) {
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (action->parent() != menu || !which(action)) continue;
    menu->removeAction(action);
    // Deletion waits for the event loop, so an action whose triggered signal is still running is
    // not destroyed under it.
    action->deleteLater();
  }
}

QList<QAction*> VisibleActions(QMenu* menu) {
  QList<QAction*> visible;
  if (!menu) return visible;
  for (QAction* a : menu->actions())
    if (a->isVisible()) visible.append(a);
  return visible;
}

}  // namespace ZoneSupport
