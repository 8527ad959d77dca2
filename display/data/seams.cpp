// Members of the unit data and timeline code that other folders call, not written yet, and
// the timeline's hooks that the timeline interaction fills. Each moves to its own file when it
// is built.
#include "data/unit_menus.h"
#include "shell/form_main.h"
#include "shell/module1.h"

void formMain::ConnectServerLink() {}
void formMain::DTP_LostFocus(int) {}
void formMain::SetDTPFormat(int) {}
void formMain::CreateDatePickers() {}
void formMain::CloseServerLink() {}

// The menu window is not built yet: no units, the timeline shown, "Do &Nothing".
UnitMenuAccess MenuWindowUnitMenus() {
  return {[] { return std::vector<UnitMenuEntry>{}; }, [](const QStringList&) {}, [] { return true; },
          [] { return 0; }};
}
