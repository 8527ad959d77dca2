// The alert sound: one play per alert, or a persistent alert that repeats until acknowledged in
// the persist window, and the Alert menu's commands.
#include "message_sink.h"
#include "settings_store.h"
#include "shell/alerts/alert_signal.h"
#include "shell/alerts/attached_state.h"
#include "shell/alerts/module1_alerts.h"
#include "shell/display_services.h"
#include "shell/form_main.h"

QString AlertSoundFile(int index) {
  const int i = (index >= 1 && index <= 7) ? index : 4;
  return Services().programFolder + "/Alerts/" + AlertTags::kSounds[i] + ".wav";
}

namespace {

// Close, Open, then a play that does not block; only a notified play reports its end.
void ReplayAlert(AlertPlayer& mmc, bool notify) {
  mmc.Close();
  mmc.Open();
  mmc.Wait = false;
  mmc.Notify = notify;
  mmc.Play();
}

}  // namespace

AlertSignal::AlertSignal(QObject* owner) : QObject(owner) {
  PersistTimer.setInterval(1000);
  PersistTimer.setSingleShot(false);
  auto* form = qobject_cast<formMain*>(owner);
  connect(&PersistTimer, &QTimer::timeout, this, [form] {
    if (form) form->PersistTimer_Timer();
  });
}

AlertPlayer& AlertSignal::Player() {
  if (!player_) {
    player_ = NewAlertPlayer();
    player_->FileName = AlertSoundFile(Module1::AlertSound);
    auto* form = qobject_cast<formMain*>(parent());
    connect(player_.get(), &AlertPlayer::Done, this, [form] {
      if (form) form->MMC_Done();
    });
  }
  return *player_;
}

AlertPlayer& formMain::MMC() { return AttachedState<AlertSignal>(*this).Player(); }

void formMain::Alert() {
  // Decision: the mode Disabled silences the alert (the Test command too).
  if (Module1::AlertEnabled == AlertTags::kDisabled) return;
  if (Module1::AlertPersist) return;
  const bool persistent = Module1::AlertEnabled == AlertTags::kPersistent;
  Module1::AlertPersist = persistent;
  Module1::PersistTimerDone = false;
  Module1::SoundDone = false;
  ReplayAlert(MMC(), persistent);
  if (!persistent) return;
  AlertSignal& state = AttachedState<AlertSignal>(*this);
  state.PersistTimer.stop();
  state.PersistTimer.start();
  if (!state.Persist) {
    state.Persist = new formPersist(this);
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    state.Persist->Form_Load(frameGeometry(), normal, Services().workArea ? Services().workArea() : QRect());
  }
  state.Persist->show();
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
  ReplayAlert(MMC(), true);
}

void formMain::DisableAlertSignal() {
  ShowMessage(QStringLiteral("Click to disable alert signal..."), QStringLiteral("wandorel"));
  Module1::AlertPersist = false;
}

void formMain::UpdateAlertMenus() {
  const int mode = std::clamp(Module1::AlertEnabled, 0, 2);
  const int sound = (Module1::AlertSound >= 1 && Module1::AlertSound <= 7) ? Module1::AlertSound : 4;
  AttachedState<AlertSignal>(*this).MenuCaption =
      QStringLiteral("Alert ") + AlertTags::kModes[mode] + " \"" + AlertTags::kSounds[sound] + "\"";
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
  AlertPlayer& mmc = MMC();
  mmc.Close();
  mmc.FileName = AlertSoundFile(Index);
  mmc.Open();
  mmc.Play();
}

void formMain::mnuOptionsAlertTest_Click() { Alert(); }

QString formMain::AlertMenuCaption() { return AttachedState<AlertSignal>(*this).MenuCaption; }
