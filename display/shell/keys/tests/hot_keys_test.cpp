// Hot keys through the application with X11 scan codes, and the focus keeper, offscreen.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "beeper.h"
#include "display_fixture.h"
#include "shell/editors/editor_cell.h"
#include "shell/editors/form_hot_spots_edit.h"
#include "shell/keys/hot_key_hooks.h"
#include "shell/keys/interval_keys.h"
#include "data/retry/form_retry_after_error.h"
#include "data/retry/retry_prompt.h"
#include "shell/alerts/form_persist.h"
#include "shell/alerts/module1_alerts.h"

namespace {

QDateTime At(int day, int hour) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0), Qt::UTC); }
// 2026-12-14 is a Monday.
const QDateTime kMon06 = At(14, 6), kMon18 = At(14, 18);

// Sets up a visible, active main window with recording stubs in place of the menus and commands,
// so a key press can be judged by calls_, beeps_ and the pickers.
class HotKeysTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    SetBeepHook([this] { ++beeps_; });
    // Refills the command map first, so that the loop below finds every default name and replaces
    // it with a recorder.
    ResetHotKeys();
    HotKeyHooks& hooks = HotKeys();
    hooks.unitCount = [this] { return static_cast<int>(checked_.size()); };
    hooks.unitChecked = [this](int n) { return checked_[n - 1]; };
    hooks.setUnitChecked = [this](int n, bool on) { checked_[n - 1] = on; };
    hooks.startupLoadOption = [this] { return startupOption_; };
    hooks.trackingDataChecked = [this] { return tracking_; };
    for (auto& [name, command] : hooks.commands) {
      // A lambda cannot capture a structured binding in C++17, hence the copy.
      const QString n = name;
      // Records the name with its index, such as "SaveMUArray(0)"; commands that take no index
      // show the default 0.
      command = [this, n](formMain&, int index) { calls_ << n + "(" + QString::number(index) + ")"; };
    }
    form_ = &MakeMainForm();
    form_->resize(800, 600);
    MakePickers();
    SetPickers(kMon06, kMon18);
    form_->CreateHotKeys();
    form_->show();
    form_->activateWindow();
    // The filter accepts keys only when the focus widget belongs to the main window, so activation
    // and focus are awaited before a test begins.
    ASSERT_TRUE(TestWait::Until([this] { return QApplication::activeWindow() == form_; }));
    form_->FocusGetter()->setFocus();
    ASSERT_TRUE(TestWait::Until([this] { return QApplication::focusWidget() == form_->FocusGetter(); }));
  }
  void TearDown() override {
    // The hooks outlive the fixture and the stubs capture it, so both are taken out before it
    // goes.
    SetBeepHook(nullptr);
    ResetHotKeys();
    DisplayFixture::TearDown();
  }

  // Plain pickers: the keys' arithmetic without the pickers' own focus handling.
  virtual void MakePickers() {
    for (int i = 0; i < 2; ++i) {
      auto* picker = new QDateTimeEdit(form_);
      picker->setTimeSpec(Qt::UTC);
      picker->setDateTimeRange(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC),
                               QDateTime(QDate(2031, 12, 30), QTime(23, 59, 59), Qt::UTC));
      picker->move(300, 10 + 30 * i);
      form_->DTP[static_cast<size_t>(i)] = picker;
    }
  }

  void SetPickers(const QDateTime& start, const QDateTime& end) {
    form_->DTP[0]->setDateTime(start);
    form_->DTP[1]->setDateTime(end);
  }
  Interval Pickers() const { return {form_->DTP[0]->dateTime(), form_->DTP[1]->dateTime()}; }

  // A key press through the application to the focus widget (or to target).
  void Press(int key, Qt::KeyboardModifiers mods, quint32 scanCode, QWidget* target = nullptr) {
    // Virtual key, native modifiers and text are left empty, as translation reads just the scan
    // code, the Qt key and the modifiers. sendEvent delivers at once, so results can be checked on
    // return.
    QKeyEvent event(QEvent::KeyPress, key, mods, scanCode, 0, 0);
    QApplication::sendEvent(target ? target : QApplication::focusWidget(), &event);
  }

  formMain* form_ = nullptr;
  int beeps_ = 0;
  std::vector<bool> checked_ = {true, false, true};
  int startupOption_ = -1;
  bool tracking_ = true;
  QStringList calls_;
};

// Runs the table in sequence on one window; the unit marks carry over from case to case, while
// calls and beeps are cleared. Several rows pair a scan code with a different Qt key to show that
// the position decides.
TEST_F(HotKeysTest, KeyTable) {
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    QStringList calls;
    int beeps;
  } cases[] = {
      {"5 with three units", Qt::Key_5, Qt::NoModifier, 14, {}, 0},
      {"3 shows only unit 3", Qt::Key_3, Qt::NoModifier, 12, {"mnuOptionsMUArray_Click(3)"}, 1},
      {"Shift+3 toggles unit 3", Qt::Key_NumberSign, Qt::ShiftModifier, 12, {"SaveMUArray(0)", "MapReload(0)"}, 1},
      {"Shift+1 arrives as !", Qt::Key_Exclam, Qt::ShiftModifier, 10, {"SaveMUArray(0)", "MapReload(0)"}, 1},
      {"0 shows all", Qt::Key_0, Qt::NoModifier, 19, {"SaveMUArray(0)", "MapReload(0)"}, 1},
      {"A shows all", Qt::Key_A, Qt::NoModifier, 38, {"SaveMUArray(0)", "MapReload(0)"}, 1},
      {"Ctrl+A is dead", Qt::Key_A, Qt::ControlModifier, 38, {}, 0},
      {"Ctrl+L is dead", Qt::Key_L, Qt::ControlModifier, 46, {}, 0},
      {"Ctrl+Z zones", Qt::Key_Z, Qt::ControlModifier, 52, {"mnuViewZones_Click(0)"}, 1},
      {"Ctrl+M map data", Qt::Key_M, Qt::ControlModifier, 58, {"mnuViewMapData_Click(0)"}, 1},
      {"T terrain", Qt::Key_T, Qt::NoModifier, 28, {"mnuViewMapTypeArray_Click(4)"}, 1},
      {"H hybrid", Qt::Key_H, Qt::NoModifier, 43, {"mnuViewMapTypeArray_Click(3)"}, 1},
      {"C street view", Qt::Key_C, Qt::NoModifier, 54, {"mnuPopupStreetView_Click(0)"}, 1},
      {"P max speed", Qt::Key_P, Qt::NoModifier, 33, {"mnuPopupDsplyMaxSpeed_Click(0)"}, 1},
      {"Alt+F nothing", Qt::Key_F, Qt::AltModifier, 41, {}, 0},
      {"keypad 5 nothing", Qt::Key_5, Qt::KeypadModifier, 84, {}, 0},
      {"F5 nothing", Qt::Key_F5, Qt::NoModifier, 71, {}, 0},
      {"arrow nothing", Qt::Key_Left, Qt::NoModifier, 113, {}, 0},
      {"Q nothing", Qt::Key_Q, Qt::NoModifier, 24, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    beeps_ = 0;
    Press(c.key, c.mods, c.scan);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(beeps_, c.beeps);
  }
  // Shift+3 and Shift+1 turn their units off, then 0 and A turn all three on; the plain 3 leaves
  // the marks alone because its command is a recorder.
  EXPECT_EQ(checked_, (std::vector<bool>{true, true, true}));
}

TEST_F(HotKeysTest, ShiftDigitInvertsAndCtrlTHidesThePickers) {
  Press(Qt::Key_NumberSign, Qt::ShiftModifier, 12);
  EXPECT_FALSE(checked_[2]);
  Press(Qt::Key_NumberSign, Qt::ShiftModifier, 12);
  EXPECT_TRUE(checked_[2]);
  // The recorder does not change the mark, so the test sets the state that the command would
  // leave.
  tracking_ = false;
  Press(Qt::Key_T, Qt::ControlModifier, 28);
  EXPECT_EQ(calls_.last(), "mnuViewTrackingData_Click(0)");
  EXPECT_FALSE(form_->DTP[0]->isVisible());
  EXPECT_FALSE(form_->DTP[1]->isVisible());
  tracking_ = true;
  Press(Qt::Key_T, Qt::ControlModifier, 28);
  EXPECT_TRUE(form_->DTP[1]->isVisible());
}

TEST_F(HotKeysTest, IntervalKeys) {
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    QDateTime start, end;
  } cases[] = {
      {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, 11, At(13, 6), At(13, 18)},
      {"Ctrl+Shift+1", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10, At(14, 18), At(15, 6)},
      {"O", Qt::Key_O, Qt::NoModifier, 32, At(13, 18), At(15, 6)},
      {"I", Qt::Key_I, Qt::NoModifier, 31, At(14, 10), At(14, 14)},
      {"[", Qt::Key_BracketLeft, Qt::NoModifier, 34, At(13, 18), At(14, 6)},
      {"] by position (a layout's other character)", Qt::Key_Plus, Qt::NoModifier, 35, At(14, 18), At(15, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPickers(kMon06, kMon18);
    calls_.clear();
    beeps_ = 0;
    Press(c.key, c.mods, c.scan);
    EXPECT_EQ(Pickers().start, c.start);
    EXPECT_EQ(Pickers().end, c.end);
    EXPECT_EQ(Module1::StartDate, c.start);
    EXPECT_EQ(Module1::EndDate, c.end);
    EXPECT_EQ(calls_, QStringList({"SetDTPFormat(0)", "SetDTPFormat(1)", "MapReload(0)"}));
    EXPECT_EQ(beeps_, 1);
  }
  // [ then ] and I then O restore the interval.
  SetPickers(kMon06, kMon18);
  // The interval goes to 18:00 on the 13th to 06:00, back to 06:00 to 18:00, in to 10:00 to 14:00
  // and out again; 12 hours divide by three, so nothing is lost.
  Press(Qt::Key_BracketLeft, Qt::NoModifier, 34);
  Press(Qt::Key_BracketRight, Qt::NoModifier, 35);
  Press(Qt::Key_I, Qt::NoModifier, 31);
  Press(Qt::Key_O, Qt::NoModifier, 32);
  EXPECT_EQ(Pickers().start, kMon06);
  EXPECT_EQ(Pickers().end, kMon18);
}

TEST_F(HotKeysTest, XAppliesTheStartupOption) {
  Module1::UtcBias = 0;
  startupOption_ = 2;  // since 3 AM
  // At 02:00 the day that began at 03:00 on the 14th is still running.
  now_ = At(15, 2);
  Press(Qt::Key_X, Qt::NoModifier, 53);
  EXPECT_EQ(Pickers().start, At(14, 3));
  EXPECT_EQ(Pickers().end, At(15, 3));
  now_ = At(15, 4);
  Press(Qt::Key_X, Qt::NoModifier, 53);
  EXPECT_EQ(Pickers().start, At(15, 3));
  EXPECT_EQ(Pickers().end, At(16, 3));
  startupOption_ = 3;  // the last 24 hours, local = UTC - bias
  Module1::UtcBias = 300;
  // 04:00 UTC on the 15th less 300 minutes is 23:00 on the 14th.
  Press(Qt::Key_X, Qt::NoModifier, 53);
  EXPECT_EQ(Pickers().end, At(14, 23));
  EXPECT_EQ(Pickers().start, At(13, 23));
  startupOption_ = 0;  // Load Nothing: unchanged, still reloads and beeps
  SetPickers(kMon06, kMon18);
  calls_.clear();
  beeps_ = 0;
  Press(Qt::Key_X, Qt::NoModifier, 53);
  EXPECT_EQ(Pickers().start, kMon06);
  EXPECT_EQ(calls_.last(), "MapReload(0)");
  EXPECT_EQ(beeps_, 1);
}

// The start would land on the 30th at 00:00, still allowed, but the end on the 31st is past the
// limit of the 30th at 23:59:59. Neither picker moves, and no call or beep follows.
TEST_F(HotKeysTest, AKeyLeavingThePickersRangeIsRefusedWhole) {
  const QDateTime start(QDate(2031, 12, 29), QTime(0, 0), Qt::UTC);
  SetPickers(start, start.addDays(1));
  Press(Qt::Key_BracketRight, Qt::NoModifier, 35);
  EXPECT_EQ(Pickers().start, start);
  EXPECT_TRUE(calls_.isEmpty());
  EXPECT_EQ(beeps_, 0);
}

TEST_F(HotKeysTest, KeysOutsideTheMainWindowsOwnFocusAreLeftAlone) {
  // A picker with the focus.
  Module1::FocusBits = 1;
  Press(Qt::Key_3, Qt::NoModifier, 12);
  EXPECT_EQ(beeps_, 0);
  Module1::FocusBits = 0;
  // A key aimed at the map browser.
  if (!form_->WB) form_->WB = Services().makeBrowser(form_).widget;
  form_->WB->setFocusPolicy(Qt::StrongFocus);
  form_->WB->show();
  // The key follows without a turn of the event loop, in which the focus keeper could take the
  // focus back.
  form_->WB->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), form_->WB);
  Press(Qt::Key_3, Qt::NoModifier, 12);
  EXPECT_EQ(beeps_, 0);
  // A key that a child ignores is sent on to the main window: still one beep.
  auto* child = new QWidget(form_);
  child->setFocusPolicy(Qt::StrongFocus);
  child->show();
  child->setFocus();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == child; }));
  Press(Qt::Key_3, Qt::NoModifier, 12);
  EXPECT_EQ(beeps_, 1);
  // A digit typed in an editor window is the editor's.
  auto* editor = new formHotSpots_Edit(QStringList{"home"}, {}, form_);
  editor->Form_Load();
  editor->show();
  editor->activateWindow();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activeWindow() == editor; }));
  EditorCell* cell = editor->CellWidget(1, 0);
  cell->setFocus();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == cell; }));
  // Behind the last letter of "home", so the digit is appended.
  cell->setCursorPosition(4);
  // Built by hand because Press sends no text, and a text field inserts the event's text.
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, 12, 0, 0, "3");
  QApplication::sendEvent(cell, &digit);
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(editor->Row(1).cells[0].text, "home3");
  // The focus keeper leaves the active editor its focus.
  TestWait::Settle(350);
  EXPECT_EQ(QApplication::focusWidget(), cell);
}

TEST_F(HotKeysTest, FocusKeeperTakesTheFocusBackButNotFromAPickerOrWhileAZoneIsDrawn) {
  auto* button = new QPushButton("b", form_);
  button->show();
  button->setFocus();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == button; }));
  // The check box losing focus queues the hand-back, so the button loses it again without waiting
  // for a tick.
  EXPECT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == form_->FocusGetter(); }));

  form_->DTP[0]->setFocus();
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == form_->DTP[0]; }));
  TestWait::Settle(350);
  EXPECT_EQ(QApplication::focusWidget(), form_->DTP[0]);

  // FocusGetter_LostFocus returns at once while this is set, so the ticks have no effect.
  Module1::ZoneEditing = true;
  button->setFocus();
  TestWait::Settle(350);
  EXPECT_EQ(QApplication::focusWidget(), button);
  Module1::ZoneEditing = false;
  // No focus changes here, so the next timer tick does the work.
  EXPECT_TRUE(TestWait::Until([&] { return QApplication::focusWidget() == form_->FocusGetter(); }));
  // Qt gives no keyboard focus to a disabled or hidden widget, so it has to stay both visible and
  // enabled although it paints nothing.
  EXPECT_TRUE(form_->FocusGetter()->isVisible());
  EXPECT_TRUE(form_->FocusGetter()->isEnabled());
}

// The program's own pickers, retry window and alert window.
class FocusAfterWindowsTest : public HotKeysTest {
 protected:
  // SetUp calls this after construction, so the override takes effect.
  void MakePickers() override { form_->CreateDatePickers(); }

  // A digit through the application to whatever has the focus reaches the hot keys.
  void ExpectDigitReachesTheHotKeys() {
    EXPECT_TRUE(TestWait::Until([this] { return QApplication::focusWidget() == form_->FocusGetter(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    calls_.clear();
    beeps_ = 0;
    Press(Qt::Key_2, Qt::NoModifier, 11);
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(calls_, QStringList{"mnuOptionsMUArray_Click(2)"});
  }
};

TEST_F(FocusAfterWindowsTest, DigitKeysReachTheHotKeysAfterTheRetryAndAlertWindows) {
  // The retry window, answered with its own button.
  QTimer::singleShot(0, [] {
    // Runs inside the event loop of the call below, which returns once the window is answered.
    ASSERT_TRUE(TestWait::Until([] { return RetryWindow().IsLoaded() && RetryWindow()->isVisible(); }));
    RetryWindow()->cmdStopRetrying->click();
  });
  // The stop button makes the answer false, and the form has to be enabled again or it could not
  // take the focus.
  EXPECT_FALSE(form_->AskRetryAfterError("10061", "Connection refused"));
  EXPECT_TRUE(form_->isEnabled());
  // Offscreen there is no window manager to hand the activation back.
  ASSERT_TRUE(TestWait::Until([] { return RetryWindow().IfLoaded() == nullptr; }));
  // Lets the calls queued by the hidden window run first, so that the test steps in just where
  // they left no window active.
  TestWait::Settle(100);
  if (!QApplication::activeWindow()) form_->activateWindow();
  ExpectDigitReachesTheHotKeys();

  // The persistent alert window takes the focus: "a" closes it and reloads nothing.
  Module1::AlertEnabled = AlertTags::kPersistent;
  form_->Alert();
  // A QPointer turns null if closing deletes the window, so the wait below accepts deletion as
  // well as hiding.
  QPointer<formPersist> persist = form_->findChild<formPersist*>();
  ASSERT_TRUE(persist);
  ASSERT_TRUE(TestWait::Until([&] { return QApplication::activeWindow() == persist; }));
  calls_.clear();
  beeps_ = 0;
  // In the main window A would check all units, save, reload and beep; an empty calls_ shows that
  // the filter left this window's key alone.
  Press(Qt::Key_A, Qt::NoModifier, 38);
  EXPECT_TRUE(TestWait::Until([&] { return !persist || !persist->isVisible(); }));
  EXPECT_FALSE(Module1::AlertPersist);
  EXPECT_TRUE(calls_.isEmpty()) << calls_.join(" ").toStdString();
  EXPECT_EQ(beeps_, 0);
  // Closing the alert set reclaimAfterWindow, so the focus comes back even from a picker.
  ExpectDigitReachesTheHotKeys();
}

TEST(IntervalKeys, StartupOptionsAtTheDayEdges) {
  const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC);
  EXPECT_EQ(StartupInterval(1, midnight.addSecs(5))->start, midnight);
  // Exactly 03:00 already belongs to the new day: three hours back is midnight of the same date.
  EXPECT_EQ(StartupInterval(2, midnight.addSecs(3 * 3600))->start, midnight.addSecs(3 * 3600));
  EXPECT_FALSE(StartupInterval(4, midnight));
}

}  // namespace
