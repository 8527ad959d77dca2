// The unit and hotspot menus, rebuilt from their stored lists.
#include "library.h"
#include "list_settings.h"
#include "settings_store.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace {

// Works from the highest Index down and keeps item 0, which Load later copies as its pattern.
// Count is tested first because UBound throws on an empty set.
void UnloadAboveZero(MenuItemArray& items) {
  while (items.Count() > 0 && items.UBound() > 0) items.Unload(items.UBound());
}

// Loads item k with its caption, enabled and visible.
MenuItem& LoadListItem(MenuItemArray& items, int k, const QString& caption) {
  MenuItem& item = items.Load(k);
  item.SetCaption(caption);
  // Load copies the states of the lowest item, so each one is set again here. In LoadMobileUnits
  // item 0 is already hidden by then, and without this the new item would be hidden too.
  item.SetChecked(false);
  item.SetEnabled(true);
  item.SetVisible(true);
  return item;
}

void ShowListState(MenuItem& separator, MenuItem& edit, bool any) {
  separator.SetVisible(any);
  edit.SetCaption(any ? QStringLiteral("Edit List") : QStringLiteral("Edit List (currently empty)"));
}

}  // namespace

void formMain::LoadMobileUnits() {
  formMnu& mnu = Mnu();
  MenuItemArray& items = mnu.mnuOptionsMUArray;
  UnloadAboveZero(items);
  const QString list =
      Module1::DemoMode ? Module1::DemoMUList : Library::GetStartup(QStringLiteral("Mobile Units"), QString());
  int k = 1;
  for (const MobileUnitEntry& unit : ParseMobileUnits(list)) {
    items(0).SetVisible(false);
    // The caption is cut from the tag by position: character 0 is the flag, 1 to 12 the unit ID,
    // the rest the description. Flag X, ID ABCDEFGHIJKL and description Van give "ABCDEFGHIJKL -
    // Van". An ID of another length would shift the cut.
    const QString tag = unit.flag + unit.unitId + unit.description;
    MenuItem& item = LoadListItem(items, k++, tag.mid(1, 12) + QStringLiteral(" - ") + tag.mid(13));
    item.SetTag(tag);
    item.SetChecked(unit.flag == QLatin1Char('X'));
  }
}

void formMain::LoadSSIDs() {
  formMnu& mnu = Mnu();
  UnloadAboveZero(mnu.mnuOptionsHotSpotsArray);
  // In the fallback text each name follows its own length in two digits: 07 before "default", 08
  // before "wireless".
  const QStringList names =
      ParseSSIDs(Library::GetStartup(QStringLiteral("SSIDs"), QStringLiteral("07default08wireless07linksys07netgear")));
  ShowListState(mnu.mnuOptionsMUSeparator2, mnu.mnuOptionsHotSpotsEdit, !names.isEmpty());
  // Menu items count from 1 because 0 is the pattern item, so item k shows names[k - 1]. Names
  // past kMaxMobileUnits are left out of the menu.
  for (int k = 1; k <= names.size() && k <= kMaxMobileUnits; ++k)
    LoadListItem(mnu.mnuOptionsHotSpotsArray, k, names[k - 1]);
}

void formMain::LoadSecureSSIDs() {
  formMnu& mnu = Mnu();
  UnloadAboveZero(mnu.mnuOptionsSecureHotSpotsArray);
  // Cleared together with the menu items, since both are filled under the same Index; an entry
  // left over from a longer list would otherwise outlive its item.
  mnu.SecureSSIDEntries.clear();
  const QList<SecureSSID> entries = ParseSecureSSIDs(Library::GetStartup(QStringLiteral("SecureSSIDs"), QString()));
  ShowListState(mnu.mnuOptionsMUSeparator1, mnu.mnuOptionsSecureHotSpotsEdit, !entries.isEmpty());
  for (int k = 1; k <= entries.size() && k <= kMaxMobileUnits; ++k) {
    const SecureSSID& entry = entries[k - 1];
    MenuItem& item = LoadListItem(mnu.mnuOptionsSecureHotSpotsArray, k, entry.name);
    item.SetTag(entry.protocol + QLatin1Char('~') + entry.key);
    mnu.SecureSSIDEntries.insert(k, entry);
  }
}
