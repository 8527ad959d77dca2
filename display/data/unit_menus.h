#pragma once
// What the unit data reads and writes of the menu window: the unit menu, the "Fit To &Single
// Mobile Unit" items, the "Time&line" and "On Updates" options. Held as replaceable functions
// so the headless core and its tests run without the menus.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct UnitMenuEntry {
  QString tag;      // flag character, 12-character unit ID, description
  QString caption;  // ID & " - " & description
  bool checked = false;
};

struct UnitMenuAccess {
  // Items 1..n of formMnu.mnuOptionsMUArray.
  std::function<std::vector<UnitMenuEntry>()> entries;
  // Rebuilds formMnu.mnuViewFitToMU_Array: items 1..n with these captions, item 0 visible only
  // when there are none; the menu itself is shown only for more than one unit.
  std::function<void(const QStringList& captions)> setFitToUnitItems;
  // formMnu.mnuViewTimeline is checked.
  std::function<bool()> timelineChecked;
  // The checked item of formMnu.mnuOptionsOnUpdateArray: 0 nothing, 1 fit, 2 centre.
  std::function<int()> onUpdateChoice;
};

// The functions in force: the menu window's, unless a test replaced them.
UnitMenuAccess& UnitMenus();
// The menu window's own (formMnu).
UnitMenuAccess MenuWindowUnitMenus();
