// The alert sound with the silent player on generated .wav files of 0.3 s and 1.5 s: one play,
// the persistent cadence, the persist window, mode changes, and plays that are cut short.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtEndian>
#include <limits>

#include "display_fixture.h"
#include "settings_store.h"
#include "shell/alerts/form_persist.h"
#include "shell/alerts/module1_alerts.h"
#include "shell/alerts/timed_alert_player.h"
#include "shell/alerts/wav_duration.h"
#include "shell/form_mnu.h"

namespace {

// A silent mono 16-bit .wav file of ms milliseconds at 8000 samples a second (a header may
// claim another byte rate).
void WriteWav(const QString& path, int ms, quint32 byteRate = 16000) {
  const quint32 data = quint32{8000} * 2 * quint32(ms) / 1000;
  QByteArray bytes("RIFF");
  const auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
  const auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
  u32(36 + data);
  bytes.append("WAVEfmt ");
  u32(16), u16(1), u16(1), u32(8000), u32(byteRate), u16(2), u16(16);
  bytes.append("data");
  u32(data);
  bytes.append(QByteArray(data, '\0'));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Tells of the plays that start; the timing is the silent player's.
class CountingPlayer : public SilentAlertPlayer {
 public:
  explicit CountingPlayer(std::function<void()> started) : started_(std::move(started)) {}

 protected:
  void StartSound(const QString&) override { started_(); }

 private:
  std::function<void()> started_;
};

class AlertsTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetAlerts();
    Library::InitSettings(SettingsStore::Variant::Display);
    QDir().mkpath(Path("program/Alerts"));
    WriteWav(Path("program/Alerts/Ding.wav"), 300);  // sound 4
    WriteWav(Path("program/Alerts/Pop.wav"), 1500);  // sound 3
    clock_.start();
    Services().makeAlertPlayer = [this] {
      return std::make_shared<CountingPlayer>([this] {
        ++plays_;
        playTimes_ << clock_.elapsed();
      });
    };
    form_ = &MakeMainForm();
  }
  void TearDown() override {
    Module1::ResetAlerts();
    DisplayFixture::TearDown();
  }

  // MMC as the window makes it.
  AlertPlayer& Mmc() {
    if (!form_->MMC) form_->MMC = Services().makeAlertPlayer();
    return *form_->MMC;
  }

  formPersist* Persist() { return form_->findChild<formPersist*>(); }
  void Cadence(const QString& file, int gapMs);

  int plays_ = 0;
  QElapsedTimer clock_;
  QList<qint64> playTimes_;  // when each play started
  formMain* form_ = nullptr;
};

TEST_F(AlertsTest, WavDurationComesFromTheHeader) {
  EXPECT_EQ(WavDurationMs(Path("program/Alerts/Ding.wav")), 300);
  EXPECT_EQ(WavDurationMs(Path("program/Alerts/missing.wav")), std::nullopt);
  QFile bad(Path("bad.wav"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("RIFF\x10\0\0\0WAVEdata");
  bad.close();
  EXPECT_EQ(WavDurationMs(Path("bad.wav")), std::nullopt);
  WriteWav(Path("slow.wav"), 140000, 1);  // 2.24 MB at one byte a second: past what a timer takes
  EXPECT_EQ(WavDurationMs(Path("slow.wav")), std::numeric_limits<int>::max());
}

TEST_F(AlertsTest, SilentPlayerReportsDoneAtTheDurationAndAtOnceForAMissingFile) {
  SilentAlertPlayer player;
  int done = 0;
  player.onDone = [&] { ++done; };
  player.SetFileName(Path("program/Alerts/Ding.wav"));
  player.SetNotify(true);
  QElapsedTimer clock;
  clock.start();
  player.Command("Open");
  player.Command("Play");
  EXPECT_EQ(done, 0) << "never inside the call";
  ASSERT_TRUE(TestWait::Until([&] { return done == 1; }));
  EXPECT_GE(clock.elapsed(), 280);
  player.SetFileName(Path("program/Alerts/none.wav"));
  player.Command("Open");
  player.Command("Play");
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(TestWait::Until([&] { return done == 2; }));
  // Without Notify no Done.
  player.SetNotify(false);
  player.Command("Play");
  TestWait::Settle(100);
  EXPECT_EQ(done, 2);
}

TEST_F(AlertsTest, OnceDisabledAndNewDataWhilePersistent) {
  form_->Alert();
  EXPECT_EQ(plays_, 1);
  EXPECT_EQ(Persist(), nullptr) << "Once: no window";
  EXPECT_FALSE(Module1::AlertPersist);

  Module1::AlertEnabled = 0;
  form_->mnuOptionsAlertTest_Click();
  EXPECT_EQ(plays_, 1) << "Disabled is silent, Test too";

  form_->mnuOptionsAlertEnabledArray_Click(2);
  EXPECT_EQ(Library::GetStartup("AlertEnabled", "?"), "2");
  EXPECT_EQ(Mnu().mnuOptionsAlert.Caption(), "Alert Persistent \"Ding\"");
  form_->Alert();
  ASSERT_NE(Persist(), nullptr);
  EXPECT_TRUE(Persist()->isVisible());
  EXPECT_EQ(Persist()->windowTitle(), "  wandorel -- alert");
  form_->Alert();  // new data while it runs
  EXPECT_EQ(plays_, 2);
  EXPECT_EQ(form_->findChildren<formPersist*>().size(), 1);
}

// A persistent alert replays once the play has ended and a second has passed since it began:
// the plays start gapMs apart at the least (a busy machine can only make them later).
void AlertsTest::Cadence(const QString& file, int gapMs) {
  Mmc().SetFileName(Path(file));
  Module1::AlertEnabled = 2;
  form_->Alert();
  ASSERT_TRUE(TestWait::Until([&] { return plays_ == 3; }));
  // The gap never shorter than the cadence, give or take the early firing a coarse timer allows.
  for (int k = 1; k < 3; ++k) EXPECT_GE(playTimes_[k] - playTimes_[k - 1], gapMs * 9 / 10) << k;
  ASSERT_NE(Persist(), nullptr);
  // A busy machine may let a further play start before the close: count from the close.
  Persist()->close();
  const int playsAtClose = plays_;
  EXPECT_FALSE(Module1::AlertPersist);
  TestWait::Settle(2 * gapMs);
  EXPECT_EQ(plays_, playsAtClose) << "no play after closing";
}

TEST_F(AlertsTest, ShortSoundRepeatsOnceASecond) { Cadence("program/Alerts/Ding.wav", 1000); }  // 0.3 s long
TEST_F(AlertsTest, LongSoundRepeatsBackToBack) { Cadence("program/Alerts/Pop.wav", 1500); }     // 1.5 s long

TEST_F(AlertsTest, PersistWindowClosesOnAnyKeyOrPress) {
  Module1::AlertEnabled = 2;
  const std::function<void(QWidget&)> roads[] = {
      [](QWidget& w) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(&w, &tab);
      },
      [](QWidget& w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
      },
      [](QWidget& w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
      },
      [](QWidget& w) {
        auto* label = static_cast<formPersist&>(w).Label1;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
      }};
  for (const auto& road : roads) {
    form_->Alert();
    ASSERT_TRUE(Module1::AlertPersist);
    QPointer<formPersist> window = Persist();
    ASSERT_TRUE(window);
    road(*window);
    EXPECT_FALSE(Module1::AlertPersist);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
  }
}

TEST_F(AlertsTest, ModeChangeMidRunEndsTheRepeatButLeavesTheWindow) {
  Module1::AlertEnabled = 2;
  form_->Alert();
  form_->mnuOptionsAlertEnabledArray_Click(1);
  TestWait::Settle(1300);
  EXPECT_EQ(plays_, 1) << "the current play ends, no repeat";
  ASSERT_NE(Persist(), nullptr);
  EXPECT_TRUE(Persist()->isVisible());
}

TEST_F(AlertsTest, AStoppedOrReplacedPlayStillReportsDone) {
  Module1::AlertEnabled = 2;
  Mmc().SetFileName(Path("program/Alerts/Pop.wav"));  // 1.5 s
  form_->Alert();
  TestWait::Settle(100);
  // The layout pass: Notify off, then Stop.
  Mmc().SetNotify(false);
  Mmc().Command("Stop");
  // Before the sound's 1.5 s are over: the stop reports done, not the sound's end.
  ASSERT_TRUE(TestWait::Until([] { return Module1::SoundDone; }, 1400)) << "done without waiting for the end";
  ASSERT_TRUE(TestWait::Until([&] { return plays_ == 2; })) << "the cycle goes on after the timer";
  // A sound preview replaces the notified play; the cycle still goes on.
  form_->mnuOptionsAlertSoundArray_Click(4);
  EXPECT_EQ(Library::GetStartup("AlertSound", "?"), "4");
  EXPECT_TRUE(TestWait::Until([&] { return plays_ >= 4; }));
}

TEST_F(AlertsTest, SoundPreviewPlaysOnceAndRenamesTheMenu) {
  Module1::AlertEnabled = 0;
  form_->mnuOptionsAlertSoundArray_Click(3);
  EXPECT_EQ(plays_, 1) << "the preview plays in every mode";
  EXPECT_EQ(Mnu().mnuOptionsAlert.Caption(), "Alert Disabled \"Pop\"");
  EXPECT_EQ(Mmc().FileName(), Path("program") + "/Alerts/Pop.wav");
}

}  // namespace

namespace {

class PersistWindowTest : public DisplayFixture {};

TEST_F(PersistWindowTest, CentredOverTheNormalWindowElseOnTheWorkArea) {
  QWidget owner;
  formPersist window(&owner);
  window.Form_Load(QRect(100, 100, 800, 600), true, QRect(0, 0, 1280, 800));
  EXPECT_EQ(window.pos(), QPoint(100 + (800 - window.width()) / 2, 100 + (600 - window.height()) / 2));
  window.Form_Load(QRect(100, 100, 800, 600), false, QRect(0, 0, 1280, 800));
  EXPECT_EQ(window.pos(), QPoint((1280 - window.width()) / 2, (800 - window.height()) / 2));
  EXPECT_EQ(window.size(), QSize(324, 60));
}

TEST_F(PersistWindowTest, TakesTheFocusBackOncePerLossButNotFromAModalWindow) {
  QWidget owner;
  auto* window = new formPersist(&owner);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activeWindow() == window; }));
  QWidget other;
  other.show();
  other.activateWindow();
  EXPECT_TRUE(TestWait::Until([&] { return QApplication::activeWindow() == window; })) << "taken back";

  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  modal.activateWindow();
  TestWait::Settle(300);
  EXPECT_NE(QApplication::activeWindow(), window) << "a modal window keeps the keyboard";
  modal.close();
  window->close();
}

}  // namespace
