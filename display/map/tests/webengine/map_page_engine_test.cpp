// The site's map page in the real web engine, talking to the display's bridge.
#include <signal.h>

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "data/module1_data.h"
#include "map/bridge/page_fields.h"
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
  ASSERT_TRUE(TestWait::Until([&] { return State().value("zones").toInt() == 2; }, 10000));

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

TEST_F(MapPageEngineTest, BurstOfMessagesArrivesWholeAndInOrder) {
  view_->page()->setHtml(
      "<html><body><script src='/fullscreen/page_messages.js'></script>"
      "<script>for (var i = 0; i < 200; i++) WandorelMessages.send('r' + i);</script></body></html>",
      QUrl("http://" + host_ + "/burst.html"));
  ASSERT_TRUE(TestWait::Until([&] { return received_.size() >= 200; }, kPageTimeoutMs)) << received_.size();
  QStringList expected;
  for (int i = 0; i < 200; ++i) expected << QStringLiteral("r%1").arg(i);
  EXPECT_EQ(received_, expected);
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
