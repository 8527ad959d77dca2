/*
 * Supplies the functions through which the unit data reads and changes the menu window's items.
 * UnitMenus builds the set on its first call and hands out a reference to that one object, so a
 * replaced function is seen by later callers. The lambdas fetch the menu through Mnu() when they
 * run, not when they are built.
 */
#include "data/unit_menus.h"

#include "shell/form_mnu.h"

UnitMenuAccess& UnitMenus() {
  static UnitMenuAccess access = MenuWindowUnitMenus();
  return access;
}

UnitMenuAccess MenuWindowUnitMenus() {
  UnitMenuAccess access;
  access.entries = [] {
    std::vector<UnitMenuEntry> units;
    for (const auto& [index, item] : Mnu().mnuOptionsMUArray.Items())
      if (index >= 1) units.push_back({item->Tag(), item->Caption(), item->Checked()});
    return units;
  };
  access.setFitToUnitItems = [](const QStringList& captions) {
    formMnu& mnu = Mnu();
    MenuItemArray& items = mnu.mnuViewFitToMU_Array;
    items(0).SetVisible(true);
    for (int i = items.UBound(); i >= 1; --i)
      if (items.Exists(i)) items.Unload(i);
    for (int s = 1; s <= captions.size(); ++s) {
      MenuItem& item = items.Load(s);
      item.SetVisible(true);
      item.SetCaption(captions[s - 1]);
      // Reached only when there is a caption, so item 0 stays visible for an empty list.
      items(0).SetVisible(false);
    }
    mnu.mnuViewFitToMU.SetVisible(captions.size() > 1);
  };
  access.timelineChecked = [] { return Mnu().mnuViewTimeline.Checked(); };
  access.onUpdateChoice = [] {
    for (const auto& [index, item] : Mnu().mnuOptionsOnUpdateArray.Items())
      if (item->Checked()) return index;
    return 0;
  };
  return access;
}
