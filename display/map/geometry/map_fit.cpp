// Fitting and positioning the map page: formMain::Fit, formMain::FitToBox and the View menu's
// fit commands.
#include "map/geometry/map_fit.h"

#include <algorithm>
#include <span>
#include <vector>

#include "data/module1_data.h"
#include "data/projection.h"
#include "map/bridge/page_fields.h"
#include "map/geometry/fit_geometry.h"
#include "map/geometry/map_centre.h"
#include "map/geometry/map_updating_window.h"
#include "map/module1_map.h"
#include "map/tiles/render_tiles.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

constexpr int32_t kEmptyLow = 0x7FFFFFFF;
constexpr int32_t kEmptyHigh = -0x7FFFFFFF;

QSize BrowserSize() {
  const formMain* form = MainForm();
  return form && form->WB ? form->WB->size() : QSize();
}

WorldBox CurrentBox() { return {Module1::BoxMinX, Module1::BoxMaxX, Module1::BoxMinY, Module1::BoxMaxY}; }

void SetBox(const WorldBox& box) {
  Module1::BoxMinX = static_cast<int32_t>(box.minX);
  Module1::BoxMaxX = static_cast<int32_t>(box.maxX);
  Module1::BoxMinY = static_cast<int32_t>(box.minY);
  Module1::BoxMaxY = static_cast<int32_t>(box.maxY);
}

// Centre and zoom of the current box; the centre also in degrees.
void FitCurrentBox() {
  using namespace Module1;
  CenterX = FitGeometry::Middle(BoxMinX, BoxMaxX);
  CenterY = FitGeometry::Middle(BoxMinY, BoxMaxY);
  const QSize size = BrowserSize();
  FitZoom = FitGeometry::ZoomForBox(CurrentBox(), size.width(), size.height());
  CenterLat = YToLatitude(CenterY);
  CenterLon = XToLongitude(CenterX);
}

// The extent of one unit's points, kept between fits: live points only extend it, so a fit
// reads the points that arrived since the last one and not the whole track again.
struct TrackExtent {
  size_t count = 0;
  TrackPoint first{}, newest{};
  int32_t minX = kEmptyLow, maxX = kEmptyHigh, minY = kEmptyLow, maxY = kEmptyHigh;

  void Cover(std::span<const TrackPoint> points) {
    if (points.size() < count || (count > 0 && (points.front() != first || points[count - 1] != newest))) *this = {};
    for (const TrackPoint& p : points.subspan(count)) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    count = points.size();
    if (count > 0) {
      first = points.front();
      newest = points.back();
    }
  }
};
std::vector<TrackExtent> g_extents;  // by unit, in slot order

}  // namespace

namespace Module1 {

void WritePendingPageFit() {
  if (PendingPageFit.isEmpty()) return;
  WritePageField(QStringLiteral("TxtL"), PendingPageFit);
  LastPageFit = PendingPageFit;
  PendingPageFit.clear();
}

}  // namespace Module1

void formMain::Fit(int Slot) {
  using namespace Module1;
  Trace(QStringLiteral("Fit begin..."));
  if (formMapUpdating::IsLoaded() && formMapUpdating::Window().isVisible())
    formMapUpdating::SetStatusText(QStringLiteral("Fitting Data Points"));
  else
    formMapUpdating::Show(QStringLiteral("Fitting Data Points"));

  BoxMinX = BoxMinY = kEmptyLow;
  BoxMaxX = BoxMaxY = kEmptyHigh;
  const std::vector<TrackInput> units = CurrentTracks();
  if (g_extents.size() < units.size()) g_extents.resize(units.size());
  for (size_t k = 0; k < units.size(); ++k) {
    if (Slot != 0 && static_cast<int>(k) + 1 != Slot) continue;
    TrackExtent& extent = g_extents[k];
    extent.Cover(units[k].points);
    BoxMinX = std::min(BoxMinX, extent.minX);
    BoxMaxX = std::max(BoxMaxX, extent.maxX);
    BoxMinY = std::min(BoxMinY, extent.minY);
    BoxMaxY = std::max(BoxMaxY, extent.maxY);
  }
  if (BoxMaxX < BoxMinX) {  // no data point: 23 N to 50 N, 125 W to 66 W
    BoxMaxY = LatitudeToY(13800000);
    BoxMinY = LatitudeToY(30000000);
    BoxMaxX = LongitudeToX(-39600000);
    BoxMinX = LongitudeToX(-75000000);
  }
  FitCurrentBox();
  RenderTiles();

  const QString text = FitGeometry::FitText(FitZoom, CenterLat, CenterLon);
  if (PageFitReady && PageLoaded) {
    WritePageField(QStringLiteral("TxtF"), text);
    LastPageFit = text;
  } else if (PageFitReady || FirstFitDone) {
    // The first positioning waits for the page's "S" "1" without holding the display; a
    // later fit before then replaces it.
    PageFitReady = true;
    PendingPageFit = text;
    if (PageLoaded) WritePendingPageFit();
  }
  Trace(QStringLiteral("...end Fit"));
}

void formMain::FitToBox(const std::array<double, 4>& Box, bool IsPixels) {
  using namespace Module1;
  const QSize size = BrowserSize();
  SetBox(IsPixels ? FitGeometry::PixelBoxToWorld(Box, CenterX, CenterY, UnitsPerPixel, MapCentrePixel(size))
                  : FitGeometry::DegreeBoxToWorld(Box));
  FitCurrentBox();
  LastPageFit = FitGeometry::FitText(FitZoom, CenterLat, CenterLon);
  WritePageField(QStringLiteral("TxtF"), LastPageFit);
}

void formMain::mnuViewFit_Click() {
  Module1::DataBusy = false;
  Fit(0);
}

void formMain::mnuViewFitToMU_Array_Click(int Index) {
  Module1::DataBusy = false;
  Fit(Index);
}
