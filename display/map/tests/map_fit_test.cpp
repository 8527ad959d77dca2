/*
 * Checks how a box becomes a zoom and a centre, and when that position reaches the page. The
 * arithmetic of FitGeometry is tested alone; Fit, FitToBox and the box zoom then run on a form
 * with a fake browser, and the tests read Module1's view state and the recorded page fields. A
 * first position waits for the page's "S1" message and goes out in TxtL, later ones go to TxtF.
 * World coordinates run from 0 to 2^30, and UnitsPerPixel converts browser pixels into them.
 */
#include "data/projection.h"
#include "map/boxzoom/pointer_source.h"
#include "map/bridge/page_bridge.h"
#include "map/geometry/fit_geometry.h"
#include "map/geometry/map_updating_window.h"
#include "map_fixture.h"

namespace {

class MapFitTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Module1::PageSignalPrefix = "http://site/dummy/";
    form_ = &MakeMapForm();
  }
  formMain* form_ = nullptr;
};

// The result is the closest zoom at which the whole box fits, where one pixel covers 2^(22 - zoom)
// units: 1024 at zoom 12, 512 at 13. One unit more than 800 * 1024 therefore drops to 11. A box of
// one unit on 2^40 pixels gives 22 + 40 = 62, which shows that ZoomForBox itself sets no upper
// limit.
TEST(FitGeometryTest, ZoomOfBoxes) {
  using FitGeometry::ZoomForBox;
  const int64_t world = int64_t{1} << 30;
  EXPECT_EQ(ZoomForBox({0, 800 << 10, 0, 600 << 10}, 800, 600), 12);            // one pixel is 1024 units
  EXPECT_EQ(ZoomForBox({0, 400 << 10, 0, 300 << 10}, 800, 600), 13);            // half as large
  EXPECT_EQ(ZoomForBox({0, (800 << 10) + 1, 0, 10}, 800, 600), 11);             // just too wide
  EXPECT_EQ(ZoomForBox({5, 5, 0, 100}, 800, 600), 17);                          // no width
  EXPECT_EQ(ZoomForBox({0, 100, 7, 7}, 800, 600), 17);                          // no height
  EXPECT_EQ(ZoomForBox({0, 100, 0, 100}, 0, 600), 17);                          // browser of no size
  EXPECT_EQ(ZoomForBox({0, world, 0, world}, 1, 1), 0);                         // never below 0
  EXPECT_EQ(ZoomForBox({0, 1, 0, 1}, int64_t{1} << 40, int64_t{1} << 40), 62);  // no 32-bit overflow
  EXPECT_EQ(FitGeometry::PositionText(37.5, -122.25), "+037.500000-122.250000");
  // The text has fixed widths: two digits of zoom, then a sign, three digits and six decimals for
  // each coordinate. A tiny negative latitude keeps its minus sign although it rounds to zero.
  EXPECT_EQ(FitGeometry::FitText(4, -0.0000001, 180), "04-000.000000+180.000000");
}

TEST(FitGeometryTest, PixelBoxesStayInsideTheWorld) {
  // The huge x edges are cut to the world's ends, 0 and 2^30. Rows -5 and 5 lie 305 and 295 pixels
  // above the centre row 300, at 1024 units each.
  const WorldBox box = FitGeometry::PixelBoxToWorld({-1e12, 1e12, -5, 5}, 1 << 29, 1 << 29, 1 << 10, QPoint(392, 300));
  EXPECT_EQ(box.minX, 0);
  EXPECT_EQ(box.maxX, int64_t{1} << 30);
  EXPECT_EQ(box.minY, (1 << 29) - 1024 * 305);
  EXPECT_EQ(box.maxY, (1 << 29) - 1024 * 295);
}

TEST_F(MapFitTest, FitWithoutDataUsesTheDefaultBoxRendersAndWritesNothing) {
  form_->Fit(0);
  EXPECT_EQ(FitGeometry::FitText(Module1::FitZoom, Module1::CenterLat, Module1::CenterLon), "04+037.714321-095.500000");
  EXPECT_EQ(browser_->WritesOf("TxtR"), QStringList{"0001"});
  EXPECT_TRUE(browser_->WritesOf("TxtF").isEmpty());
  EXPECT_TRUE(browser_->WritesOf("TxtL").isEmpty());
  EXPECT_TRUE(formMapUpdating::Window().isVisible());
  EXPECT_EQ(formMapUpdating::StatusText(), "Fitting Data Points");
  EXPECT_TRUE(formMapUpdating::Window().Timer1.isActive());
  // Called directly instead of waiting for the timer to run out; it hides the window.
  formMapUpdating::Window().Timer1_Timer();
  EXPECT_FALSE(formMapUpdating::Window().isVisible());
  form_->Fit(0);  // every showing arms the timer again
  EXPECT_TRUE(formMapUpdating::Window().Timer1.isActive());
}

TEST_F(MapFitTest, FitsOneUnitOrAllWithZoom17ForABoxWithoutSize) {
  // Unit 1 stands twice on one spot and unit 2 lies on the same y, so neither fit has a height and
  // both end at zoom 17. Over all units x runs from 1000 to 5000, which puts the centre at 3000.
  SetUnits({{{1000, 2000}, {1000, 2000}}, {{3000, 2000}, {5000, 2000}}});
  form_->mnuViewFitToMU_Array_Click(1);  // one position: zoom 17 on it
  EXPECT_EQ(Module1::FitZoom, 17);
  EXPECT_EQ(Module1::CenterX, 1000);
  EXPECT_EQ(Module1::CenterY, 2000);
  form_->Fit(0);  // one row of points: zoom 17 between them
  EXPECT_EQ(Module1::FitZoom, 17);
  EXPECT_EQ(Module1::CenterX, 3000);
  EXPECT_EQ(Module1::BoxMaxX, 5000);
}

TEST_F(MapFitTest, FirstPositioningWaitsForThePageWithoutHoldingTheDisplay) {
  // With this flag set, Fit prepares a position for the page; in the default-box test above, where
  // it is not set, nothing is written. Only one position can wait, so two fits before "S1" still
  // produce a single TxtL.
  Module1::FirstFitDone = true;
  form_->Fit(0);
  EXPECT_TRUE(Module1::PageFitReady);
  form_->mnuViewFitToMU_Array_Click(3);  // a later fit replaces the waiting one
  EXPECT_TRUE(browser_->WritesOf("TxtL").isEmpty());
  EXPECT_TRUE(browser_->WritesOf("TxtF").isEmpty());
  form_->WB_BeforeNavigate2("http://site/dummy/S1");
  EXPECT_EQ(browser_->WritesOf("TxtL"), QStringList{"04+037.714321-095.500000"});
  form_->Fit(0);
  EXPECT_EQ(browser_->WritesOf("TxtF").size(), 1);
  EXPECT_EQ(browser_->WritesOf("TxtL").size(), 1);
}

TEST_F(MapFitTest, FitToBoxInPixelsAndDegrees) {
  Module1::MapZoom = 10;
  Module1::UnitsPerPixel = 1 << 12;
  Module1::CenterX = Module1::CenterY = 1 << 29;
  // Pixel boxes are given as left, right, top, bottom. The second one is 392 wide, half of 784,
  // around the same centre.
  const std::pair<std::array<double, 4>, QString> cases[] = {
      // The map centre is the browser's pixel (392, 300): its visible part is 18 narrower.
      {{0, 784, 0, 600}, "10+000.000000+000.000000"},      // the whole map keeps the zoom
      {{196, 588, 150, 450}, "11+000.000000+000.000000"},  // half as wide and high: one closer
  };
  for (const auto& [box, text] : cases) {
    Module1::CenterX = Module1::CenterY = 1 << 29;
    form_->FitToBox(box, true);
    EXPECT_EQ(browser_->WritesOf("TxtF").last(), text);
  }
  form_->FitToBox({500, 500, 400, 400}, true);  // one pixel: zoom 17 centred on it
  EXPECT_EQ(Module1::FitZoom, 17);
  // Pixel 500 is 108 right of 392, and 400 is 100 below 300. The factor is still 4096 after the
  // zoom 11 fit, because a fit leaves UnitsPerPixel alone until the page reports its new zoom.
  EXPECT_EQ(Module1::CenterX, (1 << 29) + 108 * (1 << 12));
  EXPECT_EQ(Module1::CenterY, (1 << 29) + 100 * (1 << 12));

  // In degrees the order is south, north, west, east. Longitude must be the exact mean, but
  // latitude is compared only in its leading digits.
  form_->FitToBox({37.0, 38.0, -123.0, -122.0}, false);
  EXPECT_TRUE(browser_->WritesOf("TxtF").last().startsWith("09+037.5"));
  EXPECT_TRUE(browser_->WritesOf("TxtF").last().endsWith("-122.500000"));
  // Unlike Fit, FitToBox renders no tiles itself.
  EXPECT_TRUE(browser_->WritesOf("TxtR").isEmpty());
}

TEST_F(MapFitTest, BoxZoomDragsThroughThePointerSource) {
  bool shift = true;
  QPoint pointer;
  // Saved and put back at the end, because the replacement functions refer to local variables that
  // are gone once the test returns.
  const PointerSource saved = BoxZoomPointer();
  BoxZoomPointer() = {[&shift] { return shift; }, [&] { return form_->mapToGlobal(pointer); }};
  form_->CreateBoxZoomControls();
  Module1::MapZoom = 10;
  Module1::UnitsPerPixel = 1 << 12;
  Module1::CenterX = Module1::CenterY = 1 << 29;

  // The timer polls the shift key; while it is down, picP covers the map and takes the mouse.
  form_->tmrP_Timer();
  EXPECT_FALSE(form_->picP->isHidden());
  EXPECT_EQ(form_->picP->geometry(), form_->WB->geometry());
  form_->picP_MouseMove();  // no press yet: nothing
  form_->picP_MouseUp();
  EXPECT_TRUE(browser_->WritesOf("TxtF").isEmpty());

  pointer = {150, 200};
  form_->picP_MouseDown();
  pointer = {100, 80};
  form_->picP_MouseMove();
  // The drag runs up and to the left, so the edges must be put in order. Both ends count: x from
  // 100 to 150 is 51 pixels, y from 80 to 200 is 121.
  EXPECT_EQ(form_->picPP[0]->geometry(), QRect(100, 200, 51, 1));
  EXPECT_EQ(form_->picPP[2]->geometry(), QRect(150, 80, 1, 121));
  shift = false;
  form_->tmrP_Timer();  // the drag goes on until the release
  EXPECT_FALSE(form_->picP->isHidden());
  form_->picP_MouseUp();
  EXPECT_TRUE(form_->picPP[0]->isHidden());
  EXPECT_TRUE(form_->picP->isHidden());
  // Box (100, 150, 80, 200) around the map's centre pixel (392, 300), where the marker crosses.
  EXPECT_EQ(Module1::CenterX, (1 << 29) + (125 - 392) * (1 << 12));
  // The middle of rows 80 and 200 is 140, which is 160 pixels above the centre row.
  EXPECT_EQ(Module1::CenterY, (1 << 29) + (140 - 300) * (1 << 12));
  BoxZoomPointer() = saved;
}

}  // namespace
