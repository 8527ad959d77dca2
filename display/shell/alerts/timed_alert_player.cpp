/*
 * Times an alert play by the length in the file's header: a single-shot timer, not the sound
 * device, decides when it ends. Play, an early Stop and the timeout all lead to EndPlay, which
 * queues onDone if Notify was set when the play began. A subclass adds the sound through
 * StartSound and StopSound.
 */
#include "shell/alerts/timed_alert_player.h"

#include "shell/alerts/wav_duration.h"

#ifdef WANDOREL_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif

TimedAlertPlayer::TimedAlertPlayer() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { EndPlay(); });
}

TimedAlertPlayer::~TimedAlertPlayer() = default;

void TimedAlertPlayer::Command(const QString& command) {
  if (command == QLatin1String("Open")) {
    opened_ = FileName();
  } else if (command == QLatin1String("Close")) {
    Stop();
    opened_.clear();
  } else if (command == QLatin1String("Play")) {
    Play();
  } else if (command == QLatin1String("Stop")) {
    Stop();
  }
}

void TimedAlertPlayer::Play() {
  Stop();  // a replaced play ends, and reports, first
  // Fixed at the start, so clearing Notify before a Stop does not suppress this play's report.
  notifyThisPlay_ = Notify();
  const QString file = opened_.isEmpty() ? FileName() : opened_;
  const auto duration = WavDurationMs(file);
  if (duration) StartSound(file);
  // An unreadable file gets a timer of 0 and no sound, so it too ends from the event loop.
  timer_.start(duration.value_or(0));
}

void TimedAlertPlayer::Stop() {
  if (!timer_.isActive()) return;
  timer_.stop();
  StopSound();
  EndPlay();
}

void TimedAlertPlayer::EndPlay() {
  if (!notifyThisPlay_) return;
  // Cleared before queueing, so one play reports once.
  notifyThisPlay_ = false;
  // Queued on the timer: dropped if the player is gone by then.
  QMetaObject::invokeMethod(
      &timer_,
      [this] {
        if (onDone) onDone();
      },
      Qt::QueuedConnection);
}

#ifdef WANDOREL_HAVE_MULTIMEDIA
namespace {

class SoundEffectAlertPlayer : public TimedAlertPlayer {
 protected:
  void StartSound(const QString& file) override {
    effect_.setSource(QUrl::fromLocalFile(file));
    effect_.play();
  }
  void StopSound() override { effect_.stop(); }

 private:
  QSoundEffect effect_;
};

}  // namespace
#endif

std::shared_ptr<AlertPlayer> MakeAlertPlayer() {
#ifdef WANDOREL_HAVE_MULTIMEDIA
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // On these platforms the silent player is used even if an audio output exists.
  if (!platform.startsWith("offscreen") && !platform.startsWith("minimal") &&
      !QMediaDevices::defaultAudioOutput().isNull())
    return std::make_shared<SoundEffectAlertPlayer>();
#endif
  return std::make_shared<SilentAlertPlayer>();
}
