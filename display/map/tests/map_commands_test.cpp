/*
 * Clicks the map's menu commands on a form whose browser is a fake that records each page field
 * written, then checks those texts, the menu marks and the shared Module1 state. Because the fake
 * keeps the writes in order, a test can click several times and compare the whole sequence at
 * once. The "Been Here?" box is tested without a form, as it is computed from its arguments.
 */
#include <functional>

#include "map/image/bitmap.h"
#include "map/image/graphics.h"
#include "map/map_startup.h"
#include "map/tiles/render_tiles.h"
#include "map_fixture.h"
#include "shell/form_mnu.h"

namespace {

class MapCommandsTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    form_ = &MakeMapForm();
  }
  formMain* form_ = nullptr;
};

TEST_F(MapCommandsTest, PageTogglesAlternateFromTheirDesignState) {
  struct Case {
    std::function<void(formMain&)> click;
    const char* field;
    QStringList texts;  // three clicks
  };
  // The first text shows the starting state: zones, tracking data and map data begin shown, so
  // their first click writes "F", while street view and panorama begin off and first write "True".
  const Case cases[] = {
      {&formMain::mnuViewZones_Click, "TxtZ", {"F", "T", "F"}},
      {&formMain::mnuViewTrackingData_Click, "TxtT", {"F", "T", "F"}},
      {&formMain::mnuViewMapData_Click, "TxtM", {"F", "T", "F"}},
      {&formMain::mnuPopupStreetView_Click, "TxtSV", {"True", "False", "True"}},
      {&formMain::mnuPopupPanorama_Click, "txtPn", {"True", "False", "True"}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) c.click(*form_);
    EXPECT_EQ(browser_->WritesOf(c.field), c.texts) << c.field;
  }
  form_->mnuViewMapTypeArray_Click(2);
  // A map type is a choice and not a toggle: picking it again writes the same text again, and no
  // click here leaves a mark on the four items.
  form_->mnuViewMapTypeArray_Click(2);
  EXPECT_EQ(browser_->WritesOf("TxtMT"), (QStringList{"Satellite", "Satellite"}));
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Mnu().mnuViewMapTypeArray(i).Checked());
}

TEST(BeenHereBoxTest, HalfSizesFollowZoomAndLatitude) {
  // Half the box's height in degrees, about 0.00164, at zoom 13 and closer. Each level further out
  // doubles it, so zoom 10 gives 2 * 2 * 2 = 8 times d. Positions are in 1/600000 degree, which
  // makes 600000 one degree of longitude, and the width is divided by the cosine of the latitude,
  // 0.5 at 60 degrees.
  const double d = 216000 / 131370016.8;
  auto box = Module1::BeenHereBox(0, 0, 15);
  EXPECT_DOUBLE_EQ(box[1], d);
  EXPECT_DOUBLE_EQ(box[0], -d);
  box = Module1::BeenHereBox(0, 600000, 10);
  EXPECT_DOUBLE_EQ(box[1], 8 * d);
  EXPECT_NEAR(box[3] - 1, 8 * d, 1e-12);
  box = Module1::BeenHereBox(60 * 600000, 0, 13);
  EXPECT_NEAR(box[3], 2 * d, 1e-12);  // the longitude half-width doubles at 60 degrees
}

TEST_F(MapCommandsTest, RingOptionsAreTheMenuMarks) {
  EXPECT_TRUE(Module1::ContactPointOption(0));  // blue on, red off by design
  EXPECT_FALSE(Module1::ContactPointOption(1));
  // The render view must pick up the mark without any click handler having run.
  Mnu().mnuOptionsContactPointsArray(1).SetChecked(true);
  EXPECT_TRUE(Module1::CurrentRenderView().redRings);
  Mnu().mnuOptionsContactPointsArray(1).SetChecked(false);
}

TEST_F(MapCommandsTest, PanoramaCaptionAndTheMenuButtonsWayOut) {
  // The form is the label's Qt parent and deletes it, so the test does not.
  form_->lblMenu = new QLabel("Menu", form_);
  form_->mnuPopupPanorama_Click();
  EXPECT_EQ(form_->lblMenu->text(), "Exit to Map");
  form_->mnuPopupPanorama_Click();
  EXPECT_EQ(form_->lblMenu->text(), "Menu");
  EXPECT_FALSE(Mnu().mnuPopupPanorama.Checked());
}

TEST_F(MapCommandsTest, ZoneEditItemsAndStartUpObjects) {
  Module1::ZoneEditing = true;
  form_->mnuPopupZoneFinish_Click();
  EXPECT_FALSE(Module1::ZoneEditing);
  // Finish has just cleared the flag; it is set again so that the check after Cancel proves Cancel
  // clears it too.
  Module1::ZoneEditing = true;
  form_->mnuPopupZoneCancel_Click();
  EXPECT_FALSE(Module1::ZoneEditing);
  EXPECT_EQ(browser_->WritesOf("TxtZF"), QStringList{" "});
  EXPECT_EQ(browser_->WritesOf("TxtZC"), QStringList{" "});
  form_->mnuPopupZoneDeleteVertex_Click();
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_TRUE(messages_->shown[0].text.startsWith("To delete a vertex, drag it over"));

  Module1::StartMap(*form_);
  // Stops the test here if an object is missing, because the checks below dereference them.
  ASSERT_TRUE(Module1::TileBitmap && Module1::Graphics && Module1::Font && Module1::Gdip);
  EXPECT_EQ(Module1::TileBitmap->Gdip, Module1::Gdip);
  EXPECT_EQ(Module1::Graphics->Handle(), form_);
  EXPECT_GE(Module1::TileBitmap->ExtensionExists("*.png"), 0);
  EXPECT_NE(form_->picP, nullptr);
  // StartMap must have set this hook. The box is south, north, west, east, so the longitude
  // written is the middle of -123 and -122.
  Module1::ZoneHooks.fitToBox({37.0, 38.0, -123.0, -122.0});
  EXPECT_TRUE(browser_->WritesOf("TxtF").last().endsWith("-122.500000"));
}

}  // namespace
