#include "data/unit_menus.h"

UnitMenuAccess& UnitMenus() {
  static UnitMenuAccess access = MenuWindowUnitMenus();
  return access;
}
