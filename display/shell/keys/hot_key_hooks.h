#pragma once
// What the hot keys need of the menus and of other subsystems' commands: the unit menu's items
// and check marks, the "On Startup" option, the tracking-data mark, the caption box, and the
// commands by their member names. The menu host fills the unit and option readers; every
// command defaults to the main window's member of that name, and tests replace any of them.
#include <QString>
#include <functional>
#include <map>

class QWidget;
class formMain;

struct HotKeyHooks {
  std::function<int()> unitCount;        // items of mnuOptionsMUArray less the placeholder
  std::function<bool(int)> unitChecked;  // check mark of unit N
  std::function<void(int, bool)> setUnitChecked;
  std::function<int()> startupLoadOption;     // the marked item of mnuoptionsOnStartupLoadArray, -1 none
  std::function<bool()> trackingDataChecked;  // mnuViewTrackingData's check mark
  std::function<QWidget*()> txtCaption;
  // Commands by member name ("mnuViewFit_Click", "SaveMUArray", ...), with the Index where the
  // member takes one.
  std::map<QString, std::function<void(formMain&, int)>> commands;
};

// The hooks in force, with the commands bound to the main window's members.
HotKeyHooks& HotKeys();
void ResetHotKeys();
