/*
 * Checks how batches of unit points are merged into a slot with their running distances, and how
 * the unit menu is turned into slots. The random test gives the same batches to
 * UnitData::MergeInto and to a plain rebuild and demands identical points and distances. The
 * fixture tests go through the form instead: menu hooks supply the units, EnumerateMUs sizes the
 * Module1 arrays, and merging and clearing then work on those slots. Points and slots count from
 * 1. Tests that measure distances call FillCosLat first, because leg lengths depend on that shared
 * table.
 */
#include <QTimer>
#include <cmath>
#include <random>

#include "data/merge.h"
#include "data/module1_data.h"
#include "data/projection.h"
#include "data/timeline/timeline_strip.h"
#include "data/unit_menus.h"
#include "display_fixture.h"

namespace {

void FillCosLat() {
  for (int k = 0; k <= 1024; ++k)
    Module1::CosLat[static_cast<size_t>(k)] =
        std::cos(2 * std::atan(std::exp(3.14159265358979 - 2 * 3.14159265358979 * k / 1024)) - 3.14159265358979 / 2);
}

// The merge and distances exactly as first written: a new array every time, every distance again.
void NaiveMerge(DataPointArray& slot, std::vector<double>& dist, const std::vector<DataPoint>& batch) {
  std::vector<DataPoint> merged;
  const auto old = slot.Points();
  size_t i = 0, j = 0;
  while (i < old.size() && j < batch.size()) {
    const int32_t tn = batch[j].MaskedTime(), to = old[i].MaskedTime();
    if (tn < to) {
      merged.push_back(batch[j++]);
    } else if (tn == to) {
      // On equal times the batch's point replaces one old point. A second batch point with that
      // time is kept too: old {20} with batch {20, 20} gives two points at 20.
      merged.push_back(batch[j++]);
      ++i;
    } else {
      merged.push_back(old[i++]);
    }
  }
  merged.insert(merged.end(), old.begin() + static_cast<std::ptrdiff_t>(i), old.end());
  merged.insert(merged.end(), batch.begin() + static_cast<std::ptrdiff_t>(j), batch.end());
  slot = DataPointArray(merged);
  dist.assign(merged.size() + 1, 0.0);
  // Entry 0 is unused and the first point has travelled nothing, so the sums start at the second
  // point.
  for (int k = 2; k <= slot.UBound(); ++k)
    dist[static_cast<size_t>(k)] = dist[k - 1] + UnitData::LegMiles(slot[k - 1], slot[k]);
}

DataPoint At(int32_t time, int32_t x = 0, int32_t y = 1 << 29) { return DataPoint{time, x, y, 0}; }

TEST(MergeTest, MatchesTheFullMergeOnRandomBatches) {
  FillCosLat();
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    DataPointArray fast, naive;
    std::vector<double> fastDist{0.0}, naiveDist{0.0};
    int32_t base = 1000;
    for (int b = 0; b < 12; ++b) {
      std::vector<DataPoint> batch;
      const int m = 1 + static_cast<int>(rng() % 6);
      // Mostly newer than the slot, sometimes reaching back into it, with equal times.
      const int32_t start = rng() % 3 == 0 ? base - static_cast<int32_t>(rng() % 40) : base + 1;
      for (int k = 0; k < m; ++k) {
        // Only four different times for up to six points, so a batch can repeat a time within
        // itself.
        int32_t t = start + static_cast<int32_t>(rng() % 4);
        if (rng() % 5 == 0) t |= INT32_MIN;  // FreshMark
        batch.push_back(DataPoint{t, static_cast<int32_t>(rng() % 1000000), static_cast<int32_t>(rng() % (1 << 30)),
                                  static_cast<int32_t>(rng() % 65536)});
      }
      // The merge needs ascending times without the mark; a marked time is negative as a plain
      // int32_t and would otherwise sort first.
      std::stable_sort(batch.begin(), batch.end(),
                       [](const DataPoint& a, const DataPoint& c) { return a.MaskedTime() < c.MaskedTime(); });
      base = std::max(base, batch.back().MaskedTime());
      UnitData::MergeInto(fast, fastDist, batch);
      NaiveMerge(naive, naiveDist, batch);
      ASSERT_EQ(fast, naive) << "round " << round << " batch " << b;
      // Doubles compared exactly: the kept distances have to equal a full recount to the last bit.
      ASSERT_EQ(fastDist, naiveDist) << "round " << round << " batch " << b;
    }
  }
}

TEST(MergeTest, NewPointsReplaceEqualTimesAndDistancesFollowTheLatitude) {
  FillCosLat();
  DataPointArray slot;
  std::vector<double> dist{0.0};
  const std::vector<DataPoint> first{At(20, 1), At(40, 2)};
  UnitData::MergeInto(slot, dist, first);
  // 10 goes in front, the marked 20 takes the place of the plain 20 and 30 lands between 20 and
  // 40, so four of the five points remain.
  const std::vector<DataPoint> second{At(10, 3), At(20 | INT32_MIN, 4), At(30, 5)};
  UnitData::MergeInto(slot, dist, second);
  std::vector<DataPoint> expected{At(10, 3), At(20 | INT32_MIN, 4), At(30, 5), At(40, 2)};
  EXPECT_EQ(slot, DataPointArray(expected));

  DataPointArray one;
  std::vector<double> oneDist{0.0};
  const std::vector<DataPoint> single{At(5)};
  UnitData::MergeInto(one, oneDist, single);
  EXPECT_EQ(oneDist, (std::vector<double>{0.0, 0.0}));

  // 2^20 units east-west on the equator; a point beyond the map's square uses the edge band.
  EXPECT_NEAR(UnitData::LegMiles(At(1, 0), At(2, 1 << 20)), 24901.55 / 1024, 1e-9);
  // CosLat[0] is about 0.086, so the same 24.3 miles shrink to about 2.1.
  EXPECT_NEAR(UnitData::LegMiles(At(1, 0, -5), At(2, 1 << 20, -5)), 24901.55 / 1024 * Module1::CosLat[0], 1e-9);
}

class UnitDataTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    saved_ = UnitMenus();
    // The hooks read units_ and timeline_ when called, so a test changes them and enumerates
    // again.
    UnitMenus().entries = [this] { return units_; };
    UnitMenus().setFitToUnitItems = [this](const QStringList& captions) { fitItems_ = captions; };
    UnitMenus().timelineChecked = [this] { return timeline_; };
  }
  void TearDown() override {
    // The hooks hold this fixture's address, so they must not outlive it.
    UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }
  static UnitMenuEntry Unit(const char* id, bool on) {
    return {QStringLiteral("x%1Car").arg(QLatin1String(id)), QStringLiteral("%1 - Car").arg(QLatin1String(id)), on};
  }

  UnitMenuAccess saved_;
  std::vector<UnitMenuEntry> units_;
  QStringList fitItems_;
  bool timeline_ = true;
};

TEST_F(UnitDataTest, EnabledUnitsGetSlotsInMenuOrder) {
  formMain& form = MakeMainForm();
  form.frameTimeLine = new QWidget(&form);
  units_ = {Unit("AAAAAAAAAAAA", true), Unit("BBBBBBBBBBBB", false), Unit("CCCCCCCCCCCC", true),
            Unit("AAAAAAAAAAAA", true)};
  form.EnumerateMUs();
  EXPECT_EQ(Module1::MUDefinedCount, 4);
  EXPECT_EQ(Module1::MUCount, 3);
  // MUSlot goes from menu position to slot, with 0 for a unit that is off; MUMenuIndex goes back,
  // so slot 3 is menu position 4.
  EXPECT_EQ(Module1::MUSlot, (std::vector<int32_t>{0, 1, 0, 2, 3}));
  EXPECT_EQ(Module1::MUMenuIndex, (std::vector<int32_t>{0, 1, 3, 4}));
  EXPECT_EQ(Module1::IDList, "DAAAAAAAAAAAACCCCCCCCCCCCAAAAAAAAAAAA");
  // The second unit with one ID keeps an empty slot; frames go to the first.
  EXPECT_EQ(Module1::MUIndex.value("AAAAAAAAAAAA"), 1);
  EXPECT_EQ(Module1::MUIndex.size(), 2);
  EXPECT_EQ(Module1::DPs.size(), 4u);
  EXPECT_EQ(Module1::LastDataTime.size(), 4u);
  EXPECT_EQ(fitItems_, (QStringList{"AAAAAAAAAAAA - Car", "CCCCCCCCCCCC - Car", "AAAAAAAAAAAA - Car"}));
  EXPECT_EQ(form.picTime.size(), 4u);
  EXPECT_EQ(form.frameTimeLine->height(), 3 * 21 + 20);

  units_ = {};
  form.EnumerateMUs();
  EXPECT_EQ(Module1::MUCount, 0);
  EXPECT_EQ(Module1::IDList, "D");
  EXPECT_EQ(form.picTime.size(), 1u);
  EXPECT_EQ(form.frameTimeLine->height(), 20);
  timeline_ = false;
  form.EnumerateMUs();
  EXPECT_EQ(form.frameTimeLine->height(), 0);
}

TEST_F(UnitDataTest, MergeProjectsAndClearEmptiesEverySlot) {
  FillCosLat();
  formMain& form = MakeMainForm();
  units_ = {Unit("AAAAAAAAAAAA", true)};
  form.EnumerateMUs();
  DataPointArray batch(std::vector<DataPoint>{{100, 0, 0, 7}, {200, 600000, 600000, 8}});
  form.MergeDataPoints(batch, 1);
  const DataPointArray& slot = Module1::DPs[1];
  ASSERT_EQ(slot.UBound(), 2);
  // 0 degrees is the middle of a map 2^30 units wide.
  EXPECT_EQ(slot.At(2, 1), 1 << 29);
  EXPECT_EQ(slot.At(3, 1), 1 << 29);
  EXPECT_EQ(slot.At(2, 2), Module1::LongitudeToX(600000));
  EXPECT_EQ(slot.At(3, 2), Module1::LatitudeToY(600000));
  EXPECT_EQ(slot.At(4, 2), 8);
  EXPECT_GT(Module1::CumDist[1][2], 90.0);  // about 97 miles from (0, 0) to (1, 1) degrees
  form.ClearUnitData();
  EXPECT_EQ(Module1::DPs[1].UBound(), 0);
  EXPECT_EQ(Module1::CumDist[1], std::vector<double>{0.0});
}

}  // namespace
