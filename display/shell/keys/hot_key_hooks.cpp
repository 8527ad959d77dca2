#include "shell/keys/hot_key_hooks.h"

#include "shell/form_main.h"

namespace {

HotKeyHooks Defaults() {
  HotKeyHooks hooks;
  hooks.unitCount = [] { return 0; };
  hooks.unitChecked = [](int) { return false; };
  hooks.setUnitChecked = [](int, bool) {};
  hooks.startupLoadOption = [] { return -1; };
  hooks.trackingDataChecked = [] { return true; };
  hooks.txtCaption = [] { return static_cast<QWidget*>(nullptr); };
  const auto member = [](void (formMain::*m)()) { return [m](formMain& f, int) { (f.*m)(); }; };
  const auto indexed = [](void (formMain::*m)(int)) { return [m](formMain& f, int i) { (f.*m)(i); }; };
  hooks.commands = {
      {"MapReload", member(&formMain::MapReload)},
      {"mnuPopupStreetView_Click", member(&formMain::mnuPopupStreetView_Click)},
      {"mnuPopupPanorama_Click", member(&formMain::mnuPopupPanorama_Click)},
      {"mnuViewFit_Click", member(&formMain::mnuViewFit_Click)},
      {"mnuPopupDsplyDataPoints_Click", member(&formMain::mnuPopupDsplyDataPoints_Click)},
      {"mnuPopupDsplyMaxSpeed_Click", member(&formMain::mnuPopupDsplyMaxSpeed_Click)},
      {"mnuViewMapTypeArray_Click", indexed(&formMain::mnuViewMapTypeArray_Click)},
      {"mnuViewMapData_Click", member(&formMain::mnuViewMapData_Click)},
      {"mnuViewTrackingData_Click", member(&formMain::mnuViewTrackingData_Click)},
      {"mnuViewZones_Click", member(&formMain::mnuViewZones_Click)},
      {"SetDTPFormat", indexed(&formMain::SetDTPFormat)},
      // The unit menu's commands arrive with the menu host.
      {"SaveMUArray", [](formMain&, int) {}},
      {"mnuOptionsMUArray_Click", [](formMain&, int) {}},
      {"mnuViewReload_Click", [](formMain&, int) {}},
  };
  return hooks;
}

}  // namespace

HotKeyHooks& HotKeys() {
  static HotKeyHooks hooks = Defaults();
  return hooks;
}

void ResetHotKeys() { HotKeys() = Defaults(); }
