// What the bridge touches of the other windows: the page host, the map popup's zone-editing
// items and the overlays a pointer move hides.
#include "map/module1_map.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace Module1 {

QString PageHost() { return WebSite; }

void SetPopupZoneItemsVisible(bool finish, bool deleteVertex, bool cancel, bool separator) {
  formMnu& menus = Mnu();
  menus.mnuPopupZoneFinish.SetVisible(finish);
  menus.mnuPopupZoneDeleteVertex.SetVisible(deleteVertex);
  menus.mnuPopupZoneCancel.SetVisible(cancel);
  menus.mnuPopupZoneSeparator.SetVisible(separator);
}

void ShowPopupZoneFinishItems() {
  Mnu().mnuPopupZoneFinish.SetVisible(true);
  Mnu().mnuPopupZoneDeleteVertex.SetVisible(true);
}

void HidePageOverlays() {
  formMain* form = MainForm();
  if (!form) return;
  if (form->frameTimelineInfo) form->frameTimelineInfo->hide();
  form->HideHelpPanels();
}

}  // namespace Module1
