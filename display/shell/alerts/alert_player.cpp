/*
 * Plays a sound file and times its end with a single-shot timer set to the file's duration, so the
 * end does not depend on the audio backend. Both the timer and Stop finish in EndPlay, which
 * queues Done if the play was a notified one. The factory functions at the end choose between an
 * audible and a silent player.
 */
#include "shell/alerts/alert_player.h"

#include "shell/alerts/wav_duration.h"

#ifdef WANDOREL_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif

AlertPlayer::AlertPlayer() {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { EndPlay(); });
}

AlertPlayer::~AlertPlayer() = default;

void AlertPlayer::Open() { opened_ = FileName; }

void AlertPlayer::Close() {
  Stop();
  opened_.clear();
}

void AlertPlayer::Play() {
  if (timer_.isActive()) Stop();  // a replaced play ends (and reports) first
  // Taken after Stop, which still needs the old play's flag; changing Notify during a play does
  // not affect that play.
  notifyThisPlay_ = Notify;
  const QString file = opened_.isEmpty() ? FileName : opened_;
  const auto duration = WavDurationMs(file);
  if (duration) StartSound(file);
  // Without a readable duration no sound starts, and the zero timer ends the play on the next pass
  // of the event loop.
  timer_.start(duration.value_or(0));
}

void AlertPlayer::Stop() {
  if (!timer_.isActive()) return;
  timer_.stop();
  StopSound();
  EndPlay();
}

void AlertPlayer::EndPlay() {
  if (!notifyThisPlay_) return;
  // Cleared before Done is queued, so one play reports at most once.
  notifyThisPlay_ = false;
  QMetaObject::invokeMethod(this, &AlertPlayer::Done, Qt::QueuedConnection);
}

#ifdef WANDOREL_HAVE_MULTIMEDIA
namespace {

class SoundEffectAlertPlayer : public AlertPlayer {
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

std::unique_ptr<AlertPlayer> MakeAlertPlayer() {
#ifdef WANDOREL_HAVE_MULTIMEDIA
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.startsWith("offscreen") && !platform.startsWith("minimal") &&
      !QMediaDevices::defaultAudioOutput().isNull())
    return std::make_unique<SoundEffectAlertPlayer>();
#endif
  return std::make_unique<SilentAlertPlayer>();
}

namespace {
std::function<std::unique_ptr<AlertPlayer>()>& Factory() {
  static std::function<std::unique_ptr<AlertPlayer>()> factory;
  return factory;
}
}  // namespace

void SetAlertPlayerFactory(std::function<std::unique_ptr<AlertPlayer>()> factory) { Factory() = std::move(factory); }

std::unique_ptr<AlertPlayer> NewAlertPlayer() { return Factory() ? Factory()() : MakeAlertPlayer(); }
