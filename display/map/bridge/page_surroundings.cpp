// What the bridge touches of the other windows: the page host, the map popup's zone-editing
// items, the overlays a pointer move hides and the windows that show the page's answers.
#include "data/beenhere/form_been_here.h"
#include "data/tables/form_closest_dp.h"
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

void SetReverseGeoCodeCaptions(const QString& Text) {
  // The page's text is shown as it is, never as markup.
  ClosestDP().lblReverseGeoCode->setTextFormat(Qt::PlainText);
  ClosestDP().lblReverseGeoCode->setText(Text);
  BeenHere().lblReverseGeoCode->setTextFormat(Qt::PlainText);
  BeenHere().SetReverseGeoCode(Text);
}

void ShowBeenHereArea(double LatMin, double LatMax, double LonMin, double LonMax) {
  formBeenHere::ByArea = true;
  formBeenHere::LatMin = LatMin;
  formBeenHere::LatMax = LatMax;
  formBeenHere::LonMin = LonMin;
  formBeenHere::LonMax = LonMax;
  BeenHere().show();
  BeenHere().raise();
}

}  // namespace Module1
