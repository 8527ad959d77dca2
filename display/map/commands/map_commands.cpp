// The map popup's commands and the View menu's page switches: each tells the page through its
// fields; the check marks of the items are the only record of the switches.
#include <QCoreApplication>
#include <cmath>

#include "data/projection.h"
#include "library.h"
#include "map/bridge/page_fields.h"
#include "map/module1_map.h"
#include "message_sink.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

namespace {

// Flips the item's check mark and writes the field's text for the new state.
void Toggle(MenuItem& item, const QString& field, const QString& on, const QString& off) {
  // The flip comes first because the next line reads the mark back to choose the text; the page is
  // told the new state.
  item.SetChecked(!item.Checked());
  Module1::WritePageField(field, item.Checked() ? on : off);
}

}  // namespace

void formMain::mnuPopupStreetView_Click() {
  Toggle(Mnu().mnuPopupStreetView, QStringLiteral("TxtSV"), QStringLiteral("True"), QStringLiteral("False"));
}

void formMain::mnuViewMapData_Click() {
  Toggle(Mnu().mnuViewMapData, QStringLiteral("TxtM"), QStringLiteral("T"), QStringLiteral("F"));
}

void formMain::mnuViewTrackingData_Click() {
  Toggle(Mnu().mnuViewTrackingData, QStringLiteral("TxtT"), QStringLiteral("T"), QStringLiteral("F"));
}

void formMain::mnuViewZones_Click() {
  Toggle(Mnu().mnuViewZones, QStringLiteral("TxtZ"), QStringLiteral("T"), QStringLiteral("F"));
}

// The item's Tag is the text sent to the page; no check mark changes here.
void formMain::mnuViewMapTypeArray_Click(int Index) {
  Module1::WritePageField(QStringLiteral("TxtMT"), Mnu().mnuViewMapTypeArray(Index).Tag());
}

void formMain::mnuViewTimeline_Click() {
  // Flipped before MapReload, so the reload already runs with the new state. No page field is
  // written here.
  Mnu().mnuViewTimeline.SetChecked(!Mnu().mnuViewTimeline.Checked());
  MapReload();
}

// Doesn't use Toggle because the menu label and the browser's stacking must follow the same new
// state as the field.
void formMain::mnuPopupPanorama_Click() {
  MenuItem& item = Mnu().mnuPopupPanorama;
  item.SetChecked(!item.Checked());
  Module1::SetPageTxtPn(QStringLiteral("txtPn"), item.Checked() ? QStringLiteral("True") : QStringLiteral("False"));
  if (lblMenu) lblMenu->setText(item.Checked() ? QStringLiteral("Exit to Map") : QStringLiteral("Menu"));
  PutBrowserInFront(item.Checked());
}

// Takes 1/600000 degrees and returns degrees, in the order low latitude, high latitude, low
// longitude, high longitude.
std::array<double, 4> Module1::BeenHereBox(double Lat, double Lon, int32_t Zoom) {
  // From zoom 13 up the box keeps its smallest size, d = about 0.00164 degrees; each level below
  // doubles it, so zoom 10 gives 8 times that, about 0.0132.
  const int z = Library::MaxOf(0, {13 - Zoom});
  const double d = std::pow(2.0, z) * 216000 / 131370016.8;
  // 108000000 is 600000 * 180, so the cosine gets radians. Degrees of longitude shrink away from
  // the equator, so the half-width grows to match: at latitude 60 it is 2 * d.
  const double e = d / std::cos(Lat * kPi / 108000000);
  return {Lat / 600000 - d, Lat / 600000 + d, Lon / 600000 - e, Lon / 600000 + e};
}

void formMain::mnuPopupBeenHere_Click() {
  using namespace Module1;
  WritePageField(QStringLiteral("TxtG"), QStringLiteral("True"));
  // Uses the position and zoom of the last accepted pointer move, whereas the data point command
  // below uses the right-click position.
  const auto box = BeenHereBox(MouseLat, MouseLon, MouseZoom);
  ShowBeenHereArea(box[0], box[1], box[2], box[3]);
}

void formMain::mnuPopupDsplyDataPoints_Click() {
  Module1::WritePageField(QStringLiteral("TxtG"), QStringLiteral("True"));
  Module1::ShowNearbyDPs(Module1::ClickX, Module1::ClickY);
}

void formMain::mnuPopupZoneDeleteVertex_Click() {
  ShowMessage(QStringLiteral("To delete a vertex, drag it over one of the two adjacent vertices tied to it.\r\n"
                             "Note: a zone must have at least four vertices for vertex deletion to be permitted."),
              QCoreApplication::applicationName());
}

// Only asks the page to finish. The shape is saved when the page answers with its "zF" message, so
// ZoneEditPending must stay set until then.
void formMain::mnuPopupZoneFinish_Click() {
  Module1::WritePageField(QStringLiteral("TxtZF"), QStringLiteral(" "));
  Module1::ZoneEditing = false;
}

// The zones are reloaded and the pending edit dropped when the page's "zC" message arrives, not
// here.
void formMain::mnuPopupZoneCancel_Click() {
  Module1::WritePageField(QStringLiteral("TxtZC"), QStringLiteral(" "));
  Module1::ZoneEditing = false;
}
