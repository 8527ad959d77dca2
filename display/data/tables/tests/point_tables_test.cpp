/*
 * Checks the point lists of the map display, from the ranking of nearby points up to the windows
 * that show them. Two tests call the ranking and the picture-number functions directly; the others
 * build a main form with a plain widget as the map, fill the shared Module1 tables through
 * SetSlots and read positions, texts and pictures back from the widgets. Slots must be set before
 * a window is opened or a point framed, since both read those tables.
 */
#include <QApplication>
#include <QTimer>

#include "data/module1_data.h"
#include "data/tables/form_closest_dp.h"
#include "data/tables/module1_tables.h"
#include "data/tables/nearby_points.h"
#include "data/tables/point_list_images.h"
#include "display_fixture.h"
#include "map/module1_map.h"

namespace {

// The default time is the one the nearby window shows as 12/14/26 08:07:09 PM.
DataPoint Point(int32_t x, int32_t y, int32_t word = 0, int32_t time = 1797079497) { return {time, x, y, word}; }

// Slots 1..n of the given points, unit places 1..n in order.
void SetSlots(std::vector<std::vector<DataPoint>> unitPoints) {
  Module1::MUCount = int(unitPoints.size());
  // Slots and unit places count from 1, so entry 0 of each table is a placeholder. MUMenuIndex
  // leads from slot to unit place and MUSlot back; here both map a number to itself.
  Module1::DPs.assign(1, DataPointArray());
  Module1::MUMenuIndex.assign(1, 0);
  Module1::MUSlot.assign(1, 0);
  for (size_t s = 0; s < unitPoints.size(); ++s) {
    Module1::DPs.emplace_back(unitPoints[s]);
    Module1::MUMenuIndex.push_back(int(s) + 1);
    Module1::MUSlot.push_back(int(s) + 1);
  }
}

TEST(NearbyPointsTest, Ranking) {
  using Rows = std::vector<std::pair<int, int>>;  // (slot, index) of each row, in order
  // In the second case 45 and 46 are 4.5 and 4.6 pixels, within reach, yet they drop out because
  // ten points lie at 0.1 to 1.0. In the last case 300 fills the tenth row at 30.0 pixels, the tie
  // (0, 300) is passed over, and 299 at 29.9 takes the row.
  struct Case {
    const char* name;
    std::vector<std::vector<DataPoint>> unitPoints;
    Rows expected;
  } cases[] = {
      {"49.9 is near, 50.0 is not", {{Point(499, 0), Point(500, 0), Point(0, 499)}}, Rows{{1, 1}, {1, 3}}},
      {"twelve within reach, the ten nearest kept",
       {{Point(45, 0), Point(1, 0), Point(2, 0), Point(3, 0), Point(4, 0), Point(46, 0)},
        {Point(5, 0), Point(6, 0), Point(7, 0), Point(8, 0), Point(9, 0), Point(10, 0)}},
       Rows{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}},
      {"equal distances by slot, then by point",
       {{Point(30, 0), Point(0, 30)}, {Point(-30, 0), Point(0, 20)}},
       Rows{{2, 2}, {1, 1}, {1, 2}, {2, 1}}},
      {"a tie with the tenth of a full list is not taken, a nearer point replaces it",
       {{Point(1, 0), Point(2, 0), Point(3, 0), Point(4, 0), Point(5, 0), Point(6, 0), Point(7, 0), Point(8, 0),
         Point(9, 0), Point(300, 0), Point(0, 300), Point(299, 0)}},
       Rows{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSlots(c.unitPoints);
    // Ten world units to a pixel, so 499 units are 49.9 pixels.
    const std::vector<PointListRow> rows =
        RankNearbyPoints(0, 0, Module1::DPs, Module1::MUMenuIndex, Module1::MUCount, 10);
    Rows got;
    for (const PointListRow& r : rows) got.emplace_back(r.unitPlace, r.index);
    EXPECT_EQ(got, c.expected);
  }
  // The slots still hold the last case's points, so the empty result comes from the zero scale
  // alone.
  EXPECT_TRUE(RankNearbyPoints(0, 0, Module1::DPs, Module1::MUMenuIndex, Module1::MUCount, 0).empty());
}

TEST(PointListImagesTest, Numbers) {
  // The top four of the word's low 16 bits pick the arrow: 15 in 0xF006 gives 16, 0 gives 1. A
  // speed of 1.7 gives the cross instead. A set contact bit takes a ring away: bit 10 leaves the
  // red one, bit 11 the blue one, both leave a blank.
  struct Case {
    int32_t word;
    double speed;
    int heading, contact;
  } cases[] = {{5, 1.7, 21, 17},     {6, 2.1, 1, 17},      {int32_t(0xF006), 2.1, 16, 17},
               {1 << 10, 0, 21, 18}, {1 << 11, 0, 21, 19}, {3 << 10, 0, 21, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(HeadingImageNumber(c.word, c.speed), c.heading) << c.word;
    EXPECT_EQ(ContactImageNumber(c.word), c.contact) << c.word;
  }
  // Every picture is drawn, and they differ.
  for (int a = 1; a <= kPointListImageCount; ++a)
    for (int b = a + 1; b <= kPointListImageCount; ++b)
      EXPECT_NE(PointListImage(a), PointListImage(b)) << a << " " << b;
}

class PointTablesTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    Module1::ResetMap();
    formMain& form = MakeMainForm();
    form.WB = new QWidget(&form);
    // The expected bar positions rest on this size, which puts the map's centre pixel at (401,
    // 250).
    form.WB->resize(818, 500);
    form.resize(1000, 700);
    Module1::UnitsPerPixel = 1024;
    Module1::CenterX = 1 << 29;
    Module1::CenterY = 1 << 29;
  }
  void TearDown() override {
    UnloadClosestDP();
    // Carries out pending deletions by hand, before the base fixture's teardown, as no event loop
    // is running here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DisplayFixture::TearDown();
  }
  // isVisibleTo asks whether the bar would show if the form did, so the form need not be on
  // screen. H1 stands for the four bars.
  bool BoxShown() const { return form_->H1 && form_->H1->isVisibleTo(form_.get()); }
};

TEST_F(PointTablesTest, HighlightBoxPlacement) {
  const int c = 1 << 29;
  SetSlots({{Point(c, c), Point(c - 1000, c), Point(c - 1024, c)}});
  // Offsets are cut to whole pixels: 1000 units left at 1024 to a pixel moves nothing, 1024 moves
  // the bars by one.
  struct Case {
    int index;
    QPoint h1, h2, v1, v2;
  } cases[] = {// The map's centre pixel is (401, 250): the frame's middle pixel (px + 1, py + 1) lies on it.
               {1, {393, 242}, {393, 256}, {393, 242}, {407, 242}},
               {2, {393, 242}, {393, 256}, {393, 242}, {407, 242}},  // less than a pixel left: the centre column
               {3, {392, 242}, {392, 256}, {392, 242}, {406, 242}}};
  for (const Case& k : cases) {
    Module1::ShowBox(1, k.index);
    EXPECT_EQ(form_->H1->pos(), k.h1);
    EXPECT_EQ(form_->H2->pos(), k.h2);
    EXPECT_EQ(form_->V1->pos(), k.v1);
    EXPECT_EQ(form_->V2->pos(), k.v2);
    EXPECT_TRUE(form_->BoxTimer->isActive());
  }
  form_->BoxTimer_Timer();
  EXPECT_FALSE(BoxShown());
  // Slots and points that do not exist frame nothing.
  for (auto [slot, index] : {std::pair{0, 1}, {2, 1}, {1, 0}, {1, 4}}) {
    // Slot 0 and point 0 are placeholders; slot 2 and point 4 lie one past the end.
    Module1::ShowBox(slot, index);
    EXPECT_FALSE(BoxShown()) << slot << " " << index;
  }
  Module1::ShowBox(1, 1);
  Module1::HideBox();  // no list window open: only the bars go
  EXPECT_FALSE(BoxShown());
}

TEST_F(PointTablesTest, NearbyWindowRowsAndHeights) {
  const int c = 1 << 29;
  // The points lie 1, 2 and 3 pixels right of the place asked for, which fixes the row order. The
  // third word joins heading 15 with contact bit 10, hence pictures 16 and 18.
  SetSlots({{Point(c + 1024, c, 6), Point(c + 2048, c, 5), Point(c + 3072, c, int32_t(0xF006) | (1 << 10))}});
  Module1::UOM = 1;  // the nearby list stays in mph
  Module1::ShowNearbyDPs(c, c);
  formClosestDP* window = ClosestDPIfLoaded();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(window->RowCount(), 3);
  // Twips at 15 to the pixel: three rows of 14 pixels and 86 fixed pixels make 128, or 1920 twips.
  EXPECT_EQ(window->HeightTwips(), (32 + 3 * 14 + 14 + 40) * 15);
  const char* expected[3][5] = {{"1", "1.0", "1", "12/14/26 08:07:09 PM", "2.1"},
                                {"2", "2.0", "1", "12/14/26 08:07:09 PM", "1.7"},
                                {"3", "3.0", "1", "12/14/26 08:07:09 PM", "2.1"}};
  for (int r = 1; r <= 3; ++r) {
    const QLineEdit* cells[5] = {window->txtIdx[r], window->txtDst[r], window->txtUnt[r], window->txtTim[r],
                                 window->txtSpd[r]};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(cells[k]->text(), expected[r - 1][k]) << r << " " << k;
  }
  EXPECT_EQ(window->imgDirNumber, (std::vector<int>{0, 1, 21, 16}));
  EXPECT_EQ(window->imgAPtNumber, (std::vector<int>{0, 17, 17, 18}));

  // Nothing near: a fresh small window with the address line only.
  Module1::ShowNearbyDPs(0, 0);
  // Deletes the old window first, so that the lookup below finds the new one.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window = ClosestDPIfLoaded();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->RowCount(), 0);
  EXPECT_EQ(window->HeightTwips(), 705);
  EXPECT_FALSE(window->lblIdx->isVisibleTo(window));
  EXPECT_TRUE(window->lblReverseGeoCode->isVisibleTo(window));
}

TEST_F(PointTablesTest, MaxSpeedListFollowsTheUnitOfMeasure) {
  SetSlots({{Point(1, 1, 6), Point(1, 1, 5)}});
  // The picture follows the speed as shown, not the word alone: word 5 reads 1.7 under UOM 0 and
  // gets the cross, but 2.8 under UOM 1 and gets arrow 1.
  struct Case {
    int uom;
    const char* speed1;
    const char* speed2;
    int image2;
  } cases[] = {{0, "2.1", "1.7", 21}, {1, "3.3", "2.8", 1}};
  for (const Case& c : cases) {
    Module1::UOM = c.uom;
    Module1::HideBox();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each column describes one list row: point index, distance, unit place. Column 3 has no unit,
    // so two rows remain.
    LongArray2D list(1, 3, 0, 3);
    list.At(1, 1) = 1, list.At(2, 1) = 50, list.At(3, 1) = 1;
    list.At(1, 2) = 2, list.At(2, 2) = 40, list.At(3, 2) = 1;  // then the filler: no unit
    ClosestDP().LLoad(list);
    formClosestDP* window = ClosestDPIfLoaded();
    ASSERT_EQ(window->RowCount(), 2);
    EXPECT_EQ(window->txtSpd[1]->text(), c.speed1);
    EXPECT_EQ(window->txtSpd[2]->text(), c.speed2);
    EXPECT_EQ(window->txtDst[1]->text(), "50.0");
    EXPECT_EQ(window->imgDirNumber[2], c.image2);
  }
  Module1::HideBox();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  LongArray2D onlyFiller(1, 3, 0, 1);
  // Read before LLoad, because a list without rows must leave the height as it was.
  const int designHeight = ClosestDP().HeightTwips();
  ClosestDP().LLoad(onlyFiller);
  EXPECT_EQ(ClosestDP().RowCount(), 0);
  EXPECT_EQ(ClosestDP().HeightTwips(), designHeight);
}

TEST_F(PointTablesTest, HoverFramesEverySecondMoveAndClosingHidesTheBox) {
  const int c = 1 << 29;
  SetSlots({{Point(c, c), Point(c + 4096, c)}});
  Module1::ShowNearbyDPs(c, c);
  formClosestDP* window = ClosestDPIfLoaded();
  ASSERT_TRUE(window && window->RowCount() == 2);
  auto shaded = [&](int row) {
    return window->txtTim[row]->palette().color(QPalette::Base) == QColor(0xEE, 0xEE, 0xEE);
  };
  window->ShowRowPoint(2);
  EXPECT_TRUE(BoxShown());
  EXPECT_EQ(form_->H1->pos(), QPoint(397, 242));
  EXPECT_TRUE(shaded(2));
  window->ShowRowPoint(1);  // the second call is dropped
  EXPECT_TRUE(shaded(2));
  EXPECT_FALSE(shaded(1));
  // Calls take turns: the first acted, the second was dropped, and this third one moves shade and
  // frame to row 1.
  window->ShowRowPoint(1);
  EXPECT_TRUE(shaded(1));
  EXPECT_FALSE(shaded(2));
  EXPECT_EQ(form_->H1->pos(), QPoint(393, 242));
  window->close();
  EXPECT_FALSE(BoxShown());
  // A row whose unit place has no slot frames nothing.
  Module1::ShowNearbyDPs(c, c);
  window = ClosestDPIfLoaded();
  // Cleared after the window is filled, so the row exists but its unit place no longer leads to a
  // slot.
  Module1::MUSlot[1] = 0;
  window->ShowRowPoint(1);
  EXPECT_FALSE(BoxShown());
}

}  // namespace
