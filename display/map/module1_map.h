#pragma once
// Module1 variables of the map: the view state of the page, the bridge's own state and the
// overlay tiles of the last render. The shell's module1.h holds those the start-up sets.
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

#include "map/tiles/tile_masks.h"

namespace Module1 {

// ---- map view (fits and page reports) ----
inline int32_t BoxMinX = 0, BoxMaxX = 0, BoxMinY = 0, BoxMaxY = 0;
inline int32_t CenterX = 0, CenterY = 0;
inline int32_t FitZoom = 0;
// A first positioning made before the page reported "S" "1": written to TxtL then.
inline QString PendingPageFit;
// The last positioning sent to the page: a page loaded once more (its render process died)
// gets it again with its "S" "1".
inline QString LastPageFit;

// ---- page bridge ----
inline QString PageSignalPrefix;  // "http://" + page host + "/dummy/"

// Zone edit in progress on the page: the zone command and target of the moment TxtZN or TxtZE
// was written; cleared by a zone reload (TxtZL "*") and by the page's answer.
inline bool ZoneEditPending = false;
inline QString ZoneEditAction;
inline QString ZoneEditTarget;

// ---- overlay tiles of the last render ----
inline TileMasks TileMask;
inline int32_t TileCount = 0;
// The files of the last render by the last 14 digits of their TileKey (zoom, column, row).
inline QHash<QString, QString> TileFiles;
// Threads that encode tile files (0: every core).
inline int TileEncodeThreads = 0;

// The first value of every variable above, for tests.
void ResetMap();

}  // namespace Module1

// What the bridge calls of the zone editor (map/bridge/zone_calls.cpp).
#include <vector>
class AlertCheck;
namespace Module1 {
QString CurrentZoneAction();  // the pending zone command (ZoneAction)
QString CurrentEditZoneID();  // its target zone (EditZoneID)
bool TopZoneTypeAlerted();    // the top-level zone type is "Alerted"
// Saves the shape the page finished, for the zone command and target given.
void SaveZoneShape(const QString& Action, const QString& Target, const std::vector<double>& lat,
                   const std::vector<double>& lon);
// Right click: replaces the "&Zones" submenu's right-click items by those of the zone whose
// command base is commandBase (none when commandBase < 0).
void OfferZoneCommands(int32_t commandBase, const QString& name);
// The display's alert check of the zone file.
AlertCheck& DisplayAlertCheck();
}  // namespace Module1

// Shell and table code the bridge calls.
namespace Module1 {
QString PageHost();  // host[:port] of the web site
// The map popup's zone-editing items: Finish, Delete This Vertex, Cancel, the separator.
void SetPopupZoneItemsVisible(bool finish, bool deleteVertex, bool cancel, bool separator);
void ShowPopupZoneFinishItems();  // Finish and Delete This Vertex
// Hides the timeline tip and the keyboard-help overlays (the pointer moved over the map).
void HidePageOverlays();
// The address answer: caption of the nearby-points and "Been Here?" windows' address labels.
void SetReverseGeoCodeCaptions(const QString& Text);
// "Been Here?" by area: the window's box in degrees (ByArea), shown without blocking.
void ShowBeenHereArea(double LatMin, double LatMax, double LonMin, double LonMax);
// The "Been Here?" box around a pointer position (1/600000 degree) at a zoom: min lat, max lat,
// min lon, max lon in degrees.
std::array<double, 4> BeenHereBox(double Lat, double Lon, int32_t Zoom);
// The nearby data points of a world position, in the data point list window.
void ShowNearbyDPs(int32_t X, int32_t Y);
}  // namespace Module1
