// The site's map page in the real web engine, talking to the display's bridge.
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "data/module1_data.h"
#include "data/projection.h"
#include "data/tables/module1_tables.h"
#include "map/bridge/page_fields.h"
#include "map/geometry/map_centre.h"
#include "map/tiles/render_tiles.h"
#include "map_page_fixture.h"

namespace {

class MapPageEngineTest : public MapPageFixture {
 protected:
  void Write(const QString& field, const QString& value) { Module1::WritePageField(field, value); }
};

TEST_F(MapPageEngineTest, PageStartsUpDrawsZonesAndShowsTrackTilesThroughTheScheme) {
  view_->Navigate(PageUrl());
  ASSERT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs))
      << received_.join(' ').toStdString();
  QStringList startup;
  for (const QString& m : received_)
    if (m.startsWith('S') || m.startsWith('Z') || m.startsWith('M'))
      startup << m.left(1) + (m[0] == 'S' ? m.mid(1) : "");
  QStringList expected;
  for (int n = 1; n <= 17; ++n) expected << QStringLiteral("S%1").arg(n);
  expected << "Z"
           << "M"
           << "S99";
  EXPECT_EQ(startup.mid(0, 20), expected);
  EXPECT_TRUE(Module1::PageLoaded);
  EXPECT_GE(Module1::MapZoom, 0);
  EXPECT_NE(Module1::CenterX, 0);

  Write("TxtZL", "*");
  Write("TxtZL", "TT 037.000000-122.000000T 038.000000-122.000000T 038.000000-121.000000F");
  Write("TxtZL", "FT 030.000000-100.000000T 031.000000-100.000000T 031.000000-099.000000F");
  ASSERT_TRUE(TestWait::Until([&] { return State().value("zones").toInt() == 2; }));

  // One point at the map centre; the render's tiles reach the page through the scheme.
  Module1::MUCount = 1;
  Module1::DPs.assign(1, DataPointArray());
  Module1::DPs.push_back(DataPointArray({{1, Module1::CenterX, Module1::CenterY, 0}}));
  Module1::MUMenuIndex.assign(2, 1);
  Module1::LastDataTime.assign(2, QDateTime());
  Module1::RenderTiles();
  ASSERT_GE(Module1::TileCount, 1);
  ASSERT_TRUE(TestWait::Until([&] { return !State().value("trackImages").toArray().isEmpty(); }, kPageTimeoutMs))
      << QJsonDocument(State()).toJson().toStdString();
  const QJsonArray tiles = State().value("trackTiles").toArray();
  EXPECT_TRUE(Module1::TileFiles.contains(tiles.first().toString()));
}

// A zone opened for editing keeps the alert flag it was listed with, whatever its colour.
TEST_F(MapPageEngineTest, AnEditedZoneKeepsItsListedAlertFlag) {
  view_->Navigate(PageUrl());
  ASSERT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs));
  Write("TxtZL", "*");
  Write("TxtZL", "TT 037.000000-122.000000T 038.000000-122.000000T 038.000000-121.000000F");
  Write("TxtZL", "FT 030.000000-100.000000T 031.000000-100.000000T 031.000000-099.000000F");
  ASSERT_TRUE(TestWait::Until([&] { return State().value("zones").toInt() == 2; }));
  for (const auto& [zone, alert] : {std::pair{"0", true}, {"1", false}, {"0", true}}) {
    Write("TxtZE", zone);
    EXPECT_TRUE(TestWait::Until([&, alert = alert] {
      const QJsonValue flag = State().value("editAlert");
      return flag.isBool() && flag.toBool() == alert;
    })) << zone
        << ": " << QJsonDocument(State()).toJson().toStdString();
  }
}

// New tracks: every tile of the view asks again, but only a tile whose answer names another
// file loads it; the others keep the image they have without a fetch.
TEST_F(MapPageEngineTest, ARenderLoadsOnlyTheTrackTilesWhoseFileChanged) {
  QDir(Path("program")).mkpath(".");
  QImage blank(256, 256, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  ASSERT_TRUE(blank.save(Path("program/blank_x.png")));
  view_->Navigate(PageUrl());
  ASSERT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs));
  Module1::MUCount = 1;
  Module1::DPs.assign(1, DataPointArray());
  Module1::DPs.push_back(DataPointArray({{1, Module1::CenterX, Module1::CenterY, 0}}));
  Module1::MUMenuIndex.assign(2, 1);
  Module1::LastDataTime.assign(2, QDateTime());

  // Every track tile loaded, one of them the file of the newest render.
  auto settledOn = [&](const QString& file) {
    const QJsonObject state = State();
    const QJsonArray sources = state.value("trackSources").toArray();
    bool found = false;
    for (const QJsonValue& s : sources) found = found || s.toString().contains(file);
    return found && sources.size() > 1 && state.value("trackImages").toArray().size() >= sources.size();
  };
  auto trackRequests = [&] { return received_.filter(QRegularExpression("^TT")).size(); };
  const int shown = trackRequests();  // the tiles of the view, asked for once each
  Module1::RenderTiles();
  ASSERT_EQ(Module1::TileFiles.size(), 1);
  const QString first = Module1::TileFiles.begin().value();
  // A render that starts afresh has the page ask again for every tile.
  ASSERT_TRUE(TestWait::Until([&] { return settledOn(first) && trackRequests() >= 2 * shown; }, kPageTimeoutMs))
      << QJsonDocument(State()).toJson().toStdString();
  const QJsonArray before = State().value("trackSources").toArray();

  const int asked = trackRequests();
  Module1::RenderTiles();  // the same pixels: the file stays, and the page asks for nothing
  ASSERT_EQ(Module1::TileFiles.begin().value(), first);
  // Live points beside the first: their tile gets the next generations' files, and the page asks
  // again for that tile alone, once a render.
  QString second;
  int changedShown = 0;
  for (const int step : {1, 2}) {
    std::vector<DataPoint> points{{1, Module1::CenterX, Module1::CenterY, 0}};
    for (int k = 1; k <= step; ++k)
      points.push_back({1 + k, Module1::CenterX + 2 * k * Module1::UnitsPerPixel, Module1::CenterY, 0});
    Module1::DPs[1] = DataPointArray(points);
    Module1::RenderTiles();
    ASSERT_EQ(Module1::TileFiles.size(), 1);
    second = Module1::TileFiles.begin().value();
    ASSERT_NE(second, first);
    ASSERT_TRUE(TestWait::Until([&] { return settledOn(second); }, kPageTimeoutMs))
        << QJsonDocument(State()).toJson().toStdString();
    // The render names the tiles whose pictures changed; those the page shows are asked again.
    const QString changes = State().value("fields").toObject().value("TxtRC").toString();
    ASSERT_TRUE(changes.startsWith(second.left(4))) << changes.toStdString();
    for (qsizetype at = 4; at + 14 <= changes.size(); at += 14)
      changedShown += received_.contains("TT" + changes.mid(at, 14)) ? 1 : 0;
  }
  ASSERT_TRUE(TestWait::Until([&] { return trackRequests() >= asked + changedShown; }, kPageTimeoutMs));
  EXPECT_GE(changedShown, 2);
  EXPECT_LT(changedShown, before.size());
  EXPECT_EQ(trackRequests(), asked + changedShown) << received_.join(" ").toStdString();
  const QJsonArray after = State().value("trackSources").toArray();
  ASSERT_EQ(after.size(), before.size());
  for (int i = 0; i < before.size(); ++i) {
    const QString was = before[i].toString(), is = after[i].toString();
    if (was.contains(first))
      EXPECT_TRUE(is.contains(second)) << is.toStdString();
    else
      EXPECT_EQ(is, was) << "a tile whose file did not change was fetched again";
  }
}

// The page puts the map's centre on the pixel where the display crosses its centre marker, for
// every browser size, and a data point lands in the middle of the frame the display draws
// around it.
TEST_F(MapPageEngineTest, MapCentreLiesUnderTheMarkerAndPointsUnderTheirFrames) {
  view_->Navigate(PageUrl());
  ASSERT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs));
  Module1::MUCount = 1;
  Module1::MUMenuIndex.assign(2, 1);
  Module1::LastDataTime.assign(2, QDateTime());
  const QSize sizes[] = {{800, 600}, {701, 501}, {1018, 617}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(size.width());
    view_->resize(size);
    received_.clear();
    Write("TxtX", QString::number(size.width() - 21));
    Write("TxtY", QString::number(size.height() - 5));
    const QPoint centre = MapCentrePixel(size);
    QJsonArray reported;
    ASSERT_TRUE(TestWait::Until([&] {
      reported = State().value("centrePixel").toArray();
      return reported.size() == 2 && reported[0].toDouble() == centre.x() && reported[1].toDouble() == centre.y();
    })) << QJsonDocument(reported).toJson().toStdString();

    // The display's idea of the view comes from the page's own reports ("M", "Z").
    Write("TxtF", "10+037.500000-122.250000");
    ASSERT_TRUE(TestWait::Until([&] {
      const QJsonObject state = State();
      const QJsonArray c = state.value("center").toArray();
      return state.value("zoom").toInt() == 10 && Module1::MapZoom == 10 && c.size() == 2 &&
             std::fabs(c[0].toDouble() - Module1::CenterLat) < 1e-6 &&
             std::fabs(c[1].toDouble() - Module1::CenterLon) < 1e-6;
    })) << received_.join(' ').toStdString();
    const int64_t upp = Module1::UnitsPerPixel;
    const struct { int dx, dy; } offsets[] = {{0, 0}, {100, 60}, {-150, -40}};
    for (const auto& o : offsets) {
      // A point whole pixels away from the centre.
      const int32_t x = int32_t(Module1::CenterX + o.dx * upp);
      const int32_t y = int32_t(Module1::CenterY + o.dy * upp);
      Module1::DPs.assign(1, DataPointArray());
      Module1::DPs.push_back(DataPointArray({{1, x, y, 0}}));
      Module1::ShowBox(1, 1);
      const QPoint frameMiddle = MainForm()->H1->pos() + QPoint(8, 8);
      QJsonArray pixel;
      bool done = false;
      view_->page()->runJavaScript(QStringLiteral("wandorelPixelOf(%1, %2)")
                                       .arg(Module1::YToLatitude(y), 0, 'f', 9)
                                       .arg(Module1::XToLongitude(x), 0, 'f', 9),
                                   [&](const QVariant& v) {
                                     pixel = QJsonArray::fromVariantList(v.toList());
                                     done = true;
                                   });
      ASSERT_TRUE(TestWait::Until([&] { return done; }));
      ASSERT_EQ(pixel.size(), 2);
      // The engine places the map on whole pixels: its centre may lie half a pixel off.
      EXPECT_NEAR(pixel[0].toDouble(), frameMiddle.x(), 0.5) << o.dx;
      EXPECT_NEAR(pixel[1].toDouble(), frameMiddle.y(), 0.5) << o.dy;
    }
  }
}

// A right click anywhere in the page opens no menu of the engine's own; on the map it still
// reaches the display as the page's right-click message.
TEST_F(MapPageEngineTest, RightClicksOpenNoEngineMenu) {
  view_->Navigate(PageUrl());
  ASSERT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs));
  Write("txtPn", "True");  // the panorama's panel covers the map
  ASSERT_TRUE(TestWait::Until([&] { return State().value("fields").toObject().value("txtPn") == "True"; }));
  QWidget* input = view_->focusProxy();
  ASSERT_NE(input, nullptr);
  QTest::mouseClick(input, Qt::RightButton, {}, QPoint(300, 300));
  Write("txtPn", "False");
  ASSERT_TRUE(TestWait::Until([&] { return State().value("fields").toObject().value("txtPn") == "False"; }));
  QTest::mouseClick(input, Qt::RightButton, {}, QPoint(300, 300));
  ASSERT_TRUE(TestWait::Until([&] {
    return std::any_of(received_.begin(), received_.end(), [](const QString& m) { return m.startsWith('F'); });
  })) << received_.join(' ').toStdString();
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible() && w->parentWidget() == view_);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MapPageEngineTest, PageIsLoadedOnceMoreWhenItsRenderProcessDies) {
  view_->Navigate(PageUrl());
  ASSERT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs));
  const qint64 pid = view_->page()->renderProcessPid();
  ASSERT_GT(pid, 0);
  received_.clear();
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_TRUE(TestWait::Until([&] { return received_.contains("S99"); }, kPageTimeoutMs));
  EXPECT_NE(view_->page()->renderProcessPid(), pid);
}

// A burst leaves through a bounded pool of frames (the page counts every frame ever added): every
// message arrives, in order, also where a frame carries the same text again (the last 100 repeat
// the 100 before them).
TEST_F(MapPageEngineTest, BurstOfMessagesArrivesWholeAndInOrderThroughBoundedFrames) {
  const int count = 400;
  view_->page()->setHtml(
      QStringLiteral("<html><body><script src='/fullscreen/page_messages.js'></script>"
                     "<script>window.made = 0; new MutationObserver(function (changes) { changes.forEach("
                     "function (c) { c.addedNodes.forEach(function (n) { if (n.tagName == 'IFRAME') made++; }); });"
                     "}).observe(document.body, { childList: true, subtree: true });"
                     "for (var i = 0; i < %1; i++) WandorelMessages.send('r' + (i < 200 ? i : i % 100));"
                     "</script></body></html>")
          .arg(count),
      QUrl("http://" + host_ + "/burst.html"));
  ASSERT_TRUE(TestWait::Until([&] { return received_.size() >= count; }, kPageTimeoutMs)) << received_.size();
  TestWait::Until([] { return false; }, 1500);  // nothing more, nothing late
  QStringList expected;
  for (int i = 0; i < count; ++i) expected << QStringLiteral("r%1").arg(i < 200 ? i : i % 100);
  EXPECT_EQ(received_, expected);
  int frames = -1;
  bool done = false;
  view_->page()->runJavaScript("window.made", [&](const QVariant& v) {
    frames = v.toInt();
    done = true;
  });
  ASSERT_TRUE(TestWait::Until([&] { return done; }));
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 100);
}

TEST_F(MapPageEngineTest, SchemeServesTileFilesAndRefusesEverythingElse) {
  QDir(Path("program")).mkpath(".");
  QImage tile(256, 256, QImage::Format_ARGB32);
  tile.fill(0xFFFF0000);
  ASSERT_TRUE(tile.save(Module1::TilesFolder + "0001040000000000000.png"));
  ASSERT_TRUE(tile.save(Path("outside.png")));
  const QString script = QStringLiteral(
      "window.results = {};"
      "[['tile', %1], ['dots', %2], ['outside', %3], ['encoded', %4]].forEach(function (c) {"
      "  var img = new Image(); img.onload = function () { results[c[0]] = img.naturalWidth; };"
      "  img.onerror = function () { results[c[0]] = 'refused'; };"
      "  img.src = 'wandorel-tile:' + c[1] + '?1'; });");
  auto quoted = [](const QString& s) { return "'" + s + "'"; };
  const QString tilePath = Module1::TilesFolder + "0001040000000000000.png";
  view_->page()->setHtml("<html><body></body></html>", QUrl("http://" + host_ + "/scheme.html"));
  ASSERT_TRUE(TestWait::Until([&] { return view_->page()->url().path() == "/scheme.html"; }, kPageTimeoutMs));
  TestWait::Until([] { return false; }, 300);
  view_->page()->runJavaScript(script.arg(quoted(tilePath), quoted(Module1::TilesFolder + "../outside.png"),
                                          quoted(Path("outside.png")),
                                          quoted(Module1::TilesFolder + "%2E%2E/outside.png")));
  QJsonObject results;
  ASSERT_TRUE(TestWait::Until(
      [&] {
        bool done = false;
        view_->page()->runJavaScript("JSON.stringify(window.results || {})", [&](const QVariant& v) {
          results = QJsonDocument::fromJson(v.toString().toUtf8()).object();
          done = true;
        });
        TestWait::Until([&] { return done; }, 5000);
        return results.size() == 4;
      },
      kPageTimeoutMs));
  EXPECT_EQ(results.value("tile").toInt(), 256);
  EXPECT_EQ(results.value("dots").toString(), "refused");
  EXPECT_EQ(results.value("outside").toString(), "refused");
  EXPECT_EQ(results.value("encoded").toString(), "refused");
}

}  // namespace
