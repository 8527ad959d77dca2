// What the map page's bridge asks of the zone editor: the pending shape, the top-level type, the
// finished shape, and the right-click items of the zone under the pointer.
#include <QAction>
#include <QMenu>

#include "library.h"
#include "map/module1_map.h"
#include "map/zones/module1_zones.h"
#include "map/zones/zone_support.h"
#include "shell/form_main.h"

using namespace ZoneSupport;

namespace {

enum PendingAction : int32_t { kNone = 0, kAdd = 1, kMod = 2 };

}  // namespace

namespace Module1 {

int32_t CurrentZoneAction() {
  if (ZoneAction == QLatin1String("Add")) return kAdd;
  if (ZoneAction == QLatin1String("Mod")) return kMod;
  return kNone;
}

// The shape's ticket: the page's answer saves only the shape of the command still pending.
int32_t CurrentEditZoneID() { return EditZoneID.isEmpty() ? 0 : ZoneShapeTicket; }

bool TopZoneTypeAlerted() { return ZoneType[kTopZoneType] == QLatin1String("Alerted"); }

void SaveZoneShape(int32_t Action, int32_t Ticket, const std::vector<double>& lat, const std::vector<double>& lon) {
  formMain* form = MainForm();
  if (!form || Ticket == 0 || Ticket != CurrentEditZoneID() || Action != CurrentZoneAction()) {
    EndZoneShape();  // nothing of this shape is pending: nothing is saved
    return;
  }
  ZoneLat = QList<double>(lat.begin(), lat.end());
  ZoneLon = QList<double>(lon.begin(), lon.end());
  form->SaveZones(ZoneAction, EditZoneID);
}

void OfferZoneCommands(int32_t commandBase, const QString& name) {
  formMain* form = MainForm();
  QMenu* menu = ZonesMenuHandle;
  if (!form || !menu) return;
  for (auto items = VisibleActions(menu); items.size() >= MenuBase; items = VisibleActions(menu)) {
    menu->removeAction(items.back());
    if (items.back()->parent() == menu) items.back()->deleteLater();
  }
  // Only a zone with commands of its own (the first 1,024 of the file) gets the items.
  if (commandBase < 0 || !ZoneCommands.contains(Library::HexPad(commandBase + 3, 4))) return;
  form->AddMenuItem(menu, MenuBase, commandBase + 1, QStringLiteral("-"), nullptr);
  form->AddMenuItem(menu, MenuBase + 1, commandBase + 3, QStringLiteral("&Delete ") + name, nullptr);
  form->AddMenuItem(menu, MenuBase + 2, commandBase + 4, QStringLiteral("&Edit ") + name, nullptr);
  form->AddMenuItem(menu, MenuBase + 3, commandBase + 5, QStringLiteral("&Zoom To ") + name, nullptr);
  form->AddMenuItem(menu, MenuBase + 4, commandBase + 6, QStringLiteral("&Been To ") + name + QStringLiteral(" ?"),
                    nullptr);
}

}  // namespace Module1
