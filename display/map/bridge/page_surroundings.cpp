// What the bridge touches of the shell's windows and settings.
#include "map/module1_map.h"

namespace Module1 {

QString PageHost() { return QStringLiteral("127.0.0.1:18780"); }
void SetPopupZoneItemsVisible(bool, bool, bool, bool) {}
void ShowPopupZoneFinishItems() {}
void HidePageOverlays() {}

}  // namespace Module1
