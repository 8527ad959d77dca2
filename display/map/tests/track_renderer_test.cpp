#include "map/tiles/track_renderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "data/packed_time.h"
#include "map/tiles/render_tiles.h"
#include "map/tiles/tile_files.h"
#include "map_fixture.h"

namespace {

constexpr uint8_t kClear = 0, kRed = 1, kWhite = 2, kBlack = 3, kBlue = 4, kGreen = 5, kMagenta = 6;
constexpr int32_t kNoMarks = (1 << 10) | (1 << 11);  // neither contact mark asks for a ring

// One unit's points in pixels (one world unit a pixel), oldest first.
struct Pt {
  int32_t x, y, speedHeading = kNoMarks;
};
std::vector<TrackPoint> Points(std::initializer_list<Pt> pts) {
  std::vector<TrackPoint> a;
  for (const Pt& p : pts) a.push_back({static_cast<int32_t>(a.size() + 1), p.x, p.y, p.speedHeading});
  return a;
}

class TrackRendererTest : public ::testing::Test {
 protected:
  RenderByProducts Render(std::vector<std::vector<TrackPoint>> units, RenderView view = {}) {
    units_ = std::move(units);
    std::vector<TrackInput> inputs;
    for (size_t k = 0; k < units_.size(); ++k) inputs.push_back({units_[k], static_cast<int32_t>(k + 1)});
    if (view.width == 0) view = {1, 1000, 1000, 400, 300, false, false};
    TrackLayers layers;
    masks_.Clear();
    const RenderByProducts made = TrackRenderer(view, tables_, layers).Render(inputs);
    layers.Compose(masks_);
    return made;
  }
  uint8_t At(int64_t x, int64_t y) const { return masks_.Get(x, y); }

  DrawingTables tables_ = DrawingTables::Standard();
  TileMasks masks_;
  std::vector<std::vector<TrackPoint>> units_;
};

TEST_F(TrackRendererTest, PatternsAreClosedRingsOfDistinctPixels) {
  for (const auto& [pattern, size] :
       {std::pair{&tables_.blueRing, 44u}, {&tables_.redRing, 40u}, {&tables_.marker, 76u}}) {
    EXPECT_EQ(pattern->size(), size);
    std::set<std::pair<int, int>> distinct;
    for (const auto& o : *pattern) distinct.insert({o.dx, o.dy});
    EXPECT_EQ(distinct.size(), size);
  }
}

TEST_F(TrackRendererTest, SinglePointGetsItsMarkAndGreenMarkerOnly) {
  Render({Points({{1000, 1000}})});
  for (const auto& [dx, dy] : {std::pair{0, 0}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}})
    EXPECT_EQ(At(1000 + dx, 1000 + dy), kRed);
  EXPECT_EQ(At(1001, 1001), kClear);
  EXPECT_EQ(At(1003, 1000), kClear);
  EXPECT_EQ(At(1006, 1000), kGreen);
  EXPECT_EQ(At(1005, 1004), kGreen);
}

TEST_F(TrackRendererTest, SegmentPhaseFollowsAbsolutePixelsAcrossTileBorder) {
  // Older point east of the tile border, newer one west of it: the segment runs east.
  Render({Points({{1300, 1000}, {1240, 1000}})});
  // Phase (u + 2^30 - 1) mod 4 for u = 1278 .. 1282 (tile border at 1280).
  const uint8_t centre[] = {kWhite, kBlack, kBlack, kWhite, kWhite};
  const uint8_t sides[] = {kWhite, kWhite, kBlack, kBlack, kWhite};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(At(1278 + i, 1000), centre[i]) << i;
    EXPECT_EQ(At(1278 + i, 999), sides[i]) << i;
    EXPECT_EQ(At(1278 + i, 1001), sides[i]) << i;
  }
  EXPECT_EQ(masks_.Count(), 2);
}

TEST_F(TrackRendererTest, EqualExtentsDrawTheVerticalWayWithRoundedSteps) {
  Render({Points({{1030, 1030}, {1000, 1000}})});
  // Down from the newer point: one pixel a row, side pixels left and right.
  EXPECT_NE(At(1010, 1010), kClear);
  EXPECT_NE(At(1009, 1010), kClear);
  EXPECT_NE(At(1011, 1010), kClear);
  Render({Points({{1100, 1003}, {1000, 1000}})});
  // v = 1000 + round(3 * 50 / 100) = 1000 + round(1.5) = 1002 (ties to even).
  EXPECT_NE(At(1050, 1002), kClear);
  EXPECT_EQ(At(1050, 1004), kClear);
}

TEST_F(TrackRendererTest, PointOutsideWindowBreaksTheTrackButStaysPrevious) {
  // Window: |x - 1000| < 656; the middle point lies outside it.
  Render({Points({{1000, 1000}, {1700, 1000}, {1100, 1000}})});
  EXPECT_EQ(At(1050, 1000), kClear);  // no segment from the third point back to the second
  EXPECT_EQ(At(1700, 1000), kClear);  // the outside point itself is not drawn
  EXPECT_EQ(At(1100, 1000), kRed);
}

TEST_F(TrackRendererTest, RingsThenMarkersAreDrawnLastInOrder) {
  RenderView view{1, 1000, 1000, 400, 300, true, true};
  const auto made = Render({Points({{1000, 1000, 0}, {1004, 1000, 0}})}, view);
  EXPECT_EQ(made.blueRingPoints.size(), 2u);
  EXPECT_EQ(At(1000, 992), kBlue);      // radius 8 ring of the first point
  EXPECT_EQ(At(1000, 993), kRed);       // red ring (radius 7) stamped after the blue rings
  EXPECT_EQ(At(1000, 994), kGreen);     // first-point marker over everything
  EXPECT_EQ(At(1004, 1006), kMagenta);  // newest marker
  EXPECT_EQ(At(1000, 1006), kGreen);
  // Where the two markers meet the newest one wins: (1000 + 6 - ..) lies on both rings.
  EXPECT_EQ(At(998, 1000), kMagenta);
}

TEST_F(TrackRendererTest, NegativePixelsAreDropped) {
  RenderView view{1, 0, 0, 400, 300, false, false};
  Render({Points({{1, 1}})}, view);
  EXPECT_EQ(masks_.Count(), 1);  // only tile (0, 0); nothing spills to the far side of a tile
  EXPECT_EQ(At(255, 1), kClear);
  EXPECT_EQ(At(3, 1), kRed);
}

TEST_F(TrackRendererTest, SpeedRankingTiesFillerAndFullTable) {
  auto speeds = [](const RenderByProducts& r) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : r.maxSpeed) out.emplace_back(e.column, e.speed);
    return out;
  };
  auto made = Render({Points({{1000, 1000, kNoMarks | 5}, {1010, 1000, kNoMarks | 5}, {1020, 1000, kNoMarks | 3}})});
  EXPECT_EQ(speeds(made), (std::vector<std::pair<int, int>>{{0, 512}, {2, 5}, {1, 5}, {3, 3}, {0, 0}}));

  std::vector<TrackPoint> many;
  for (int i = 1; i <= 23; ++i) many.push_back({i, 1000 + i, 1000, kNoMarks | (i == 23 ? 20 : 10)});
  made = Render({many});
  ASSERT_EQ(made.maxSpeed.size(), 22u);  // guard and 21 ranked; the filler is gone
  EXPECT_EQ(made.maxSpeed[1].column, 23);
  EXPECT_EQ(made.maxSpeed[2].column, 21);  // the 22nd speed-10 point did not enter a full table
  EXPECT_EQ(made.maxSpeed[21].column, 2);
}

// Points appended in steps and drawn onto the layers leave every tile as one render of all
// points: units crossing each other both ways, rings, markers moving, a unit that starts late.
TEST_F(TrackRendererTest, AppendedPointsDrawTheTilesOfAFullRender) {
  const RenderView view{1, 1000, 1000, 400, 300, true, true};
  std::vector<std::vector<TrackPoint>> all(3);
  for (int i = 0; i < 24; ++i) {
    const int32_t mark = i % 3 == 0 ? 0 : i % 3 == 1 ? (1 << 10) : kNoMarks;  // blue and red rings, none
    all[0].push_back({i + 1, 1240 + 3 * i, 1000 + (i % 5), mark | i});
    all[1].push_back({i + 1, 1300 - 3 * i, 990 + i, mark | (24 - i)});  // crosses unit 1 and the tile border
    if (i >= 10) all[2].push_back({i + 1, 1270 + (i % 4), 1030 - 2 * i, mark | 7});
  }
  TrackLayers layers;
  TileMasks grown;
  std::vector<size_t> drawn(all.size(), 0);
  for (const size_t step : {1u, 2u, 9u, 10u, 11u, 17u, 24u}) {
    std::vector<std::vector<TrackPoint>> now(all.size());
    std::vector<TrackInput> inputs;
    for (size_t k = 0; k < all.size(); ++k) {
      const size_t n = std::min(all[k].size(), k == 2 ? (step > 10 ? step - 10 : 0) : step);
      now[k].assign(all[k].begin(), all[k].begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (size_t k = 0; k < all.size(); ++k) inputs.push_back({now[k], static_cast<int32_t>(k + 1)});
    const RenderByProducts appended = TrackRenderer(view, tables_, layers).Append(inputs, drawn);
    layers.Compose(grown);
    for (size_t k = 0; k < all.size(); ++k) drawn[k] = now[k].size();

    const RenderByProducts full = Render(now, view);
    ASSERT_EQ(grown.Count(), masks_.Count()) << step;
    for (const TileMasks::Tile& tile : masks_.Tiles()) {
      const TileMasks::Mask* mask = grown.MaskAt(tile.column, tile.row);
      ASSERT_NE(mask, nullptr) << step;
      EXPECT_TRUE(*mask == *tile.mask) << "tile " << tile.column << "," << tile.row << " after " << step;
    }
    EXPECT_EQ(appended.blueRingPoints, full.blueRingPoints);
    EXPECT_EQ(appended.redRingPoints, full.redRingPoints);
    ASSERT_EQ(appended.maxSpeed.size(), full.maxSpeed.size());
    for (size_t j = 0; j < full.maxSpeed.size(); ++j) EXPECT_EQ(appended.maxSpeed[j].column, full.maxSpeed[j].column);
  }
}

TEST_F(TrackRendererTest, ComposeReportsOnlyTilesWhosePixelsChanged) {
  TrackLayers layers;
  layers.Track(10, 10, kWhite, 0);
  layers.Track(300, 10, kWhite, 0);
  EXPECT_EQ(layers.Compose(masks_).size(), 2u);
  layers.Track(10, 10, kWhite, 0);                 // the same pixel again
  layers.Add(300, 10, TrackLayers::kBlueRing);     // another layer's pixel
  layers.Remove(300, 10, TrackLayers::kBlueRing);  // and back: the tile is as before
  layers.Track(11, 10, kBlack, 1);
  EXPECT_EQ(layers.Compose(masks_), (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
  layers.Track(11, 10, kWhite, 0);  // an earlier unit does not cover a later one's pixel
  EXPECT_TRUE(layers.Compose(masks_).empty());
  EXPECT_EQ(masks_.Get(11, 10), kBlack);
  // A tile left with no pixel loses its mask.
  layers.Add(600, 10, TrackLayers::kNewestMarker);
  layers.Compose(masks_);
  EXPECT_EQ(masks_.Count(), 3);
  layers.Remove(600, 10, TrackLayers::kNewestMarker);
  EXPECT_EQ(layers.Compose(masks_).size(), 1u);
  EXPECT_EQ(masks_.Count(), 2);
}

class RenderTilesTest : public MapFixture {};

TEST_F(RenderTilesTest, FilesCarryTheKeyAndDecodeToTheMaskColours) {
  MakeMapForm();
  Module1::MapZoom = 3;
  Module1::TileGeneration = 65535;
  QFile stale(Module1::TilesFolder + "old.png");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();

  const auto unit = Points({{600, 1300, 0}});
  const TrackInput input{unit, 1};
  Module1::RenderTracks({&input, 1}, {1, 600, 1300, 400, 300, true, false});
  EXPECT_EQ(Module1::TileGeneration, 0);
  const QStringList files = QDir(Module1::TilesFolder).entryList(QDir::Files);
  // Pixel (600, 1300) lies in tile (2, 5); the rings and marker stay inside it.
  ASSERT_EQ(files, QStringList{"000003000002000005.png"});
  EXPECT_EQ(Module1::TileFiles.value("03000002000005"), files[0]);
  QImage image(Module1::TilesFolder + files[0]);
  ASSERT_EQ(image.size(), QSize(256, 256));
  image = image.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(image.pixel(88, 20), 0xFFFF0000u);      // the point: red
  EXPECT_EQ(image.pixel(88 + 8, 20), 0xFF0000FFu);  // blue ring
  EXPECT_EQ(image.pixel(88 + 6, 20), 0xFF00FF00u);  // green marker
  EXPECT_EQ(image.pixel(0, 0), 0x00000000u);
  EXPECT_EQ(browser_->WritesOf("TxtR"), QStringList{"0000"});
}

// Live points on one unit's track: its tile gets a new file, the other unit's tile keeps its file
// and so its generation, which a later generation then skips.
TEST_F(RenderTilesTest, PointsOfOneUnitRenewOnlyItsTile) {
  MakeMapForm();
  Module1::MapZoom = 3;
  const RenderView view{1, 1000, 1300, 800, 600, true, false};
  std::vector<TrackPoint> a = Points({{600, 1300}}), b = Points({{1600, 1300}, {1610, 1302}});
  auto render = [&] {
    const TrackInput inputs[] = {{a, 1}, {b, 2}};
    Module1::RenderTracks(inputs, view);
    return QDir(Module1::TilesFolder).entryList(QDir::Files);
  };
  EXPECT_EQ(render(), (QStringList{"000103000002000005.png", "000103000006000005.png"}));
  b.push_back({3, 1620, 1299, kNoMarks});
  EXPECT_EQ(render(), (QStringList{"000103000002000005.png", "000203000006000005.png"}));
  EXPECT_EQ(Module1::TileFiles.value("03000006000005"), "000203000006000005.png");
  const QImage grown(Module1::TilesFolder + "000203000006000005.png");

  Module1::TileGeneration = 0;  // the next number is that of the file kept for unit 1, then unit 2's
  b.push_back({4, 1630, 1296, kNoMarks});
  EXPECT_EQ(render(), (QStringList{"000103000002000005.png", "000303000006000005.png"}));
  EXPECT_EQ(browser_->WritesOf("TxtR"), (QStringList{"0001", "0002", "0003"}));

  // The grown tile is the tile a render of all points draws.
  b.pop_back();
  Module1::ResetMap();
  Module1::TilesFolder = Path("data/Tiles/");
  render();
  EXPECT_EQ(QImage(Module1::TilesFolder + "000403000006000005.png"), grown);
}

TEST_F(RenderTilesTest, NoPointInsideTheWindowWritesNoTileButStillTxtR) {
  MakeMapForm();
  const auto unit = Points({{100000, 100000}});
  const TrackInput input{unit, 1};
  Module1::RenderTracks({&input, 1}, {1, 600, 1300, 400, 300, true, false});
  Module1::RenderTracks({}, {1, 600, 1300, 400, 300, true, false});
  EXPECT_TRUE(QDir(Module1::TilesFolder).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(browser_->WritesOf("TxtR"), (QStringList{"0001", "0002"}));
  EXPECT_EQ(Module1::MaxSpeedTable.ColHigh(), 1);  // guard and filler
}

TEST_F(RenderTilesTest, UnitDataRendersAndNewestTimesThatMakeNoDateAreSkipped) {
  MakeMapForm();
  Module1::CenterX = Module1::CenterY = 1 << 29;
  SetUnits({{{1 << 29, 1 << 29}}, {{1 << 29, (1 << 29) + 4096}}});
  const QDateTime when(QDate(2026, 12, 14), QTime(10, 0, 0), Qt::UTC);
  Module1::DPs[1].Columns().back().time = Module1::DateToPacked(when);
  Module1::DPs[2].Columns().back().time = -1;  // no calendar date
  const QDateTime kept(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
  Module1::LastDataTime[2] = kept;
  Module1::RenderTiles();
  EXPECT_EQ(Module1::LastDataTime[1], when);
  EXPECT_EQ(Module1::LastDataTime[2], kept);
  EXPECT_EQ(QDir(Module1::TilesFolder).entryList(QDir::Files).size(), Module1::TileCount);
  EXPECT_GE(Module1::TileCount, 1);
}

TEST(TileKeyTest, FieldsArePaddedAndCut) {
  EXPECT_EQ(TileFiles::TileKey(1, 3, 2, 5), "000103000002000005");
  EXPECT_EQ(TileFiles::TileKey(65535, -1, 0x1234567, 0), "FFFFFF234567000000");
}

}  // namespace
