// The zone menus: one submenu per zone, nested like the zones, and the command table behind
// their items. Each item carries its command number as data; a triggered item goes to
// Module1::MyWindowProc.
#include <QAction>
#include <QMenu>

#include "library.h"
#include "map/zones/module1_zones.h"
#include "map/zones/zone_support.h"
#include "shell/form_main.h"
#include "shell/menu_item.h"
#include "shell/module1.h"

using namespace ZoneSupport;

// Inserts the new item before the visible item now at Position; a negative Position, or one past
// the end, appends it. The action is a child of Menu, which is how RemoveZoneActions tells it from
// the menu window's own items.
QAction* formMain::AddMenuItem(QMenu* Menu, int Position, int Number, const QString& Caption, QMenu* SubMenu) {
  if (!Menu) {
    Message(QStringLiteral("Internal Error 9275: 1401"));  // the system's "invalid menu handle"
    return nullptr;
  }
  auto* action = new QAction(Menu);
  if (Caption == QLatin1String("-")) {
    action->setSeparator(true);
  } else {
    action->setText(Caption);
  }
  action->setData(Number);
  if (SubMenu) action->setMenu(SubMenu);
  // The item remembers the generation it was made in. Once ZoneMenuGeneration has changed, a late
  // trigger does nothing, so an old number cannot run a command meant for another zone.
  QObject::connect(action, &QAction::triggered, action, [Number, generation = Module1::ZoneMenuGeneration] {
    if (generation == Module1::ZoneMenuGeneration) Module1::MyWindowProc(Number);
  });
  const QList<QAction*> visible = VisibleActions(Menu);
  Menu->insertAction(Position >= 0 && Position < visible.size() ? visible[Position] : nullptr, action);
  return action;
}

QString formMain::GetMenuItemCaption(QMenu* Menu, int Position) {
  const QList<QAction*> visible = VisibleActions(Menu);
  if (Position < 0 || Position >= visible.size() || visible[Position]->isSeparator()) return {};
  return visible[Position]->text().left(200);
}

// A zone uses a block of eight numbers: base to base + 6 for the items of its submenu and base + 7
// for the item that opens it. ZoneCmdBase and ZoneSerial move on only at the end, so the whole
// call works with one block and one serial.
QMenu* formMain::AddZone(QMenu* ParentMenu, int Level, const QString& Path, const QString& Description) {
  using namespace Module1;
  const int base = ZoneCmdBase;
  const QString word = Level == 1 ? QStringLiteral("Zone") : QStringLiteral("Subzone");
  // Types alternate with depth: odd levels take the top type, even levels the other. ownType
  // refers to ZoneType[0] itself, not to a copy.
  const QString& ownType = ZoneType[0] = Level % 2 == 1 ? ZoneType[kTopZoneType] : ZoneType[kOtherZoneType];
  const QString& subType = ZoneType[1] = OppositeType(ownType);
  const QString named = ownType + QLatin1Char(' ') + word + QLatin1Char(' ') + Path;

  auto* submenu = new QMenu;
  submenu->setTitle(Description);
  AddMenuItem(submenu, 0, base + 0, QStringLiteral("(No ") + subType + QStringLiteral(" Subzones Defined)"), nullptr);
  AddMenuItem(submenu, 1, base + 1, QStringLiteral("-"), nullptr);
  AddMenuItem(submenu, 2, base + 2,
              QStringLiteral("&Add ") + subType + QStringLiteral(" Subzone ") + Path + QStringLiteral(".1"), nullptr);
  AddMenuItem(submenu, 3, base + 3, QStringLiteral("&Delete ") + named, nullptr);
  AddMenuItem(submenu, 4, base + 4, QStringLiteral("&Edit ") + named, nullptr);
  AddMenuItem(submenu, 5, base + 5, QStringLiteral("&Zoom To ") + named, nullptr);
  AddMenuItem(submenu, 6, base + 6, QStringLiteral("&Been In ") + named + QLatin1Char('?'), nullptr);

  const int count = int(VisibleActions(ParentMenu).size());
  // count was taken before the insertion. A new submenu has 7 items, so its first subzone goes to
  // 7 - 6 = 1, between heading and separator; the second finds 8 items and goes to 2.
  const int position = Level == 1 ? Path.toInt() : count - 6;
  AddMenuItem(ParentMenu, position, base + 7,
              ownType + QLatin1Char(' ') + word + QStringLiteral(" &") + Path + QStringLiteral(": ") + Description,
              submenu);
  const QString heading = ownType + QLatin1Char(' ') + word + QStringLiteral("s:");
  MenuItem* placeholder = ZoneMenusNow().noZones;
  if (Level == 1 && placeholder && placeholder->Action() == VisibleActions(ParentMenu).value(0)) {
    // The menu window's own item: its caption stays what the menu shows.
    placeholder->SetCaption(heading);
    placeholder->SetEnabled(false);
  } else if (QAction* first = VisibleActions(ParentMenu).value(0)) {
    first->setText(heading);
    first->setEnabled(false);
  }
  if (Level == 1) {
    if (MenuItem* addItem = ZoneMenusNow().add)
      addItem->SetCaption(QStringLiteral("Add ") + ownType + QStringLiteral(" Zone ") +
                          QString::number(Path.toInt() + 1));
  } else if (QAction* add = VisibleActions(ParentMenu).value(count - 4)) {
    // The new item has moved the Add item down, but count is still the old size: with 7, index 3
    // is the Add item, and after subzone 1.1 it offers 1.2.
    const QString parentPath = Path.left(Path.lastIndexOf(QLatin1Char('.')));
    add->setText(QStringLiteral("Add ") + ownType + QLatin1Char(' ') + word + QLatin1Char(' ') + parentPath +
                 QLatin1Char('.') + QString::number(count - 5));
  }

  // The order must match the item numbers above: k = 0 gives base + 2, the Add item, and k = 4
  // gives base + 6, the Been item.
  static const char* const kActions[] = {"Add", "Del", "Mod", "Zoom", "Been"};
  for (int k = 0; k < 5; ++k) {
    ZoneCommand command;
    command.submenu = submenu;
    command.action = QLatin1String(kActions[k]);
    command.path = Path;
    command.serial = ZoneSerial;
    command.description = Description;
    command.box = ZoneBox;
    command.key = Library::HexPad(base + 2 + k, 4);
    ZoneCommands.insert(command.key, command);
  }
  ++ZoneSerial;
  // From 0x2000 the bases step by 8 up to 0x3FF8, which makes 1024 blocks; then 0x3FF8 + 8 =
  // 0x4000 wraps to 0x2000 and numbers repeat.
  ZoneCmdBase = ((base + 8) & 0x1FFF) | 0x2000;
  if (Level == 1) ++MenuBase;
  return submenu;
}
