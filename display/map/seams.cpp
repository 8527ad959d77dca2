// Members of the map and zone code that other folders call, not written yet. Each moves to its
// own file when it is built.
#include "shell/form_main.h"
#include "shell/module1.h"

bool formMain::WB_BeforeNavigate2(const QString&) { return false; }
void formMain::mnuPopupPanorama_Click() {}
void formMain::mnuPopupStreetView_Click() {}
void formMain::mnuPopupDsplyDataPoints_Click() {}
void formMain::mnuPopupBeenHere_Click() {}
void formMain::mnuPopupZoneFinish_Click() {}
void formMain::mnuPopupZoneCancel_Click() {}
void formMain::mnuPopupZoneDeleteVertex_Click() {}
void formMain::mnuViewFit_Click() {}
void formMain::mnuViewFitToMU_Array_Click(int) {}
void formMain::mnuViewMapTypeArray_Click(int) {}
void formMain::mnuViewMapData_Click() {}
void formMain::mnuViewTrackingData_Click() {}
void formMain::mnuViewZones_Click() {}
void formMain::mnuViewTimeline_Click() {}

namespace Module1 {
void RenderTiles() {}
void SetPageTxtPn(const QString&, const QString&) {}
}  // namespace Module1
