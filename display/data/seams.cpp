// Members of the unit data and timeline code that other folders call, not written yet. Each
// moves to its own file when it is built.
#include "map/module1_map.h"
#include "shell/form_main.h"
#include "shell/module1.h"

void formMain::EnumerateMUs() {}
void formMain::ConnectServerLink() {}
void formMain::MapReload() {}
void formMain::ClearUnitData() {}
void formMain::Timeline_Resize() {}
void formMain::DTP_LostFocus(int) {}
void formMain::SetDTPFormat(int) {}
void formMain::CreateDatePickers() {}
void formMain::CloseServerLink() {}

void formMain::TimeCursorFromPage(int32_t, int32_t) {}
void formMain::PageClick() {}

namespace Module1 {
void HideBox() {}
void SetReverseGeoCodeCaptions(const QString&) {}
}  // namespace Module1
