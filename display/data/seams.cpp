// Members of the unit data and timeline code that other folders call, not written yet. Each
// moves to its own file when it is built.
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

// Stand-in until the unit data lands: only the bookkeeping of the marked unit items.
void formMain::EnumerateMUs() {
  Module1::MUIndex.clear();
  Module1::IDList = QStringLiteral("D");
  Module1::MUCount = 0;
  for (auto& [index, item] : Mnu().mnuOptionsMUArray.Items()) {
    if (index == 0 || !item->Checked()) continue;
    ++Module1::MUCount;
    Module1::MUIndex.insert(item->Tag().mid(1, 12), index);
    Module1::IDList += item->Tag().mid(1, 12);
  }
  Module1::LastDataTime.assign(Module1::MUCount + 1, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
}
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
void formMain::ShowClosestDP(const LongArray2D&) {}

namespace Module1 {
void HideBox() {}
}  // namespace Module1
