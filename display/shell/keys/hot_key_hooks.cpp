/*
 * Builds one table of callables that ties the hot keys to the menus and the main window, and keeps
 * it as a single shared object. It is filled on first use from defaults that look up the menus and
 * the window at call time, so they hold no pointer to either. Callers may overwrite single entries
 * in place; a reset puts the full default set back.
 */
#include "shell/keys/hot_key_hooks.h"

#include "shell/form_main.h"
#include "shell/form_mnu.h"

namespace {

HotKeyHooks Defaults() {
  HotKeyHooks hooks;
  // The count is held at 0 for an empty array, which would otherwise give -1; four items give 3
  // units.
  hooks.unitCount = [] { return std::max(0, Mnu().mnuOptionsMUArray.Count() - 1); };
  hooks.unitChecked = [](int n) { return Mnu().mnuOptionsMUArray.Exists(n) && Mnu().mnuOptionsMUArray(n).Checked(); };
  hooks.setUnitChecked = [](int n, bool on) {
    if (Mnu().mnuOptionsMUArray.Exists(n)) Mnu().mnuOptionsMUArray(n).SetChecked(on);
  };
  hooks.startupLoadOption = [] {
    for (const auto& [index, item] : Mnu().mnuoptionsOnStartupLoadArray.Items())
      if (item->Checked()) return index;
    return -1;
  };
  hooks.trackingDataChecked = [] { return Mnu().mnuViewTrackingData.Checked(); };
  hooks.txtCaption = [] { return MainForm() ? static_cast<QWidget*>(MainForm()->txtCaption) : nullptr; };
  // Wraps a member without an argument so that it fits the shared signature; the index is dropped.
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
      {"SaveMUArray", member(&formMain::SaveMUArray)},
      {"mnuOptionsMUArray_Click", indexed(&formMain::mnuOptionsMUArray_Click)},
      {"mnuViewReload_Click", member(&formMain::mnuViewReload_Click)},
  };
  return hooks;
}

}  // namespace

HotKeyHooks& HotKeys() {
  static HotKeyHooks hooks = Defaults();
  return hooks;
}

// Assigns into the same object, so references already taken from HotKeys() stay valid and see the
// defaults.
void ResetHotKeys() { HotKeys() = Defaults(); }
