// What the page bridge calls of the zone editor: the pending shape edit, the top-level zone
// type, saving the shape the page finished and the right-click items of the "&Zones" menu.
#include <QAction>
#include <QMenu>

#include "map/module1_map.h"
#include "map/zones/module1_zones.h"
#include "map/zones/zone_support.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {
// Marks the items a right click added, which the next right click replaces.
constexpr char kRightClickItem[] = "rightClickZoneItem";
}  // namespace

namespace Module1 {

QString CurrentZoneAction() { return ZoneAction; }

QString CurrentEditZoneID() { return EditZoneID; }

bool TopZoneTypeAlerted() { return ZoneType[kTopZoneType] == QLatin1String("Alerted"); }

void SaveZoneShape(const QString& Action, const QString& Target, const std::vector<double>& lat,
                   const std::vector<double>& lon) {
  ZoneLat = QList<double>(lat.begin(), lat.end());
  ZoneLon = QList<double>(lon.begin(), lon.end());
  if (formMain* form = MainForm()) form->SaveZones(Action, Target);
}

void OfferZoneCommands(int32_t commandBase, const QString& name) {
  QMenu* menu = ZonesMenuHandle;
  formMain* form = MainForm();
  if (!menu || !form) return;
  ZoneSupport::ZoneMenusNow();  // the placeholder in place before positions are counted
  ZoneSupport::RemoveZoneActions(menu, [](QAction* a) { return a->property(kRightClickItem).toBool(); });
  if (!ZoneHasCommands(commandBase)) return;  // a zone past the last with menus has no commands to offer
  const std::pair<int, QString> items[] = {{1, QStringLiteral("-")},
                                           {3, QStringLiteral("&Delete ") + name},
                                           {4, QStringLiteral("&Edit ") + name},
                                           {5, QStringLiteral("&Zoom To ") + name},
                                           {6, QStringLiteral("&Been To ") + name + QStringLiteral(" ?")}};
  int position = MenuBase;
  for (const auto& [offset, caption] : items)
    if (QAction* added = form->AddMenuItem(menu, position++, commandBase + offset, caption, nullptr))
      added->setProperty(kRightClickItem, true);
}

}  // namespace Module1
