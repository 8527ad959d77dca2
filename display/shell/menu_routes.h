#pragma once
// Where a click on each menu item goes: the formMain member of the item's name + "_Click",
// with the Index for an indexed set. The two hotspot sets are the exception: a click on a
// listed hotspot opens that list's editor, without the Index.
#include <span>

class formMain;

struct MenuRoute {
  const char* item;  // an item or indexed set of formMnu
  void (*call)(formMain& form, int index);
};

std::span<const MenuRoute> MenuRoutes();
