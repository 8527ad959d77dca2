// Overlay render benchmark: 1,000,000 points in 10 units (seeded walks of 1 to 8 pixel steps
// inside the drawing window of a 1920 x 1080 browser at zoom 14, speeds 0 to 511, half the
// points with each contact mark, both ring options on), rendered three times with one encoding
// thread and with every core; then 100 tile requests answered through the page bridge.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <random>

#include "map/module1_map.h"
#include "map/tiles/drawing_tables.h"
#include "map/tiles/render_tiles.h"
#include "map/tiles/tile_files.h"
#include "page_browser.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

// Builds the seeded walks once and feeds the same ones to Module1::RenderTracks, first with one
// encoding thread and then with QThread::idealThreadCount(), so the two sets of timings differ by
// threads and not by data. The zoom, scale, centre and tile folder are set in Module1 before the
// first render. After the last render the keys in Module1::TileFiles become tile requests to
// formMain, whose page is a stub that drops what it is sent.
constexpr int kUnits = 10;
constexpr int kPointsPerUnit = 100000;
constexpr int kZoom = 14;
// At zoom 14 this is 1 << 8 = 256 map units a pixel. The shift needs a zoom of at most 22.
constexpr int64_t kUnitsPerPixel = int64_t{1} << (22 - kZoom);
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int64_t kCenter = int64_t{1} << 29;

// Does nothing on a navigation or a field write, so the request timing holds no browser work. The
// callback given to WriteField is not called.
class SilentPage : public PageBrowser {
 public:
  void Navigate(const QString&) override {}
  void WriteField(const QString&, const QString&, const QString&, std::function<void(bool)>) override {}
};

// Walks in whole pixels and converts to map units when a point is stored. The centre is pixel 2^29
// / 256 = 2,097,152; the clamps keep x within 2,174 pixels of it and y within 1,334, so
// coordinates stay near 537 million and fit int32_t.
std::vector<std::vector<TrackPoint>> MakeWalks() {
  std::mt19937 random(20261217);
  const int64_t cx = kCenter / kUnitsPerPixel, cy = kCenter / kUnitsPerPixel;
  const int64_t halfW = kWidth + 255, halfH = kHeight + 255;
  std::uniform_int_distribution<int> step(1, 8), direction(0, 7), speed(0, 511), bit(0, 1), sub(0, kUnitsPerPixel - 1);
  static const int kDx[] = {1, 1, 0, -1, -1, -1, 0, 1}, kDy[] = {0, 1, 1, 1, 0, -1, -1, -1};
  std::vector<std::vector<TrackPoint>> units(kUnits);
  for (auto& unit : units) {
    int64_t x = cx + std::uniform_int_distribution<int64_t>(-halfW + 8, halfW - 8)(random);
    int64_t y = cy + std::uniform_int_distribution<int64_t>(-halfH + 8, halfH - 8)(random);
    unit.reserve(kPointsPerUnit);
    for (int i = 0; i < kPointsPerUnit; ++i) {
      const int d = direction(random), n = step(random);
      x = std::clamp(x + kDx[d] * n, cx - halfW + 1, cx + halfW - 1);
      y = std::clamp(y + kDy[d] * n, cy - halfH + 1, cy + halfH - 1);
      const int32_t marks = (bit(random) << 10) | (bit(random) << 11);
      // The first value counts up from 1. sub adds 0 to 255 units, which moves a point inside its
      // pixel but not into the next. The marks take bits 10 and 11, clear of the speed in bits 0
      // to 8: both marks at speed 511 give 3,583.
      unit.push_back({i + 1, static_cast<int32_t>(x * kUnitsPerPixel + sub(random)),
                      static_cast<int32_t>(y * kUnitsPerPixel + sub(random)), marks | speed(random)});
    }
  }
  return units;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  Module1::TilesFolder = dir.path() + "/";
  Module1::MapZoom = kZoom;
  Module1::UnitsPerPixel = static_cast<int32_t>(kUnitsPerPixel);
  Module1::CenterX = Module1::CenterY = static_cast<int32_t>(kCenter);
  Module1::FillDrawingTables();
  formMain form;
  SilentPage page;
  form.WBPage = &page;
  Module1::PageSignalPrefix = "http://site/dummy/";

  const auto walks = MakeWalks();
  std::vector<TrackInput> inputs;
  for (int k = 0; k < kUnits; ++k) inputs.push_back({walks[k], k + 1});
  const RenderView view{kUnitsPerPixel, kCenter, kCenter, kWidth, kHeight, true, true};

  std::printf("%d points in %d units, zoom %d, browser %d x %d\n", kUnits * kPointsPerUnit, kUnits, kZoom, kWidth,
              kHeight);
  for (const int threads : {1, QThread::idealThreadCount()}) {
    Module1::TileEncodeThreads = threads;
    for (int run = 1; run <= 3; ++run) {
      QElapsedTimer whole;
      whole.start();
      const RenderTimes times = Module1::RenderTracks(inputs, view);
      const double total = whole.nsecsElapsed() / 1e9;
      std::printf("encoding threads %2d, render %d: %d tiles, masks %.3f s, files %.3f s, whole %.3f s\n", threads, run,
                  Module1::TileCount, times.masksSeconds, times.filesSeconds, total);
    }
  }
  // The timed loop indexes 100 entries, so a shorter list is padded with one fixed key; of a
  // longer one the first 100 are sent.
  QStringList requests;
  for (const auto& [key, name] : Module1::TileFiles.asKeyValueRange()) requests << "TT" + key;
  while (requests.size() < 100) requests << QStringLiteral("TT0E00000000000000");
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 100; ++i) form.WB_BeforeNavigate2("http://site/dummy/" + requests[i]);
  std::printf("100 \"T\" answers: %.3f ms each\n", clock.nsecsElapsed() / 1e6 / 100);
  // page is declared after form and so is destroyed before it; this keeps form from holding a
  // dangling pointer.
  form.WBPage = nullptr;
  return 0;
}
