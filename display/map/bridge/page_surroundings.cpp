// What the bridge touches of the shell: the page host and the map popup's zone-editing items.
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

// The keyboard-help panels; the timeline tip is not part of the window yet.
void HidePageOverlays() {
  if (formMain* form = MainForm()) form->HideHelpPanels();
}

}  // namespace Module1
