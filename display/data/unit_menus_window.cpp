// The unit data's view of the menu window's items.
#include "data/unit_menus.h"
#include "shell/form_mnu.h"

UnitMenuAccess MenuWindowUnitMenus() {
  UnitMenuAccess access;
  access.entries = [] {
    // EnumerateMUs numbers units by their position in this list, so the order of Items() decides
    // which slot a unit gets.
    std::vector<UnitMenuEntry> entries;
    for (const auto& [index, item] : Mnu().mnuOptionsMUArray.Items())
      if (index > 0) entries.push_back({item->Tag(), item->Caption(), item->Checked()});
    return entries;
  };
  access.setFitToUnitItems = [](const QStringList& captions) {
    formMnu& mnu = Mnu();
    MenuItemArray& items = mnu.mnuViewFitToMU_Array;
    while (items.Count() > 0 && items.UBound() > 0) items.Unload(items.UBound());
    // Captions count from 0 and items from 1, so item k takes caption k - 1 and has the same
    // number as the unit's slot.
    for (int k = 1; k <= captions.size(); ++k) {
      MenuItem& item = items.Load(k);
      item.SetCaption(captions[k - 1]);
      item.SetChecked(false);
      item.SetVisible(true);
    }
    items(0).SetVisible(captions.isEmpty());
    mnu.mnuViewFitToMU.SetVisible(captions.size() > 1);
  };
  access.timelineChecked = [] { return Mnu().mnuViewTimeline.Checked(); };
  access.onUpdateChoice = [] {
    // The first checked item in the order of Items() wins; 0 is returned when none is checked.
    for (const auto& [index, item] : Mnu().mnuOptionsOnUpdateArray.Items())
      if (item->Checked()) return index;
    return 0;
  };
  return access;
}
