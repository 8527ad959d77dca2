#include "data/beenhere/form_been_here.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextBlock>

#include "data/beenhere/been_here_search.h"
#include "data/packed_time.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "dp_record.h"

namespace {

const QString kUnitA = "0A1B2C3D4E5F", kUnitB = "00000000BEEF";

class FormBeenHereTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    MakeMainForm();
    savedMenus_ = UnitMenus();
    UnitMenus().entries = [] {
      return std::vector<UnitMenuEntry>{{"~" + kUnitA + "Van", kUnitA + " - Van", true},
                                        {"~" + kUnitB + "Truck", kUnitB + " - Truck", true}};
    };
    formBeenHere::Place = "Home";
    formBeenHere::ByArea = true;
    formBeenHere::LatMin = 40, formBeenHere::LatMax = 41, formBeenHere::LonMin = -74, formBeenHere::LonMax = -73;
    formBeenHere::ShowVisitRange = [this](const QDateTime& s, const QDateTime& e) { ranges_.append({s, e}); };
  }
  void TearDown() override {
    UnloadBeenHere();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    formBeenHere::ShowVisitRange = nullptr;
    UnitMenus() = savedMenus_;
    DisplayFixture::TearDown();
  }

  // One hour file of unit: count records a second apart from 10:00 UTC on 1 May 2026, inside
  // the rectangle where inside(k) says so.
  void WriteHour(const QString& unit, int hour, int count, const std::function<bool(int)>& inside) {
    const QString folder = Path("common") + "/wandorel/Data/" + unit + "/";
    QDir().mkpath(folder);
    const uint32_t base = PackedTime{26, 5, 1, hour, 0, 0}.Pack();
    QByteArray image;
    for (int k = 0; k < count; ++k) {
      const uint32_t t = base + PackedTime{0, 0, 0, 0, k / 60, k % 60}.Pack();
      const bool in = inside(k);
      image += DPRecord{t, in ? 24300000 : 27000000, in ? -44100000 : -48000000, 0}.Bytes();
    }
    const QString key = PackedTime::Unpack(base).HourKeyText();
    QFile file(folder + key + "-" + key + "_0");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
  }

  void WaitForSearch(formBeenHere& window) {
    for (int k = 0; k < 100000 && window.Searching(); ++k) QApplication::processEvents();
    ASSERT_FALSE(window.Searching());
  }

  QStringList Lines(formBeenHere& window) { return window.txtT->toPlainText().split('\n', Qt::SkipEmptyParts); }

  UnitMenuAccess savedMenus_;
  QList<std::pair<QDateTime, QDateTime>> ranges_;
};

TEST_F(FormBeenHereTest, SearchListsVisitsOfAllUnits) {
  WriteHour(kUnitA, 10, 10, [](int k) { return k >= 2 && k <= 4; });
  WriteHour(kUnitB, 10, 10, [](int k) { return k == 7; });
  formBeenHere& window = BeenHere();
  EXPECT_EQ(window.windowTitle(), "Been to Home? ");
  ASSERT_EQ(window.MobileUnit->count(), 3);
  window.show();
  window.cmdSearch_Click();
  EXPECT_FALSE(window.cmdSearch->isEnabled());
  WaitForSearch(window);
  EXPECT_EQ(Lines(window), (QStringList{"0001 Unit-2:      05/01/26 10:00:07 AM",
                                        "0002 Unit-1:      05/01/26 10:00:02 AM -- 05/01/26 10:00:04 AM"}));
  EXPECT_EQ(window.windowTitle(), "Done Searching Home");
  EXPECT_EQ(window.cmdCancel->text(), "Close Window");
  EXPECT_TRUE(window.txtT->isEnabled());
  EXPECT_FALSE(window.MobileUnit->isEnabled());
  ASSERT_EQ(window.EventStart.size(), 2u);
  EXPECT_EQ(window.EventStart[1], QDateTime(QDate(2026, 5, 1), QTime(10, 0, 2), Qt::UTC));
  EXPECT_EQ(window.EventEnd[1], QDateTime(QDate(2026, 5, 1), QTime(10, 0, 4), Qt::UTC));
}

TEST_F(FormBeenHereTest, InputsAreTakenAtTheStart) {
  // Six full hours: the search takes several slices.
  for (int h = 10; h < 16; ++h) WriteHour(kUnitA, h, 3600, [](int k) { return k % 1000 < 10; });
  formBeenHere& window = BeenHere();
  window.MobileUnit->setCurrentIndex(1);
  window.cmdSearch_Click();
  QApplication::processEvents();
  ASSERT_TRUE(window.Searching());
  // An opener running meanwhile changes nothing the search reads.
  formBeenHere::ByArea = false;
  formBeenHere::LatMin = 50;
  formBeenHere::Place = "Elsewhere";
  WaitForSearch(window);
  EXPECT_EQ(Lines(window).size(), 6u * 4u - 1u);  // the oldest visit is still open at the end
  EXPECT_EQ(window.windowTitle(), "Done Searching Elsewhere");
}

TEST_F(FormBeenHereTest, ClosingTheWindowStopsTheSearch) {
  for (int h = 10; h < 16; ++h) WriteHour(kUnitA, h, 3600, [](int k) { return k % 2 == 0; });
  QPointer<formBeenHere> window = &BeenHere();
  window->cmdSearch_Click();
  QApplication::processEvents();
  ASSERT_TRUE(window && window->Searching());
  window->cmdCancel_Click();
  for (int k = 0; k < 50 && window; ++k) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(window.isNull());
  for (int k = 0; k < 50; ++k) QApplication::processEvents();
  EXPECT_TRUE(messages_->shown.isEmpty());
}

TEST_F(FormBeenHereTest, ClickSelectsTheLineAndDoubleClickOpensItsVisit) {
  // 1,500 visits: one unit in and out every second.
  WriteHour(kUnitA, 10, 3001, [](int k) { return k % 2 == 1; });
  formBeenHere& window = BeenHere();
  window.cmdSearch_Click();
  WaitForSearch(window);
  ASSERT_EQ(window.EventStart.size(), 1500u);
  auto clickAt = [&](int position) {
    QTextCursor cursor = window.txtT->textCursor();
    cursor.setPosition(position);
    window.txtT->setTextCursor(cursor);
  };
  const QTextBlock line1200 = window.txtT->document()->findBlockByNumber(1199);
  clickAt(line1200.position());  // before the line's first character: that line, not the one above
  window.txtT_DblClick();
  EXPECT_EQ(window.SelLine, 1200);
  EXPECT_EQ(window.txtT->textCursor().selectedText(), line1200.text());
  ASSERT_EQ(ranges_.size(), 1);
  // Visit 1,200 from the newest is the point 600 visits older than the newest (10:50:00 UTC).
  EXPECT_EQ(ranges_[0].first, QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(ranges_[0].second, QDateTime(QDate(2026, 5, 2), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(line1200.text(), "1200 Unit-1:      05/01/26 10:10:01 AM");

  // The user's own last line without a line end is a line too; it holds no visit.
  window.txtT->setPlainText("0001 Unit-1: x\nmy note");
  clickAt(18);
  window.txtT_MouseDown();
  EXPECT_EQ(window.SelLine, 2);
  EXPECT_EQ(window.txtT->textCursor().selectedText(), "my note");
  window.EventStart.resize(1);
  window.EventEnd.resize(1);
  window.txtT_DblClick();
  EXPECT_EQ(ranges_.size(), 1);
}

TEST_F(FormBeenHereTest, AZoneSearchAfterAnAreaSearchSearchesTheZone) {
  OpenBeenHereForArea(40, 41, -74, -73);
  EXPECT_TRUE(formBeenHere::ByArea);
  OpenBeenHereForZone("2008", "Depot");
  EXPECT_FALSE(formBeenHere::ByArea);
  EXPECT_EQ(formBeenHere::TargetZoneID, "2008");
  // The window was loaded with the Place of that moment; the zone opener names its zone.
  EXPECT_EQ(formBeenHere::Place, "Depot");
  EXPECT_EQ(BeenHere().windowTitle(), "Been to Depot? ");
  EXPECT_TRUE(BeenHere().isVisible());

  // A window that has searched keeps the caption of what it searched.
  BeenHere().cmdSearch_Click();
  WaitForSearch(BeenHere());
  OpenBeenHereForZone("2010", "Yard");
  EXPECT_EQ(BeenHere().windowTitle(), "Done Searching Depot");
}

TEST_F(FormBeenHereTest, EventChoiceRangeBoxesAndAddress) {
  formBeenHere& window = BeenHere();
  window.show();
  window.WhichEvents[0]->click();
  EXPECT_EQ(window.height(), 182);
  EXPECT_FALSE(window.cbInterval[0]->isVisibleTo(&window));
  window.WhichEvents[1]->click();
  EXPECT_EQ(window.height(), 400);
  window.cbInterval[0]->click();  // unchecked: the start picker shows over its caption
  EXPECT_TRUE(window.DT[0]->isVisibleTo(&window));
  window.cbInterval[0]->click();
  EXPECT_FALSE(window.DT[0]->isVisibleTo(&window));
  EXPECT_EQ(window.txtT->height(), 400 - 144);

  window.SetReverseGeoCode("<b>12 Main St</b>");
  EXPECT_EQ(formBeenHere::Place, "<b>12 Main St</b>");
  EXPECT_EQ(window.windowTitle(), "Been to <b>12 Main St</b>? ");
  EXPECT_EQ(window.lblReverseGeoCode->textFormat(), Qt::PlainText);
}

TEST_F(FormBeenHereTest, PickerBoundsAreLocalAndClamped) {
  // Records at 10:00:00..10:00:09 UTC; with UTC five hours ahead of local time the end picker at
  // 05:00:05 local keeps 10:00:05 and older, the start picker at 05:00:02 keeps 10:00:02 on.
  Module1::UtcBias = 300;
  WriteHour(kUnitA, 10, 10, [](int k) { return k != 0 && k != 9; });
  formBeenHere& window = BeenHere();
  window.cbInterval[0]->setChecked(false);
  window.cbInterval[1]->setChecked(false);
  window.DT[0]->setDateTime(QDateTime(QDate(2026, 5, 1), QTime(5, 0, 2), Qt::UTC));
  window.DT[1]->setDateTime(QDateTime(QDate(2026, 5, 1), QTime(5, 0, 5), Qt::UTC));
  window.cmdSearch_Click();
  WaitForSearch(window);
  EXPECT_TRUE(Lines(window).isEmpty());  // the visit is still open at the start bound
  UnloadBeenHere();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Pickers beyond the packable years are clamped, not overflowed.
  formBeenHere& again = BeenHere();
  again.cbInterval[0]->setChecked(false);
  again.cbInterval[1]->setChecked(false);
  again.DT[0]->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC));
  again.DT[1]->setDateTime(QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
  again.cmdSearch_Click();
  WaitForSearch(again);
  EXPECT_EQ(Lines(again), QStringList{"0001 Unit-1:      05/01/26 05:00:01 AM -- 05/01/26 05:00:08 AM"});
}

}  // namespace
