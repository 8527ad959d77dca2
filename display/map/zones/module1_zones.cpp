/*
 * Holds the zone editor's shared upkeep: freeing the zone tree, keeping one alert check matched to
 * ZoneFile, ending a pending shape and resetting the Module1 values.
 */
#include "map/zones/module1_zones.h"

#include <QMenu>

#include "alert_check.h"
#include "shell/module1.h"

ZoneTreeNode::~ZoneTreeNode() {
  // Unlinks the subtree level by level so a deeply nested file is not freed by deep recursion.
  std::vector<std::unique_ptr<ZoneTreeNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<ZoneTreeNode> node = std::move(pending.back());
    pending.pop_back();
    // The children leave the node before it is freed at the end of this pass, so its own
    // destructor finds nothing to unlink.
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

namespace Module1 {

namespace {
std::unique_ptr<AlertCheck> g_alertCheck;
}

AlertCheck& DisplayAlertCheck() {
  if (!g_alertCheck) {
    g_alertCheck = std::make_unique<AlertCheck>(AlertCheck::Variant::Display, ZoneFile);
    // The zone reader has shown what is wrong with the file already: no second box.
    g_alertCheck->SetLoadErrorHandler([](const QString&) {});
  }
  // A changed path keeps the same object and its error handler, but clears Loaded.
  if (g_alertCheck->ZoneFile() != ZoneFile) {
    g_alertCheck->SetZoneFile(ZoneFile);
    g_alertCheck->Loaded = false;
  }
  return *g_alertCheck;
}

void EndZoneShape() {
  ZoneAction.clear();
  EditZoneID.clear();
}

void ResetZones() {
  ZoneTree = std::make_unique<ZoneTreeNode>();
  ZoneType = {QString(), QString(), QStringLiteral("Alerted"), QStringLiteral("Non-Alert")};
  ZoneCount = 0;
  ZonesLoaded = false;
  ZoneFileDamaged = false;
  ZoneAux.clear();
  ZoneDescription.clear();
  DaysMask.clear();
  StartHHMM.clear();
  EndHHMM.clear();
  ZoneLat.clear();
  ZoneLon.clear();
  ZoneBox = {90, -90, 180, -180};
  NestingLevel = 0;
  RecLevel = 0;
  ZoneFileEOF = false;
  // Done while the table still holds the pointers. A submenu already deleted with its parent reads
  // as null here, and deleting null does nothing.
  for (const ZoneCommand& command : ZoneCommands) delete command.submenu.data();
  ZoneCommands.clear();
  ZoneCmd.reset();
  ZoneAction.clear();
  EditZoneID.clear();
  ZoneSerial = 0;
  MenuBase = 6;
  ZonesMenuHandle = nullptr;
  // Counted up, not set to zero, so items made before the reset keep an outdated number.
  ++ZoneMenuGeneration;
  ZoneHooks = {};
  ZoneCmdBase = kFirstZoneCommand;
  ZoneEditing = false;
  g_alertCheck.reset();
}

}  // namespace Module1
