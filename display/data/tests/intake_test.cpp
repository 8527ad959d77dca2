#include <QElapsedTimer>
#include <QImage>

#include "data/intake/data_frame.h"
#include "data/module1_data.h"
#include "data/projection.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "dp_record.h"
#include "hash_code.h"
#include "map/geometry/map_updating_window.h"
#include "map/module1_map.h"
#include "map/tiles/drawing_tables.h"
#include "run_error.h"
#include "shell/trace.h"
#include "test_wait.h"

namespace {

constexpr char kUnitA[] = "00A0C9000001";
constexpr char kUnitB[] = "00A0C9000002";

uint32_t Time(int h, int m, int s) { return PackedTime{26, 12, 14, h, m, s}.Pack(); }

// A frame of records given newest first, as the server writes them.
QByteArray Frame(const char* id, const std::vector<DPRecord>& records) {
  QByteArray body(id);
  for (const DPRecord& r : records) body += r.Bytes();
  return Hash::Frame(body, true, Hash::HashKeys{});
}

QByteArray WithLength(QByteArray frame, uint32_t length) {
  WriteU32(frame.data() + 4, length);
  return frame;
}

class IntakeTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    saved_ = UnitMenus();
    UnitMenus().entries = [] {
      return std::vector<UnitMenuEntry>{{QStringLiteral("x%1A").arg(kUnitA), {}, true},
                                        {QStringLiteral("x%1B").arg(kUnitB), {}, true}};
    };
    UnitMenus().setFitToUnitItems = [](const QStringList&) {};
    UnitMenus().onUpdateChoice = [this] {
      if (onUpdate_) onUpdate_();
      return choice_;
    };
    // The tile folders as the start-up makes them.
    for (const char* name : {"Tiles", "Tiles_Zones"}) QDir(Path("data")).mkpath(name);
    Module1::TilesFolder = Path("data/Tiles/");
    Module1::TilesZonesFolder = Path("data/Tiles_Zones/");
    form_ = &MakeMainForm();
    form_->lblCaption = new CaptionLabel(form_);
    form_->IntakeActions = {[this](int slot) { fits_.push_back(slot); },
                            [this](double lat, double lon) {
                              pans_.push_back({lat, lon});
                            },
                            [this] { ++alerts_; },
                            {}};
    form_->EnumerateMUs();
    // Each chunk fed here is a batch with its own end; the spacing of ends has a test of its own.
    Module1::BatchEndSpacingMs = 0;
  }
  // The intake's own messages (other parts of the display may report on their own).
  QStringList IntakeMessages() const {
    QStringList texts;
    for (const MessageRequest& m : messages_->shown)
      if (m.text.startsWith("Error: Packet size")) texts << m.text;
    return texts;
  }
  void TearDown() override {
    UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  // History of both units, a frame without records, one of an unknown unit, then a live frame
  // with a FreshMark, a record out of order and one whose time makes no date.
  static QByteArray Stream() {
    QByteArray s;
    s += Frame(kUnitA, {{Time(1, 0, 2), 600000, 600000, 1}, {Time(1, 0, 1), 0, 0, 2}, {Time(1, 0, 0), 10, 10, 3}});
    s += Frame(kUnitB, {});
    s += Frame("FFFFFFFFFFFF", {{Time(1, 0, 0), 1, 1, 1}});
    s += Frame(kUnitB, {{Time(2, 0, 0), 5, 5, 5}});
    s += Frame(kUnitA, {{Time(1, 0, 4) | kFreshMark, 7, 7, 7},
                        {PackedTime{26, 2, 30, 1, 0, 0}.Pack(), 8, 8, 8},
                        {Time(1, 0, 5), 9, 9, 9},
                        {Time(1, 0, 1), 6, 6, 6}});
    return s;
  }

  struct Result {
    std::vector<DataPointArray> dps;
    std::vector<std::vector<double>> dist;
    int32_t total;
    bool operator==(const Result&) const = default;
  };
  // The map browser (the fake) at 800 x 600, with the drawing tables the render needs.
  void ShowMap() {
    Module1::FillDrawingTables();
    const BrowserParts parts = Services().makeBrowser(form_);
    form_->WB = parts.widget;
    form_->WBPage = parts.browser;
    form_->WB->setGeometry(0, 0, 800, 600);
  }
  // After the first fit, the page shows 1 degree north, 1 degree east at zoom 12.
  static void ViewAroundOneDegree() {
    Module1::FirstFitDone = true;
    Module1::MapZoom = 12;
    Module1::UnitsPerPixel = 1 << 10;
    Module1::CenterX = Module1::LongitudeToX(600000);
    Module1::CenterY = Module1::LatitudeToY(600000);
  }
  Result Take() const { return {Module1::DPs, Module1::CumDist, Module1::TotalDPs}; }
  void Feed(const QByteArray& chunk) { form_->DataProcess(chunk.size(), chunk); }

  UnitMenuAccess saved_;
  formMain* form_ = nullptr;
  std::function<void()> onUpdate_;
  std::vector<int> fits_;
  std::vector<std::pair<double, double>> pans_;
  int alerts_ = 0;
  int choice_ = 0;
};

TEST_F(IntakeTest, AStreamCutAnywhereGivesTheSameSlots) {
  const QByteArray stream = Stream();
  Feed(stream);
  const Result whole = Take();
  ASSERT_EQ(whole.total, 7);
  const DataPointArray& a = Module1::DPs[1];
  ASSERT_EQ(a.UBound(), 6);
  // The record of February 30 stays, in the order of its packed time.
  const int32_t times[] = {0,
                           int32_t(PackedTime{26, 2, 30, 1, 0, 0}.Pack()),
                           int32_t(Time(1, 0, 0)),
                           int32_t(Time(1, 0, 1)),
                           int32_t(Time(1, 0, 2)),
                           int32_t(Time(1, 0, 4) | kFreshMark),
                           int32_t(Time(1, 0, 5))};
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(a.At(1, c), times[c]) << c;
  EXPECT_EQ(a.At(4, 3), 6);  // the live record replaced the history's
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 7 Data Points");
  // The first batch fits the map although "Do &Nothing" is chosen; later ones do not.
  EXPECT_TRUE(Module1::FirstFitDone);
  EXPECT_EQ(fits_, std::vector<int>{0});
  EXPECT_EQ(alerts_, 1);
  EXPECT_TRUE(IntakeMessages().isEmpty());

  for (qsizetype cut = 1; cut < stream.size(); ++cut) {
    form_->EnumerateMUs();
    form_->ResetIntake();
    Module1::TotalDPs = 0;
    Feed(stream.left(cut));
    Feed(stream.mid(cut));
    ASSERT_EQ(Take(), whole) << "cut at " << cut;
  }
  EXPECT_TRUE(IntakeMessages().isEmpty());
}

TEST_F(IntakeTest, BadLengthsAndHashesEmptyTheBuffers) {
  const QByteArray good = Frame(kUnitA, {{Time(1, 0, 0), 1, 1, 1}});
  struct Case {
    QByteArray chunk;
    const char* message;  // nullptr: none
  };
  QByteArray badHash = Frame(kUnitB, {});
  badHash[0] = static_cast<char>(badHash[0] ^ 1);
  const Case cases[] = {
      {WithLength(good, 27), "Error: Packet size of 27 is not a multiple of 14"},
      {WithLength(good, 0x80000000u + 26), "Error: Packet size of 2147483674 is not a multiple of 14"},
      {WithLength(good, 12 - 14), "Error: Packet size of 4294967294 is not a multiple of 14"},
      {WithLength(good, 0), "Error: Packet size of 0 is not a multiple of 14"},
      {badHash + good, nullptr},
  };
  for (const Case& c : cases) {
    messages_->shown.clear();
    form_->ResetIntake();
    Feed(c.chunk);
    if (!c.message) {
      EXPECT_TRUE(IntakeMessages().isEmpty());
    }
    if (c.message) {
      EXPECT_EQ(IntakeMessages(), QStringList{QString::fromLatin1(c.message)});
    }
    // Nothing of the chunk is left behind: the next frame stands on its own.
    EXPECT_EQ(Module1::DPs[1].UBound(), 0);
    Feed(good);
    EXPECT_EQ(Module1::DPs[1].UBound(), 1);
    form_->ClearUnitData();
  }

  // Five bytes wait for the rest, without a message.
  form_->ResetIntake();
  messages_->shown.clear();
  Feed(good.left(5));
  EXPECT_TRUE(IntakeMessages().isEmpty());
  EXPECT_EQ(Module1::DPs[1].UBound(), 0);
  Feed(good.mid(5));
  EXPECT_EQ(Module1::DPs[1].UBound(), 1);
}

// What the intake passes over without a message still leaves a trace: frames dropped by a hash
// that does not match, and a fit or a pan that fails at the batch's end.
TEST_F(IntakeTest, FaultsPassedOverAreTraced) {
  QStringList traces;
  Module1::SetTraceListener([&](const QString& line) { traces << line; });
  const auto faults = [&] {
    QStringList found;
    for (const QString& line : traces)
      if (line.contains("hash mismatch") || line.contains("failed")) found << line.trimmed();
    return found;
  };
  QByteArray badHash = Frame(kUnitB, {{Time(1, 0, 0), 1, 1, 1}});
  badHash[0] = static_cast<char>(badHash[0] ^ 1);
  Feed(badHash + Frame(kUnitA, {{Time(1, 0, 0), 1, 1, 1}}));
  ASSERT_EQ(faults().size(), 1);
  EXPECT_TRUE(faults()[0].endsWith(
      "DataProcess: frame hash mismatch (unit \"00A0C9000002\", length 26); dropped 68 bytes received and 0 bytes "
      "pending"))
      << faults()[0].toStdString();

  form_->frameTimeLine = new QWidget(form_);
  form_->show();
  const struct {
    int choice;
    std::function<void()> fail;
    const char* trace;
  } cases[] = {
      {1, [] { throw RunError(kErrInvalidArgument); },
       "DataProcess fit failed: Error 5: Invalid procedure call or argument"},
      {2, [] { throw std::runtime_error("no page"); }, "DataProcess pan failed: no page"},
  };
  int second = 1;
  for (const auto& c : cases) {
    traces.clear();
    choice_ = c.choice;
    Module1::FirstFitDone = true;
    form_->IntakeActions.fit = [&](int) { c.fail(); };
    form_->IntakeActions.pan = [&](double, double) { c.fail(); };
    Feed(Frame(kUnitA, {{Time(1, 0, second++), 1, 1, 1}}));
    ASSERT_EQ(faults().size(), 1) << c.trace;
    EXPECT_TRUE(faults()[0].endsWith(QLatin1String(c.trace))) << faults()[0].toStdString();
    // The batch still ends: the timeline is asked to redraw.
    EXPECT_TRUE(traces.last().endsWith("DataProcess is calling for redraw"));
  }
  Module1::SetTraceListener(nullptr);
}

TEST_F(IntakeTest, AChunkDuringABatchWaitsForItsEnd) {
  const QByteArray first = Frame(kUnitA, {{Time(1, 0, 0), 1, 1, 1}});
  const QByteArray second = Frame(kUnitA, {{Time(1, 0, 1), 1, 1, 1}});
  onUpdate_ = [&] {
    onUpdate_ = nullptr;
    Module1::DataBusy = false;  // as a reload or a fit would leave it
    Feed(second);
    EXPECT_EQ(Module1::DPs[1].UBound(), 1);
  };
  Feed(first);
  EXPECT_EQ(Module1::DPs[1].UBound(), 1);
  EXPECT_TRUE(TestWait::Until([] { return Module1::DPs[1].UBound() == 2; }));
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 2 Data Points");
}

TEST_F(IntakeTest, CentringFollowsTheNewestPointOfAllUnits) {
  Module1::FirstFitDone = true;
  choice_ = 2;
  // Equal newest times: the lower slot wins; the FreshMark does not count.
  Feed(Frame(kUnitA, {{Time(3, 0, 0), 0, 0, 1}}) + Frame(kUnitB, {{Time(3, 0, 0) | kFreshMark, 600000, 600000, 1}}));
  ASSERT_EQ(pans_.size(), 1u);
  EXPECT_NEAR(pans_[0].first, 0.0, 1e-9);
  EXPECT_NEAR(pans_[0].second, 0.0, 1e-9);
  Feed(Frame(kUnitB, {{Time(3, 0, 1), 600000, 600000, 1}}));
  ASSERT_EQ(pans_.size(), 2u);
  EXPECT_NEAR(pans_[1].first, 1.0, 1e-6);
  EXPECT_NEAR(pans_[1].second, 1.0, 1e-6);
  EXPECT_TRUE(fits_.empty());
}

// Without a fit ("Do Nothing", "Auto Center") a batch, live or after a reload, is still drawn: a
// new tile generation holds the new points, and the view stays as the page shows it.
TEST_F(IntakeTest, WithoutAFitTheBatchIsDrawnAtTheViewShown) {
  ShowMap();
  const auto opaquePixels = [] {
    int count = 0;
    for (const QString& name : Module1::TileFiles) {
      const QImage tile(Module1::TilesFolder + name);
      for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) count += qAlpha(tile.pixel(x, y)) > 0;
    }
    return count;
  };
  for (const int choice : {0, 2}) {
    SCOPED_TRACE(choice);
    choice_ = choice;
    ViewAroundOneDegree();
    form_->ClearUnitData();  // as a reload does, with its notice
    form_->EnumerateMUs();
    ASSERT_TRUE(formMapUpdating::Window().isVisible());
    ASSERT_EQ(opaquePixels(), 0);
    const int32_t generation = Module1::TileGeneration;
    fits_.clear();
    pans_.clear();

    Feed(Frame(kUnitA, {{Time(4, 0, 1), 600100, 600100, 1}, {Time(4, 0, 0), 600000, 600000, 1}}));
    EXPECT_GT(Module1::TileGeneration, generation);
    const int first = opaquePixels();
    EXPECT_GT(first, 0);
    EXPECT_FALSE(formMapUpdating::Window().isVisible()) << "the batch is drawn: the notice is down";
    // A live frame with a point further on: drawn too.
    Feed(Frame(kUnitA, {{Time(4, 0, 2) | kFreshMark, 601000, 601000, 1}}));
    EXPECT_GT(opaquePixels(), first);
    EXPECT_EQ(Module1::MapZoom, 12);
    EXPECT_EQ(Module1::CenterX, Module1::LongitudeToX(600000));
    EXPECT_EQ(Module1::CenterY, Module1::LatitudeToY(600000));
    EXPECT_TRUE(fits_.empty());
    EXPECT_EQ(pans_.size(), choice == 2 ? 2u : 0u);
  }
}

// A newest record whose time makes no date stays the unit's last point; the batch's render
// passes over its time and keeps the unit's last date.
TEST_F(IntakeTest, ANewestRecordWithoutADateIsKeptAndDrawn) {
  ShowMap();
  ViewAroundOneDegree();
  Feed(Frame(kUnitA, {{Time(4, 0, 0), 600000, 600000, 1}}));
  const QDateTime dated = Module1::LastDataTime[1];
  ASSERT_TRUE(dated.isValid());
  const int32_t generation = Module1::TileGeneration;
  const int32_t noDate = int32_t(PackedTime{26, 13, 1, 4, 0, 0}.Pack());
  Feed(Frame(kUnitA, {{uint32_t(noDate) | kFreshMark, 600100, 600100, 1}}));
  ASSERT_EQ(Module1::DPs[1].UBound(), 2);
  EXPECT_EQ(Module1::DPs[1].Last().MaskedTime(), noDate);
  EXPECT_GT(Module1::TileGeneration, generation);
  EXPECT_EQ(Module1::LastDataTime[1], dated);
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 2 Data Points");
}

// Batches that follow an end within the spacing are merged at once and ended together, once,
// when the spacing has passed; a frame half read waits alone.
TEST_F(IntakeTest, BatchEndsAreSpacedAndCoverEveryBatchMergedMeanwhile) {
  Module1::BatchEndSpacingMs = 300;
  int second = 0;
  const auto next = [&] { return Frame(kUnitA, {{Time(5, 0, second++), 1, 1, 1}}); };
  QElapsedTimer clock;
  clock.start();
  Feed(next());
  EXPECT_EQ(alerts_, 1) << "the first batch ends at once";
  for (int k = 0; k < 20; ++k) Feed(next());
  EXPECT_EQ(Module1::DPs[1].UBound(), 21) << "points are merged at once";
  EXPECT_EQ(alerts_, 1);
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 1 Data Points");
  ASSERT_TRUE(TestWait::Until([&] { return alerts_ == 2; }));
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 21 Data Points");
  // Until an end owed since `from` has surely fallen due, and its timer has been run.
  const auto waitPastTheSpacing = [](const QElapsedTimer& from) {
    TestWait::Until([&] { return from.elapsed() > 2 * Module1::BatchEndSpacingMs; });
    QCoreApplication::processEvents();
  };

  // An end falls due while a frame is half read: the whole frames end without it, also those
  // of the chunk that began it; its rest ends with the next end.
  Feed(next());
  QByteArray cut = next();
  Feed(cut.left(9));
  ASSERT_TRUE(TestWait::Until([&] { return alerts_ == 3; }));
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 22 Data Points");
  QByteArray whole = cut.mid(9) + next();
  cut = next();
  Feed(whole + cut.left(20));
  EXPECT_EQ(Module1::DPs[1].UBound(), 24);
  ASSERT_TRUE(TestWait::Until([&] { return alerts_ == 4; }));
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 24 Data Points");
  Feed(cut.mid(20));
  ASSERT_TRUE(TestWait::Until([&] { return alerts_ == 5; }));
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 25 Data Points");

  // A new connection drops what the last one owed, and its first batch ends at once.
  Feed(next());
  clock.restart();
  form_->ResetIntake();
  waitPastTheSpacing(clock);
  EXPECT_EQ(alerts_, 5);
  Feed(next());
  EXPECT_EQ(alerts_, 6);
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 27 Data Points");
}

TEST_F(IntakeTest, StrToHexWritesTwoDigitsABye) {
  EXPECT_EQ(formMain::StrToHex(QByteArray("\x01\xAB", 2)), "01AB");
  EXPECT_EQ(formMain::StrToHex(QByteArray()), "");
}

}  // namespace
