// The display's zone file reader: the zone tree, the zone menus and the page's zone list.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "alert_check.h"
#include "map/zones/module1_zones.h"
#include "map/zones/zone_list_text.h"
#include "map/zones/zone_support.h"
#include "shell/form_main.h"
#include "shell/menu_item.h"
#include "shell/module1.h"
#include "zone_file.h"

using namespace ZoneSupport;

namespace {

QString g_levelDamage;  // the nesting-level report of the load in progress

ZoneEntry g_current;  // the zone read last, as read

// Reads the next header with its vertex lines into the current zone values (the vertex arrays
// get those of the zone read last once the load is over).
bool ReadCurrentZone(ZoneFileReader& reader) {
  if (!reader.ReadZone(&g_current)) return false;
  using namespace Module1;
  RecLevel = g_current.nestingLevel;
  ZoneAux = g_current.aux;
  ZoneDescription = g_current.description;
  DaysMask = g_current.daysMask;
  StartHHMM = g_current.startHHMM;
  EndHHMM = g_current.endHHMM;
  Module1::ZoneBox = {90, -90, 180, -180};
  for (const ZoneVertex& v : g_current.vertices) {
    Module1::ZoneBox[0] = std::min(Module1::ZoneBox[0], v.lat);
    Module1::ZoneBox[1] = std::max(Module1::ZoneBox[1], v.lat);
    Module1::ZoneBox[2] = std::min(Module1::ZoneBox[2], v.lon);
    Module1::ZoneBox[3] = std::max(Module1::ZoneBox[3], v.lon);
  }
  return true;
}

void SetCurrentVertices() {
  Module1::ZoneLat.clear();
  Module1::ZoneLon.clear();
  Module1::ZoneLat.reserve(g_current.vertices.size());
  Module1::ZoneLon.reserve(g_current.vertices.size());
  for (const ZoneVertex& v : g_current.vertices) {
    Module1::ZoneLat.append(v.lat);
    Module1::ZoneLon.append(v.lon);
  }
}

void SetFixedZoneItems(bool hasZones) {
  using namespace Module1;
  const ZoneMenuParts m = ZoneMenusNow();
  const QString& top = ZoneType[kTopZoneType];
  if (MenuItem* item = m.noZones) {
    item->SetCaption(QStringLiteral("( No ") + top + QStringLiteral(" Zones Defined)"));
    item->SetVisible(true);
    item->SetEnabled(true);
  }
  if (m.add) m.add->SetCaption(QStringLiteral("Add New ") + top + QStringLiteral(" Zone 1"));
  if (m.change) m.change->SetCaption(QStringLiteral("Change Top-Level Zone(s) to ") + ZoneType[kOtherZoneType]);
  if (m.deleteAll) m.deleteAll->SetEnabled(hasZones);
}

// The old zone menus go: their submenus, the top-level zone items and the right-click items.
// They are the items the zone editor made in "&Zones"; the menu window's own items stay.
void RemoveZoneMenus() {
  using namespace Module1;
  for (const ZoneCommand& command : std::as_const(ZoneCommands))
    if (command.submenu) command.submenu->deleteLater();
  ZonesMenuHandle = ZoneMenusNow().zonesMenu;
  RemoveZoneActions(ZonesMenuHandle, [](QAction*) { return true; });
}

}  // namespace

void formMain::LoadZones() {
  using namespace Module1;
  EndZoneShape();  // every pending shape ends with a reload
  const QString path = ZoneFile;
  if (!QFileInfo::exists(path)) {
    QString error;
    if (!SaveZoneFile(path, QStringLiteral("Alerted"), {}, &error)) return FileFailure(error);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return FileFailure(QStringLiteral("Cannot open ") + path);
  ZoneFileReader reader(file.readAll());
  if (file.error() != QFileDevice::NoError) return FileFailure(QStringLiteral("Cannot read ") + path);
  file.close();

  // An empty file reads as "Alerted" with no zones; a type line that cannot be read as well.
  QString damage;
  QString typeLine = QStringLiteral("Alerted");
  if (!reader.AtEnd() && !reader.ReadTypeLine(&typeLine)) damage = reader.Error();
  const bool hasZones = damage.isEmpty() && !reader.AtEnd();
  ZoneType[kTopZoneType] =
      typeLine == QLatin1String("Alerted") ? QStringLiteral("Alerted") : QStringLiteral("Non-Alert");
  ZoneType[kOtherZoneType] = OppositeType(ZoneType[kTopZoneType]);
  SetFixedZoneItems(hasZones);

  NestingLevel = 0;
  ++ZoneMenuGeneration;
  RemoveZoneMenus();
  ZoneCommands.clear();
  ZoneCmd.reset();
  ZoneTree = std::make_unique<ZoneTreeNode>();
  ZoneCmdBase = kFirstZoneCommand;
  MenuBase = 6;
  ZoneSerial = 0;
  ZoneCount = 0;
  DisplayAlertCheck().Loaded = false;
  WritePageField(QStringLiteral("TxtZL"), QStringLiteral("*"));

  ZoneFileEOF = false;
  g_levelDamage.clear();
  if (hasZones) {
    if (ReadCurrentZone(reader)) ReadZoneLevel(reader, *ZoneTree, ZonesMenuHandle, QString());
    SetCurrentVertices();
    damage = g_levelDamage.isEmpty() ? reader.Error() : g_levelDamage;
  }
  ZonesLoaded = true;
  ZoneFileDamaged = !damage.isEmpty();
  // A nesting level that does not fit has been shown with its own number already.
  if (ZoneFileDamaged && !damage.startsWith(QLatin1String("Internal Error 9703")))
    Message(damage + QStringLiteral("\r\nThe zones read before it are shown."));
  if (ZoneCount > kMaxZoneMenus)
    Message(QStringLiteral("The zone file holds %1 zones; only the first %2 have menus.")
                .arg(ZoneCount)
                .arg(kMaxZoneMenus));
}

// Walks the file's levels with an explicit stack of open zones, so that no nesting depth in a
// file can exhaust the call stack; each stack entry stands for one nested call of a level. Only
// a zone that gets menus has its path spelled out: past the zones with menus a level holds no
// text, so a deep file costs memory and time in step with its size.
void formMain::ReadZoneLevel(ZoneFileReader& Reader, ZoneTreeNode& Node, QMenu* ParentMenu, const QString& ParentPath) {
  using namespace Module1;
  struct Level {
    ZoneTreeNode* node;
    QMenu* menu;
    QString path;  // empty past the zones with menus
    int counter = 0;
    QMenu* lastSubmenu = nullptr;
    QString lastPath;
  };
  std::vector<Level> levels{{&Node, ParentMenu, ParentPath, 0, nullptr, {}}};
  const bool alerted = ZoneType[kTopZoneType] == QLatin1String("Alerted");
  while (!ZoneFileEOF && !levels.empty()) {
    NestingLevel = int(levels.size());
    Level& level = levels.back();
    if (RecLevel == NestingLevel) {
      ++level.counter;
      level.lastSubmenu = nullptr;
      level.lastPath.clear();
      if (ZoneCount < kMaxZoneMenus) {
        level.lastPath =
            (level.path.isEmpty() ? QString() : level.path + QLatin1Char('.')) + QString::number(level.counter);
        level.lastSubmenu = AddZone(level.menu, RecLevel, level.lastPath, ZoneDescription);
      }
      auto child = std::make_unique<ZoneTreeNode>();
      child->record = g_current;
      child->record.moreVertices = 1;
      child->record.nestingLevel = 0;  // the place in the tree says it
      WritePageField(QStringLiteral("TxtZL"), ZoneListText(child->record, NestingLevel, alerted));
      level.node->children.push_back(std::move(child));
      ++ZoneCount;
      if (Reader.AtEnd() || !ReadCurrentZone(Reader)) ZoneFileEOF = true;
    } else if (RecLevel == NestingLevel + 1 && !level.node->children.empty()) {
      levels.push_back({level.node->children.back().get(), level.lastSubmenu, level.lastPath, 0, nullptr, {}});
    } else if (RecLevel >= 1 && RecLevel < NestingLevel) {
      levels.pop_back();
    } else {
      const QString text = QStringLiteral("Internal Error 9703: NestingLevel = ") + QString::number(RecLevel);
      Message(text);
      g_levelDamage = text;
      ZoneFileEOF = true;
    }
  }
  NestingLevel = 0;
}
