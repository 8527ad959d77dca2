// What the map page bridge takes from the shell: the web site's host and the popup's
// zone-editing items.
#include "map/module1_map.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace Module1 {

QString PageHost() { return WebSite; }

void SetPopupZoneItemsVisible(bool finish, bool deleteVertex, bool cancel, bool separator) {
  formMnu& mnu = Mnu();
  mnu.mnuPopupZoneFinish.SetVisible(finish);
  mnu.mnuPopupZoneDeleteVertex.SetVisible(deleteVertex);
  mnu.mnuPopupZoneCancel.SetVisible(cancel);
  mnu.mnuPopupZoneSeparator.SetVisible(separator);
}

void ShowPopupZoneFinishItems() {
  formMnu& mnu = Mnu();
  mnu.mnuPopupZoneFinish.SetVisible(true);
  mnu.mnuPopupZoneDeleteVertex.SetVisible(true);
}

}  // namespace Module1
