/*
 * Turns key presses in the main window into menu commands and date interval changes, and keeps the
 * keyboard focus on a check box so that those keys arrive. An application event filter translates
 * a press and hands it to Form_KeyDown, which runs commands through the replaceable hooks or
 * computes a new interval and writes both pickers. Focus recovery starts from a timer, from the
 * check box losing focus or from another window being hidden, and all three meet in
 * FocusGetter_LostFocus. CreateHotKeys has to run first, as nothing is recovered without the check
 * box.
 */
#include "shell/keys/hot_keys.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

#include "beeper.h"
#include "shell/alerts/attached_state.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/keys/hot_key_hooks.h"
#include "shell/keys/interval_keys.h"
#include "shell/keys/key_translation.h"
#include "shell/module1.h"

namespace {

constexpr int kBracketOpen = 219, kBracketClose = 221;

// A name missing from the map, or one bound to an empty function, is passed over silently.
// Commands without an index get 0.
void Command(formMain& form, const char* name, int index = 0) {
  const auto& commands = HotKeys().commands;
  if (const auto it = commands.find(QString::fromLatin1(name)); it != commands.end() && it->second)
    it->second(form, index);
}

QDateTime LocalNow() {
  const QDateTime utc = Services().nowUtc ? Services().nowUtc() : QDateTime::currentDateTimeUtc();
  // The bias is in minutes and is subtracted: with 300, 04:00 UTC becomes 23:00 of the day before.
  // Tagging the result UTC keeps later day arithmetic free of clock changes.
  const QDateTime local = utc.addSecs(-60LL * Module1::UtcBias);
  return QDateTime(local.date(), local.time(), Qt::UTC);
}

bool InRange(const QDateTimeEdit& picker, const QDateTime& value) {
  return value >= picker.minimumDateTime() && value <= picker.maximumDateTime();
}

// Shows only unit N, or toggles it (Shift); all units for 0.
void UnitKey(formMain& form, int digit, int shift) {
  HotKeyHooks& hooks = HotKeys();
  const int units = hooks.unitCount();
  // The shift state is not looked at here, so Shift+0 also checks all units.
  if (digit == 0) {
    for (int n = 1; n <= units; ++n) hooks.setUnitChecked(n, true);
    Command(form, "SaveMUArray");
    Command(form, "MapReload");
    return;
  }
  // A plain digit leaves everything to the menu's click command, while the toggle below saves and
  // reloads here.
  if (shift == 0) {
    Command(form, "mnuOptionsMUArray_Click", digit);
    return;
  }
  hooks.setUnitChecked(digit, !hooks.unitChecked(digit));
  Command(form, "SaveMUArray");
  Command(form, "MapReload");
}

}  // namespace

FocusGetterBox::FocusGetterBox(formMain& form) : QCheckBox(QStringLiteral("FocusGetter"), &form), form_(form) {
  setObjectName(QStringLiteral("FocusGetter"));
  setGeometry(8, 8, 97, 13);
  setFocusPolicy(Qt::StrongFocus);
}

void FocusGetterBox::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  // Queued so that the focus change under way finishes first; with the form as context, the call
  // is dropped if the form is destroyed.
  QMetaObject::invokeMethod(
      &form_, [form = &form_] { form->FocusGetter_LostFocus(); }, Qt::QueuedConnection);
}

HotKeysState::HotKeysState(QObject* owner) : QObject(owner), form_(qobject_cast<formMain*>(owner)) {
  tmrFocusGetter.setInterval(250);
  connect(&tmrFocusGetter, &QTimer::timeout, this, [this] {
    if (form_) form_->tmrFocusGetter_Timer();
  });
  qApp->installEventFilter(this);
}

HotKeysState::~HotKeysState() {
  if (qApp) qApp->removeEventFilter(this);
}

// Hide and deactivate bookkeeping comes before the key test, as the later returns would skip it.
// The result is false throughout, so the target still gets its key after the hot key has acted.
bool HotKeysState::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && watched->isWidgetType()) JustDeactivated(static_cast<QWidget*>(watched));
  if (event->type() == QEvent::Hide && form_ && watched->isWidgetType()) WindowHidden(static_cast<QWidget*>(watched));
  if (event->type() != QEvent::KeyPress || !form_ || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  // Once per key: where it is first delivered, not where it is sent on to the parents.
  QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  if (target != first || target->window() != form_) return false;
  if (form_->WB && (target == form_->WB || form_->WB->isAncestorOf(target))) return false;
  if (const auto key = TranslateKey(*static_cast<QKeyEvent*>(event))) form_->Form_KeyDown(key->keyCode, key->shift);
  return false;
}

void HotKeysState::WindowHidden(QWidget* window) {
  if (!window->isWindow() || window == form_ || window->windowType() == Qt::Popup ||
      window->windowType() == Qt::ToolTip)
    return;
  reclaimAfterWindow = true;
  // The main window takes the activation back only from a window of its own program.
  const bool wasActive = QApplication::activeWindow() == window || justDeactivated_ == window;
  QMetaObject::invokeMethod(
      this,
      [this, wasActive] {
        if (!form_ || !form_->isVisible() || Module1::Closing) return;
        if (wasActive && !QApplication::activeWindow() && !QApplication::activeModalWidget()) form_->activateWindow();
        form_->FocusGetter_LostFocus();
      },
      Qt::QueuedConnection);
}

// Hiding an active window deactivates it just before its hide event; remembered until the
// event loop is back, so a window the user left long ago does not count.
void HotKeysState::JustDeactivated(QWidget* window) {
  if (!window->isWindow()) return;
  justDeactivated_ = window;
  QMetaObject::invokeMethod(this, [this] { justDeactivated_.clear(); }, Qt::QueuedConnection);
}

void formMain::CreateHotKeys() {
  HotKeysState& state = AttachedState<HotKeysState>(*this);
  if (!state.FocusGetter) {
    state.FocusGetter = new FocusGetterBox(*this);
    state.FocusGetter->lower();  // behind the caption strip
    state.FocusGetter->show();
  }
  state.tmrFocusGetter.start();
}

QCheckBox* formMain::FocusGetter() { return AttachedState<HotKeysState>(*this).FocusGetter; }

void formMain::tmrFocusGetter_Timer() { FocusGetter_LostFocus(); }

void formMain::FocusGetter_LostFocus() {
  if (Module1::ZoneEditing) return;
  QCheckBox* getter = FocusGetter();
  if (!getter || QApplication::activePopupWidget()) return;
  QWidget* focus = focusWidget();
  HotKeysState& state = AttachedState<HotKeysState>(*this);
  // While a modal window keeps the form disabled the flag is left set, so a later timer tick can
  // still act on it.
  const bool reclaim = state.reclaimAfterWindow && isActiveWindow() && isEnabled();
  if (reclaim) state.reclaimAfterWindow = false;
  if (!reclaim && (focus == getter || (focus && (focus == DTP[0] || focus == DTP[1])))) return;
  // Queued: never inside a focus event; a window that is not active only records its focus.
  QMetaObject::invokeMethod(
      getter,
      [getter] {
        // Checked again, as a popup may have opened since the call was queued.
        if (!QApplication::activePopupWidget()) getter->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

void formMain::Form_KeyDown(int KeyCode, int Shift) {
  if (Module1::FocusBits != 0) return;
  HotKeyHooks& hooks = HotKeys();
  const bool digit = KeyCode >= '0' && KeyCode <= '9';
  const int n = KeyCode - '0';
  // Capped at 9 because one key gives one digit; with three units, 5 is left unhandled and does
  // not beep.
  const int units = std::min(9, hooks.unitCount());
  std::optional<Interval> interval;  // an interval key's new pickers
  bool intervalKey = false;
  bool handled = true;
  // With either picker missing this gives nothing, interval stays empty and the test further down
  // returns before a picker is dereferenced.
  const auto pickers = [this]() -> std::optional<Interval> {
    if (!DTP[0] || !DTP[1]) return std::nullopt;
    return Interval{DTP[0]->dateTime(), DTP[1]->dateTime()};
  };

  if (Shift == 0) {
    switch (KeyCode) {
      case 'X':
        intervalKey = true;
        // An option without an interval falls back to the present values, so X still reloads the
        // map.
        if (const auto now = pickers())
          interval = StartupInterval(hooks.startupLoadOption(), LocalNow()).value_or(*now);
        break;
      case 'A':
        UnitKey(*this, 0, 0);
        break;
      case 'C':
        Command(*this, "mnuPopupStreetView_Click");
        break;
      case 'V':
        Command(*this, "mnuPopupPanorama_Click");
        break;
      case 'F':
        Command(*this, "mnuViewFit_Click");
        break;
      case 'R':
        Command(*this, "mnuViewReload_Click");
        break;
      case 'N':
        Command(*this, "mnuPopupDsplyDataPoints_Click");
        break;
      case 'P':
        Command(*this, "mnuPopupDsplyMaxSpeed_Click");
        break;
      case 'M':
      case 'S':
      case 'H':
      case 'T':
        Command(*this, "mnuViewMapTypeArray_Click", KeyCode == 'M' ? 1 : KeyCode == 'S' ? 2 : KeyCode == 'H' ? 3 : 4);
        break;
      case kBracketOpen:
      case kBracketClose:
        intervalKey = true;
        if (const auto now = pickers()) interval = MoveInterval(*now, KeyCode == kBracketOpen ? -1 : 1);
        break;
      case 'O':
      case 'I':
        intervalKey = true;
        if (const auto now = pickers()) interval = KeyCode == 'O' ? ZoomOut(*now) : ZoomIn(*now);
        break;
      default:
        if (digit && n <= units)
          UnitKey(*this, n, 0);
        else
          handled = false;
    }
  } else if (Shift == 1) {
    if (digit && n <= units)
      UnitKey(*this, n, 1);
    else
      handled = false;
  } else if (Shift == 2 && digit && n >= 1) {
    intervalKey = true;
    // Ctrl+2 on 06:00 to 18:00 moves back two 12-hour lengths, to the same hours a day earlier.
    if (const auto now = pickers()) interval = MoveInterval(*now, -n);
  } else if (Shift == 2 && KeyCode == 'M') {
    Command(*this, "mnuViewMapData_Click");
  } else if (Shift == 2 && KeyCode == 'T') {
    Command(*this, "mnuViewTrackingData_Click");
    // Read after the command, so that the widgets follow the mark it leaves.
    const bool shown = hooks.trackingDataChecked();
    for (QWidget* w : {static_cast<QWidget*>(DTP[0]), static_cast<QWidget*>(DTP[1]), hooks.txtCaption()})
      if (w) w->setVisible(shown);
  } else if (Shift == 2 && KeyCode == 'Z') {
    Command(*this, "mnuViewZones_Click");
  } else if (Shift == 3 && digit && n >= 1) {
    intervalKey = true;
    if (const auto now = pickers()) interval = MoveInterval(*now, n);
  } else {
    handled = false;
  }

  if (intervalKey) {
    // A key that would take either end outside the pickers' range is refused whole.
    if (!interval || !InRange(*DTP[0], interval->start) || !InRange(*DTP[1], interval->end)) return;
    // For the last 24 hours the end is the fixed side: it is written first, and the start is taken
    // as one day before what the end picker then holds.
    if (KeyCode == 'X' && hooks.startupLoadOption() == 3) {
      SetPickerValue(1, interval->end);  // program writes: no DTP_Change
      SetPickerValue(0, DTP[1]->dateTime().addDays(-1));
    } else {
      SetPickerValue(0, interval->start);
      const qint64 length = interval->start.msecsTo(interval->end);
      const bool fromStart = KeyCode != 'O' && KeyCode != 'I';
      SetPickerValue(1, fromStart ? DTP[0]->dateTime().addMSecs(length) : interval->end);
    }
    // Taken back from the pickers, and before MapReload, so the shared dates match what is shown
    // when the reload begins.
    Module1::StartDate = DTP[0]->dateTime();
    Module1::EndDate = DTP[1]->dateTime();
    Command(*this, "SetDTPFormat", 0);
    Command(*this, "SetDTPFormat", 1);
    Command(*this, "MapReload");
  }
  if (handled) Beep();
}
