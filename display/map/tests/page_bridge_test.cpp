#include "map/bridge/page_bridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "data/beenhere/form_been_here.h"
#include "data/projection.h"
#include "data/tables/form_closest_dp.h"
#include "map/bridge/page_fields.h"
#include "map/zone_look.h"
#include "map_fixture.h"

namespace {

class PageBridgeTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Module1::PageSignalPrefix = "http://Map.Example:80/dummy/";
    Module1::ZoneFile = Path("common/ZoneMenus.txt");  // a cancelled edit reloads the zones
    form_ = &MakeMapForm();
  }
  bool Send(const QString& message) { return form_->WB_BeforeNavigate2("http://map.example/dummy/" + message); }
  QStringList Texts() const {
    QStringList texts;
    for (const auto& m : messages_->shown) texts.append(m.text);
    return texts;
  }
  formMain* form_ = nullptr;
};

TEST_F(PageBridgeTest, OnlyPageMessagesAreCancelled) {
  const std::pair<const char*, bool> cases[] = {
      {"about:blank", false},
      {"file:///opt/wandorel/blank_blue.html", false},
      {"http://map.example/fullscreen/index.php?X=779&Y=595", false},
      {"http://map.example/Dummy/r", false},  // the path compares as it is
      {"http://map.example:8080/dummy/r", false},
      {"http://map.example/dummy/r", true},  // port 80 dropped, host in lower case
      {"HTTP://MAP.EXAMPLE:80/dummy/t", true},
      {"http://map.example/dummy/q", true},  // no handler: cancelled all the same
      {"http://map.example/dummy/", true},
  };
  for (const auto& [url, cancel] : cases) EXPECT_EQ(form_->WB_BeforeNavigate2(url), cancel) << url;
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(PageBridgeTest, EverySecondPointerMoveIsHandledAndMalformedOnesChangeNothing) {
  auto move = [this](int lat) { return Send(QStringLiteral("m  120  340%1%2 12").arg(lat, 10).arg(-73350000, 10)); };
  EXPECT_TRUE(move(22500000));
  EXPECT_EQ(Module1::MouseLat, 22500000);
  EXPECT_EQ(Module1::MouseLon, -73350000);
  EXPECT_EQ(Module1::MouseZoom, 12);
  move(1);  // skipped: only resets the toggle
  EXPECT_EQ(Module1::MouseLat, 22500000);
  EXPECT_TRUE(Send("m  120"));  // short: nothing, the toggle stays
  EXPECT_TRUE(Send("m  1x0  340         1         2 12"));
  EXPECT_FALSE(Module1::PageMouseToggle);
  move(3);
  EXPECT_EQ(Module1::MouseLat, 3);
  move(4);  // skipped
  // Pointer fields with exponents are numbers too, far outside any window: handled safely.
  EXPECT_TRUE(Send(QStringLiteral("m 9e99-9e99%1%2 12").arg(5, 10).arg(-73350000, 10)));
  EXPECT_EQ(Module1::MouseLat, 5);
}

TEST_F(PageBridgeTest, ZoomReportsSetTheScaleAndRenderOnlyWhenTheyShould) {
  Send("Z12");  // the first report renders nothing
  EXPECT_EQ(Module1::MapZoom, 12);
  EXPECT_EQ(Module1::UnitsPerPixel, 1024);
  EXPECT_EQ(Module1::TileGeneration, 0);
  for (const char* same : {"Z12", "Z23", "Z-1", "Zx", "Z"}) Send(same);
  EXPECT_EQ(Module1::MapZoom, 12);
  EXPECT_EQ(Module1::TileGeneration, 0);
  Send("Z 013");
  EXPECT_EQ(Module1::UnitsPerPixel, 512);
  EXPECT_EQ(browser_->WritesOf("TxtR"), QStringList{"0001"});
}

TEST_F(PageBridgeTest, FirstZoomRendersWhenTilesWereDrawnWithoutOne) {
  Module1::RenderTiles();  // a fit before the page reported its zoom: keys carry "FF"
  Send("Z7");
  EXPECT_EQ(browser_->WritesOf("TxtR"), (QStringList{"0001", "0002"}));
}

TEST_F(PageBridgeTest, CentreThatLeftTheDrawnWindowRendersTheTracksThere) {
  // A track near 45.52 N 122.68 W, fitted before the page loaded; the page then reports its
  // own first view, and on positioning reports the new zoom before the centre that goes with it.
  auto at = [](double lat, double lon) {
    return std::pair{Module1::LongitudeToX(static_cast<int32_t>(lon * 600000)),
                     Module1::LatitudeToY(static_cast<int32_t>(lat * 600000))};
  };
  SetUnits({{at(45.52, -122.68), at(45.53, -122.67)}});
  std::tie(Module1::CenterX, Module1::CenterY) = at(45.525, -122.675);
  Module1::RenderTiles();
  Send("Z4");
  Send("M37.0,-95.5");  // still inside the window drawn at zoom 4
  EXPECT_EQ(Module1::TileGeneration, 2);
  Send("Z9");  // drawn around the old centre: the track is far outside
  Send("M45.525,-122.675");
  EXPECT_EQ(Module1::TileGeneration, 4);
  EXPECT_GT(Module1::TileCount, 0);
  EXPECT_EQ(QDir(Module1::TilesFolder).entryList(QDir::Files).size(), Module1::TileCount);
  Send("M45.6,-122.6");  // a short pan stays inside the drawn window
  EXPECT_EQ(Module1::TileGeneration, 4);
  Send("M47.5,-122.675");  // a long one does not
  EXPECT_EQ(Module1::TileGeneration, 5);
}

TEST_F(PageBridgeTest, TileRequestsAreAnsweredFromTheLastRenderOrPlaceholders) {
  Module1::MapZoom = 5;
  Module1::UnitsPerPixel = 1 << 17;
  Module1::TileGeneration = 6;
  const QString name = "0006050000AB0000CD.png";
  QFile file(Module1::TilesFolder + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Module1::TileFiles.insert("050000AB0000CD", name);
  const QString blank = Path("program/blank_x.png"), red = Path("program/Red.png"), grn = Path("program/Grn.png");
  const std::pair<const char*, QString> cases[] = {
      {"TT050000AB0000CD", Module1::TilesFolder + name},
      {"TT050000AB0000CE", blank},
      {"TT050000ab0000CD", blank},   // not upper-case hex
      {"TT050000AB0000C", blank},    // short
      {"TT050000AB0000CDX", blank},  // long
  };
  for (const auto& [message, answer] : cases) {
    browser_->writes.clear();
    EXPECT_TRUE(Send(message));
    EXPECT_EQ(browser_->WritesOf("TxtTT"), QStringList{answer}) << message;
  }
  browser_->writes.clear();
  Send("TZ050000AB0000CD");  // zone tiles are never written
  Module1::ZoneType[Module1::kTopZoneType] = "Non-Alert";
  Send("TZ050000AB0000CD");
  Send("TZ05");
  EXPECT_EQ(browser_->WritesOf("TxtTZ"), (QStringList{red, grn, grn}));
  EXPECT_EQ(Module1::TileGeneration, 6);  // same zoom: no render
  Send("TT1F0000AB0000CD");               // zoom 31: changes nothing
  EXPECT_EQ(Module1::MapZoom, 5);
  Send("TT060000AB0000CD");  // a new zoom renders before the answer
  EXPECT_EQ(Module1::MapZoom, 6);
  EXPECT_EQ(Module1::TileGeneration, 7);
  EXPECT_EQ(browser_->WritesOf("TxtTT").last(), blank);  // the old file went with the render
}

// A box or a popup menu runs a nested event loop in which the page's next messages arrive: a
// flood of messages that each open one stacks no second one while the first shows, and once it
// has closed the next message opens one again.
TEST_F(PageBridgeTest, AFloodOfPageMessagesStacksNoBoxesOrMenus) {
  struct NestingSink : RecordingMessageSink {
    std::function<void()> during;
    MsgAnswer Show(const MessageRequest& request) override {
      const MsgAnswer answer = RecordingMessageSink::Show(request);
      if (during) during();
      return answer;
    }
  };
  auto sink = std::make_shared<NestingSink>();
  SetMessageSink(sink);
  int nested = 0;
  sink->during = [&] {
    for (int k = 0; k < 50; ++k, ++nested) Send("zX");  // malformed zone shapes
  };
  EXPECT_TRUE(Send("zX"));
  EXPECT_EQ(nested, 50);
  EXPECT_EQ(sink->shown.size(), 1);
  sink->during = nullptr;
  Send("zX");
  EXPECT_EQ(sink->shown.size(), 2);

  int menus = 0;
  Services().showPopup = [&](QMenu&, QPoint) {
    ++menus;
    for (int k = 0; k < 50; ++k) {
      Send("C");
      Send(QStringLiteral("F%1%2").arg(22500000, 10).arg(-73350000, 10));
      Send("zX");
    }
  };
  Send("C");
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(sink->shown.size(), 2);
  Send(QStringLiteral("F%1%2").arg(22500000, 10).arg(-73350000, 10));
  EXPECT_EQ(menus, 2);
  SetMessageSink(messages_);
}

// The build step writes each zone look's tile image in that look's tint, into the program folder
// beside the programs.
TEST_F(PageBridgeTest, TheProgramFolderImagesCarryTheirZoneLooksTint) {
  for (const ZoneLook& look : ZoneLooks::kAll) {
    QImageReader reader(QCoreApplication::applicationDirPath() + "/" + look.tileImage);
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(256, 256)) << look.tileImage << ": " << reader.errorString().toStdString();
    EXPECT_EQ(image.pixel(0, 0), look.tint) << look.tileImage;
    EXPECT_EQ(image.pixel(255, 255), look.tint) << look.tileImage;
  }
  EXPECT_STREQ(ZoneLooks::Of(true).tileImage, "Red.png");
  EXPECT_STREQ(ZoneLooks::Of(false).tileImage, "Grn.png");
}

TEST_F(PageBridgeTest, CentreReportsProjectAndMalformedOnesAreIgnored) {
  Send("M37.5,-122.25");
  EXPECT_EQ(Module1::CenterY, 416059095);
  EXPECT_EQ(Module1::CenterX, 172246084);
  for (const char* bad : {"M37.5", "M,", "Mx,1", "M1,2,3"}) Send(bad);
  EXPECT_DOUBLE_EQ(Module1::CenterLat, 37.5);
  Send("M%2D10.5,20");  // arguments are percent-decoded once
  EXPECT_DOUBLE_EQ(Module1::CenterLat, -10.5);
}

TEST_F(PageBridgeTest, StartupStepOneWritesTheWaitingFirstPositioning) {
  for (const char* ignored : {"S18", "S0", "S01", "S"}) Send(ignored);
  EXPECT_FALSE(Module1::PageLoaded);
  Module1::PendingPageFit = "04+037.714321-095.500000";
  Send("S1");
  EXPECT_TRUE(Module1::PageLoaded);
  EXPECT_EQ(browser_->WritesOf("TxtL"), QStringList{"04+037.714321-095.500000"});
  Send("S1");  // a page loaded once more gets the last positioning again
  EXPECT_EQ(browser_->WritesOf("TxtL").size(), 1);
  EXPECT_EQ(browser_->WritesOf("TxtF"), QStringList{"04+037.714321-095.500000"});
}

TEST_F(PageBridgeTest, ZoneShapeIsSavedOnlyForTheEditThatAskedForIt) {
  Send("zF1.5~2.5~3.5~4.5~");  // no edit pending: a cancelled edit
  EXPECT_EQ(Texts(), QStringList{"Zone Edit Canceled"});
  Module1::ZoneAction = "Add";
  Module1::EditZoneID = "X";
  Module1::WritePageField("TxtZN", " ");
  EXPECT_TRUE(Module1::ZoneEditPending);
  Module1::ZoneAction = "Zoom";  // a zone command chosen mid-edit does not retarget the shape
  Send("zF1.5~2.5~3.5~4.5~5.5~2.5~");
  EXPECT_FALSE(Module1::ZoneEditPending);
  EXPECT_EQ(Texts().size(), 1) << Texts().join("|").toStdString();  // saved, nothing shown
  EXPECT_EQ(Module1::ZoneCount, 1);

  Module1::ZoneAction = "Mod";
  Module1::EditZoneID = "X.1";
  Module1::WritePageField("TxtZE", "0");
  Module1::WritePageField("TxtZL", "*");  // a zone reload ends the edit
  Send("zF1.5~2.5~3.5~4.5~5.5~6.5~");
  EXPECT_EQ(Texts().size(), 2);
  EXPECT_EQ(Module1::ZoneCount, 1);
  Module1::ZoneAction = "Add";
  Module1::EditZoneID = "X";
  Module1::WritePageField("TxtZN", " ");
  Send("zF91~2.5~");  // not a position
  Send("zq");
  EXPECT_EQ(Texts().mid(2), (QStringList{"Zone Edit Canceled", "System Error 3907"}));
}

TEST_F(PageBridgeTest, AddressAndRightClick) {
  EXPECT_EQ(Module1::URLDecode("%41%42%43%2C%20"), "ABC, ");
  EXPECT_EQ(Module1::URLDecode("100%"), "100%");
  EXPECT_EQ(Module1::URLDecode("%4g%e9"), QString("%4g") + QChar(0xE9));
  Send("G%41%42%43%2C%20");
  EXPECT_EQ(ClosestDP().lblReverseGeoCode->text(), "ABC");
  EXPECT_EQ(formBeenHere::Place, "ABC");
  EXPECT_FALSE(BeenHere().isVisible());  // loaded, not shown
  EXPECT_TRUE(Send("G%3Cb%3Ex%3C/b%3E, "));
  EXPECT_EQ(ClosestDP().lblReverseGeoCode->textFormat(), Qt::PlainText);
  EXPECT_TRUE(Send("GA"));
  EXPECT_EQ(ClosestDP().lblReverseGeoCode->text(), "");
  EXPECT_TRUE(Send(QStringLiteral("F%1%2").arg(22500000, 10).arg(-73350000, 10)));
  EXPECT_EQ(Module1::ClickY, 416059095);
  EXPECT_EQ(Module1::ClickX, 172246084);
}

}  // namespace
