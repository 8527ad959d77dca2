#pragma once
// Module1 values of the zone editor: the zone tree read from the zone file, the current zone
// values (the header and vertices read last, or the shape the page finished), the reading state,
// the zone menus' command table and the pending shape edit.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "zone_file.h"

class AlertCheck;
class MenuItem;
class QMenu;

// A node of the zone tree: the root holds no zone, every other node one zone of the file with
// its subzones in file order.
struct ZoneTreeNode {
  ZoneEntry record;  // nestingLevel and moreVertices are not kept; the place in the tree says it
  std::vector<std::unique_ptr<ZoneTreeNode>> children;

  ZoneTreeNode() = default;
  ZoneTreeNode(const ZoneTreeNode&) = delete;
  ZoneTreeNode& operator=(const ZoneTreeNode&) = delete;
  ~ZoneTreeNode();
};

// Minimum latitude, maximum latitude, minimum longitude, maximum longitude, in degrees.
using ZoneBoxDegrees = std::array<double, 4>;

// One entry of the zone command table: what a zone's menu command does.
struct ZoneCommand {
  QPointer<QMenu> submenu;  // the zone's submenu
  QString action;           // "Add", "Del", "Mod", "Zoom" or "Been"
  QString path;             // the zone's ZonePath, "2.1"
  int serial = 0;           // the zone's order number in the file, from 0
  QString description;      // zoom data: the description and the box
  ZoneBoxDegrees box{};
  QString key;  // the command number as 4 hex digits
};

// The items of the menu window that the zone editor changes.
struct ZoneMenuParts {
  QMenu* zonesMenu = nullptr;       // "&Zones"
  MenuItem* noZones = nullptr;      // mnuZonesArray(0)
  MenuItem* add = nullptr;          // mnuZonesAdd
  MenuItem* deleteAll = nullptr;    // mnuZonesDeleteAllZones
  MenuItem* change = nullptr;       // mnuZonesChange
  MenuItem* popupFinish = nullptr;  // mnuPopupZoneFinish, mnuPopupZoneCancel, ...
  MenuItem* popupCancel = nullptr;
  MenuItem* popupDeleteVertex = nullptr;
  MenuItem* popupSeparator = nullptr;
};

// What the zone commands call outside the zone editor; tests answer through fakes.
struct ZoneCommandHooks {
  std::function<QString(const QString& mode)> executeOptions;  // formZoneOptions.Execute
  std::function<void(const ZoneBoxDegrees& box)> fitToBox;     // formMain.FitToBox in degrees
  // formBeenHere: TargetZoneID, Place, ByArea False, shown without blocking.
  std::function<void(const QString& zoneId, const QString& place)> openBeenHere;
};

namespace Module1 {

inline constexpr int kMaxZoneMenus = 1024;        // every zone below it has its own command numbers
inline constexpr int kFirstZoneCommand = 0x2000;  // the first zone's command base; each zone takes 8
inline constexpr int kZoneCommandStep = 8;
// True for the command base of a zone that has menus and commands.
inline bool ZoneHasCommands(int32_t commandBase) {
  return commandBase >= kFirstZoneCommand && commandBase < kFirstZoneCommand + kZoneCommandStep * kMaxZoneMenus;
}
inline constexpr int kTopZoneType = 2;    // ZoneType(2): the top-level type (line 1)
inline constexpr int kOtherZoneType = 3;  // ZoneType(3): the other type

// ---- the zone file as read last ----
inline std::unique_ptr<ZoneTreeNode> ZoneTree = std::make_unique<ZoneTreeNode>();
// 0, 1: own and subzone type while a zone's menu is built; 2: top-level type ("Alerted" until a
// file says otherwise); 3: the other one.
inline std::array<QString, 4> ZoneType{QString(), QString(), QStringLiteral("Alerted"), QStringLiteral("Non-Alert")};
inline int ZoneCount = 0;             // zones in the file as read last
inline bool ZonesLoaded = false;      // a LoadZones of this run read the file
inline bool ZoneFileDamaged = false;  // the file did not read whole: kept as ".bad" before a save

// ---- current zone values ----
inline QString ZoneAux;
inline QString ZoneDescription;
inline QString DaysMask;
inline QString StartHHMM;
inline QString EndHHMM;
inline QList<double> ZoneLat;  // vertex k at index k - 1
inline QList<double> ZoneLon;
inline ZoneBoxDegrees ZoneBox{90, -90, 180, -180};

// ---- reading state ----
inline int NestingLevel = 0;
inline int RecLevel = 0;
inline bool ZoneFileEOF = false;

// ---- zone menus and commands ----
inline QMap<QString, ZoneCommand> ZoneCommands;
inline std::optional<ZoneCommand> ZoneCmd;
inline QString ZoneAction;  // the pending action, "Add" or "Mod"
inline QString EditZoneID;  // the pending target: "X" or "X." & path; empty when no shape is pending
inline int ZoneSerial = 0;
inline int MenuBase = 6;
inline QPointer<QMenu> ZonesMenuHandle;
// Counts the loads: an item made by an earlier load (a right-click item left in a menu) no longer
// reaches any zone, since the numbers it carries belong to other zones now.
inline int ZoneMenuGeneration = 0;
inline ZoneCommandHooks ZoneHooks;

// The display's alert check on ZoneFile (display variant), shared by the right-click handler
// and the searches.
AlertCheck& DisplayAlertCheck();

// The subclass procedure of the menu window: records a zone command chosen in a menu and arms
// the main window's MessageLoopTimer. False when the number is no zone command.
bool MyWindowProc(int command);

// The page answered the pending shape ("z" "F" or "z" "C"), or the user cancelled it: nothing
// is pending any more.
void EndZoneShape();

// The first value of every variable above, for tests.
void ResetZones();

}  // namespace Module1
