/*
 * Tests MapSite without a network: Get builds a request by hand and passes it straight to Route.
 * The fixture lays out a temporary folder with a small map library, one tile, and a file outside
 * both folders that must stay out of reach. Each test adjusts options_ first and then builds its
 * MapSite, which takes its own copy of them.
 */
#include "map_site.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "http_request.h"
#include "site_server.h"

namespace {

// The status -1 stands for "no route", which a real answer such as 404 could not be told apart
// from otherwise.
HttpResponse Get(const MapSite& site, const QByteArray& path) {
  HttpRequest request;
  request.method = "GET";
  request.path = path;
  return site.Route(request).value_or(HttpResponse{-1, {}, {}, {}, false});
}

class MapSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath("leaflet/images");
    QDir(dir_.path()).mkpath("tiles/Map/1/0");
    Write("leaflet/leaflet.js", "var L = {};");
    Write("leaflet/images/marker.png", "png");
    Write("secret.txt", "secret");
    Write("tiles/Map/1/0/0.png", "tile");
    // A link inside the library folder that leads out of it: its path holds no "..", so only the
    // comparison of resolved paths can refuse it.
    QFile::link(dir_.filePath("secret.txt"), dir_.filePath("leaflet/images/link.png"));
    options_.leafletDir = dir_.filePath("leaflet");
  }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QTemporaryDir dir_;
  MapSite::Options options_;
};

TEST_F(MapSiteTest, PageHoldsExactlyItsFieldsAndNoOffSiteAddress) {
  const MapSite site(options_);
  const QString page = QString::fromUtf8(Get(site, "/fullscreen/index.php").body);
  QStringList names;
  const QRegularExpression input(R"re(<input type="hidden" name="(\w+)">)re");
  for (const auto& match : input.globalMatch(page)) names << match.captured(1);
  // Both lists are sorted, so the order of the fields is free, but a missing, extra or doubled
  // name fails.
  names.sort();
  QStringList expected{"TxtX", "TxtY", "TxtP", "TxtF",  "TxtL",  "TxtR",  "TxtTT", "TxtTZ", "TxtG",  "TxtSV", "txtPn",
                       "TxtM", "TxtT", "TxtZ", "TxtMT", "TxtZN", "TxtZE", "TxtZF", "TxtZC", "TxtZL", "TxtRC"};
  expected.sort();
  EXPECT_EQ(names, expected);
  // The pattern above sees hidden inputs written in one exact form; this count catches an input
  // written in another.
  EXPECT_EQ(page.count("<input"), 21);
  const QString script =
      QString::fromUtf8(Get(site, "/fullscreen/map_page.js").body + Get(site, "/fullscreen/page_messages.js").body);
  EXPECT_TRUE(script.contains("wandorelState"));
  EXPECT_TRUE(script.contains("WandorelMessages = "));
  // Matches "http:" or "https:" and also addresses without a scheme, such as "//host" after a
  // quote or a bracket.
  const QRegularExpression offSite(R"((https?:|["'(]//\w))");
  EXPECT_FALSE(page.contains(offSite)) << page.toStdString();
  EXPECT_FALSE(script.contains(offSite));
}

TEST_F(MapSiteTest, BaseTileOptionsAreWrittenIntoThePage) {
  // The "</script>" in this template would end the page's script element early; it must appear as
  // "<\/script>", which JavaScript reads as the same text.
  options_.baseTiles.insert("Satellite", "https://tiles.example/{z}/{x}/{y}.jpg</script>");
  options_.baseTilesDir = dir_.filePath("tiles");
  const MapSite site(options_);
  const QByteArray page = Get(site, "/fullscreen/index.php").body;
  EXPECT_TRUE(page.contains(R"("Map":"/basetiles/Map/{z}/{x}/{y}.png")"));
  EXPECT_TRUE(page.contains(R"("Satellite":"https://tiles.example/{z}/{x}/{y}.jpg<\/script>")"));
  // The tiles folder has a Map folder but no Terrain folder, so Terrain must not be offered.
  EXPECT_FALSE(page.contains("Terrain\":"));
  EXPECT_EQ(Get(site, "/basetiles/Map/1/0/0.png").body, "tile");
}

TEST_F(MapSiteTest, FilesAreServedOnlyFromInsideTheirFolder) {
  options_.baseTilesDir = dir_.filePath("tiles");
  const MapSite site(options_);
  const HttpResponse js = Get(site, "/leaflet/leaflet.js");
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.body, "var L = {};");
  EXPECT_EQ(js.contentType, "text/javascript; charset=utf-8");
  EXPECT_EQ(Get(site, "/leaflet/images/marker.png").contentType, "image/png");
  // Covers plain and encoded "..", encoded slashes, backslashes, the link, a folder in place of a
  // file, an empty rest and a missing file. Each must look the same to the client: 404.
  for (const QByteArray path :
       {"/leaflet/../secret.txt", "/leaflet/%2e%2e/secret.txt", "/leaflet/images/..%2f..%2fsecret.txt",
        "/leaflet/images/%2E%2E/%2E%2E/secret.txt", "/leaflet/images/link.png", "/leaflet/images", "/leaflet/",
        "/leaflet/missing.js", "/basetiles/../secret.txt", "/basetiles/Map/1/0/..%2F..%2F..%2F..%2Fsecret.txt",
        "/leaflet/images\\..\\..\\secret.txt"})
    EXPECT_EQ(Get(site, path).status, 404) << path.constData();
  // With no tiles folder set, the path still belongs to the map and answers 404, unlike "/other"
  // below.
  EXPECT_EQ(Get(MapSite(MapSite::Options{options_.leafletDir, {}, {}}), "/basetiles/Map/1/0/0.png").status, 404);
  EXPECT_EQ(Get(site, "/other").status, -1);  // not the map's: the site's other routes answer
}

}  // namespace
