// The alert sound: one play per alert, or a persistent alert that repeats until acknowledged in
// the persist window, and the Alert menu's commands.
#include "message_sink.h"
#include "settings_store.h"
#include "shell/alerts/alert_signal.h"
#include "shell/alerts/attached_state.h"
#include "shell/alerts/module1_alerts.h"
#include "shell/alerts/timed_alert_player.h"
#include "shell/display_services.h"
#include "shell/form_main.h"
#include "shell/form_mnu.h"
#include "shell/module1.h"

QString AlertSoundFile(int index) {
  const int i = (index >= 1 && index <= 7) ? index : 4;
  return Services().programFolder + "/Alerts/" + AlertTags::kSounds[i] + ".wav";
}

namespace {

// Close, Open, then a play that does not block; only a notified play reports its end.
void ReplayAlert(AlertPlayer& mmc, bool notify) {
  mmc.Command(QStringLiteral("Close"));
  mmc.Command(QStringLiteral("Open"));
  mmc.SetNotify(notify);
  mmc.Command(QStringLiteral("Play"));
}

}  // namespace

AlertSignal::AlertSignal(QObject* owner) : QObject(owner) {
  PersistTimer.setInterval(1000);
  auto* form = qobject_cast<formMain*>(owner);
  connect(&PersistTimer, &QTimer::timeout, this, [form] {
    if (form) form->PersistTimer_Timer();
  });
}

namespace {

// MMC, made now if the window has none yet, with its end reported to MMC_Done.
AlertPlayer& Player(formMain& form) {
  if (!form.MMC) {
    form.MMC = Services().makeAlertPlayer ? Services().makeAlertPlayer() : nullptr;
    if (!form.MMC) form.MMC = MakeAlertPlayer();
    form.MMC->SetFileName(AlertSoundFile(Module1::AlertSound));
  }
  form.MMC->onDone = [f = &form] { f->MMC_Done(); };
  return *form.MMC;
}

}  // namespace

void formMain::Alert() {
  // Decision: the mode Disabled silences the alert (the Test command too).
  if (Module1::AlertEnabled == AlertTags::kDisabled) return;
  if (Module1::AlertPersist) return;
  const bool persistent = Module1::AlertEnabled == AlertTags::kPersistent;
  Module1::AlertPersist = persistent;
  Module1::PersistTimerDone = false;
  Module1::SoundDone = false;
  ReplayAlert(Player(*this), persistent);
  if (!persistent) return;
  AlertSignal& state = AttachedState<AlertSignal>(*this);
  state.PersistTimer.stop();
  state.PersistTimer.start();
  if (!state.Persist) {
    state.Persist = new formPersist(this);
    const bool normal = Module1::WindowMode == 0 && !isMinimized();
    state.Persist->Form_Load(frameGeometry(), normal, Services().workArea ? Services().workArea() : QRect());
  }
  state.Persist->show();
  // Keys go to the window that they acknowledge, not to the main window's hot keys.
  state.Persist->raise();
  state.Persist->activateWindow();
  state.Persist->setFocus(Qt::ActiveWindowFocusReason);
}

void formMain::MMC_Done() {
  Module1::SoundDone = true;
  Persist_Check();
}

void formMain::PersistTimer_Timer() {
  AttachedState<AlertSignal>(*this).PersistTimer.stop();
  Module1::PersistTimerDone = true;
  Persist_Check();
}

void formMain::Persist_Check() {
  if (!(Module1::AlertPersist && Module1::SoundDone && Module1::PersistTimerDone)) return;
  Module1::SoundDone = false;
  Module1::PersistTimerDone = false;
  AttachedState<AlertSignal>(*this).PersistTimer.start();
  ReplayAlert(Player(*this), true);
}

void formMain::DisableAlertSignal() {
  ShowMessage(QStringLiteral("Click to disable alert signal..."), QStringLiteral("wandorel"));
  Module1::AlertPersist = false;
}

void formMain::UpdateAlertMenus() {
  formMnu& mnu = Mnu();
  if (mnu.mnuOptionsAlertEnabledArray.Exists(Module1::AlertEnabled))
    Module1::CheckMenuItem(mnu.mnuOptionsAlertEnabledArray, Module1::AlertEnabled);
  if (mnu.mnuOptionsAlertSoundArray.Exists(Module1::AlertSound))
    Module1::CheckMenuItem(mnu.mnuOptionsAlertSoundArray, Module1::AlertSound);
  const int mode = std::clamp(Module1::AlertEnabled, 0, 2);
  const int sound = (Module1::AlertSound >= 1 && Module1::AlertSound <= 7) ? Module1::AlertSound : 4;
  mnu.mnuOptionsAlert.SetCaption(QStringLiteral("Alert ") + AlertTags::kModes[mode] + " \"" +
                                 AlertTags::kSounds[sound] + "\"");
}

void formMain::mnuOptionsAlertEnabledArray_Click(int Index) {
  Module1::AlertEnabled = Index;
  Module1::AlertPersist = false;
  Library::SaveStartup(QStringLiteral("AlertEnabled"), QString::number(Index));
  UpdateAlertMenus();
}

void formMain::mnuOptionsAlertSoundArray_Click(int Index) {
  Module1::AlertSound = Index;
  Library::SaveStartup(QStringLiteral("AlertSound"), QString::number(Index));
  UpdateAlertMenus();
  // A preview: Notify is left as it stands.
  AlertPlayer& mmc = Player(*this);
  mmc.Command(QStringLiteral("Close"));
  mmc.SetFileName(AlertSoundFile(Index));
  mmc.Command(QStringLiteral("Open"));
  mmc.Command(QStringLiteral("Play"));
}

void formMain::mnuOptionsAlertTest_Click() { Alert(); }
