// Members of the unit data and timeline code that other folders call, not written yet, and
// the timeline's hooks that the timeline interaction fills. Each moves to its own file when it
// is built.
#include "data/unit_menus.h"
#include "map/module1_map.h"
#include "map/zones/module1_zones.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"


// Timeline interaction (scale, time cursor).
void formMain::TimelineScalePass() {}
void formMain::HideScaleMarks() {}
void formMain::RemoveScaleMarks() {}
void formMain::RebuildCursorControls() {}

void formMain::TimeCursorFromPage(int32_t, int32_t) {}
void formMain::PageClick() {}
void formMain::ShowClosestDP(const LongArray2D&) {}

namespace Module1 {
void ShowBeenHereForZone(const QString&, const QString&) {}
void HideBox() {}
void SetReverseGeoCodeCaptions(const QString&) {}
}  // namespace Module1

// The menu window is not built yet: no units, the timeline shown, "Do &Nothing".
UnitMenuAccess MenuWindowUnitMenus() {
  return {[] { return std::vector<UnitMenuEntry>{}; }, [](const QStringList&) {}, [] { return true; },
          [] { return 0; }};
}
