// The display's zone file writer: the whole file again from the zone tree, with one change.
#include <cmath>
#include <optional>
#include <vector>

#include "alert_check.h"
#include "map/zones/module1_zones.h"
#include "map/zones/zone_support.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "zone_file.h"

using namespace ZoneSupport;

namespace {

bool g_usedCurrentZone = false;  // the save in progress wrote the current zone values

ZoneEntry CurrentZone(int level) {
  g_usedCurrentZone = true;
  ZoneEntry zone = CurrentZoneRecord();
  zone.nestingLevel = level;
  return zone;
}

// A shape from the page: at least three vertices, all finite, latitudes within the poles.
bool ShapeIsValid() {
  using namespace Module1;
  if (ZoneLat.size() < 3 || ZoneLat.size() != ZoneLon.size()) return false;
  for (qsizetype i = 0; i < ZoneLat.size(); ++i) {
    if (!std::isfinite(ZoneLat[i]) || !std::isfinite(ZoneLon[i]) || std::abs(ZoneLat[i]) > 90) return false;
  }
  return true;
}

}  // namespace

void formMain::SaveZones(const QString& ActionIn, const QString& TargetIn) {
  using namespace Module1;
  // Copies first: the page's answer passes ZoneAction and EditZoneID themselves, and the save
  // takes the pending shape, so nothing is pending afterwards.
  const QString Action = ActionIn;
  const QString Target = TargetIn;
  EndZoneShape();
  if (Action.isEmpty()) return;  // the page finished a shape no command asked for
  if (!ZonesLoaded) {
    Message(QStringLiteral("The zones are not loaded yet; nothing was saved."));
    return;
  }
  QList<ZoneEntry> zones;
  g_usedCurrentZone = false;
  NestingLevel = 0;
  WriteZoneLevel(*ZoneTree, Action, Target, QStringLiteral("X."), zones);
  NestingLevel = 0;
  if (g_usedCurrentZone && !ShapeIsValid()) {
    Message(QStringLiteral("Zone Edit Canceled"));
    LoadZones();
    return;
  }
  if (Action == QLatin1String("Add") && g_usedCurrentZone && zones.size() > kMaxZoneMenus) {
    Message(QStringLiteral("No more than 1024 zones can be defined."));
    LoadZones();
    return;
  }
  const QString problem = ZoneFileProblem(ZoneType[kTopZoneType], zones);
  if (!problem.isEmpty()) {
    Message(QStringLiteral("The zone file was not changed: ") + problem);
    LoadZones();
    return;
  }
  if (!KeepDamagedFile()) return;
  QString error;
  if (!SaveZoneFile(ZoneFile, ZoneType[kTopZoneType], zones, &error)) return FileFailure(error);
  DisplayAlertCheck().Loaded = false;
  LoadZones();
}

namespace {

// The place numbers of a target "X.2.1" below the CurPath "X." of the root: {2, 1}; "X" gives
// none. A target that names no zone ("Dummy", "X.01") gives nothing.
std::optional<std::vector<int>> TargetPlaces(const QString& target, const QString& rootPath) {
  if (target + QLatin1Char('.') == rootPath) return std::vector<int>{};
  if (!target.startsWith(rootPath)) return std::nullopt;
  std::vector<int> places;
  for (const QString& part : target.mid(rootPath.size()).split(QLatin1Char('.'))) {
    bool ok = false;
    const int place = part.toInt(&ok);
    if (!ok || place < 1 || QString::number(place) != part) return std::nullopt;
    places.push_back(place);
  }
  return places;
}

}  // namespace

// Walks the tree in file order with an explicit stack (one entry per nested call of a level),
// so no nesting depth can exhaust the call stack. Edit targets are not spelled out per zone: a
// level only knows whether it lies on the target's path, so a deep tree costs time in step with
// its size.
void formMain::WriteZoneLevel(const ZoneTreeNode& Node, const QString& Action, const QString& Target,
                              const QString& CurPath, QList<ZoneEntry>& Out) {
  using namespace Module1;
  struct Level {
    const ZoneTreeNode* node;
    bool onTarget;  // the level's CurPath is a leading part of Target
    size_t next = 0;
  };
  const bool adding = Action == QLatin1String("Add");
  const std::optional<std::vector<int>> target = TargetPlaces(Target, CurPath);
  const size_t targetDepth = target ? target->size() : 0;
  std::vector<Level> levels{{&Node, target.has_value(), 0}};
  while (!levels.empty()) {
    NestingLevel = int(levels.size());
    Level& level = levels.back();
    const size_t depth = levels.size();  // the place number of this level's zones is target[depth - 1]
    if (level.next == level.node->children.size()) {
      if (adding && level.onTarget && depth - 1 == targetDepth) Out.append(CurrentZone(NestingLevel));
      levels.pop_back();
      continue;
    }
    const ZoneTreeNode& child = *level.node->children[level.next++];
    const bool childOnTarget =
        level.onTarget && depth <= targetDepth && (*target)[depth - 1] == static_cast<int>(level.next);
    if (childOnTarget && depth == targetDepth && !adding) {
      if (Action != QLatin1String("Mod")) continue;  // "Del": the zone and its subtree go
      Out.append(CurrentZone(NestingLevel));
    } else {
      ZoneEntry zone = child.record;
      zone.nestingLevel = NestingLevel;
      Out.append(std::move(zone));
    }
    levels.push_back({&child, childOnTarget, 0});
  }
}
