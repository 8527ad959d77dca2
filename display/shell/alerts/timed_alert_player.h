#pragma once
// The alert players behind MMC. A play given while Notify is set reports onDone once it ends,
// always from the event loop (never inside the command that started it). The end comes at the
// file's duration from its header, with or without a sound device; a missing file is done at
// once. A notified play that is stopped or replaced still reports its end, so a persistent
// alert never waits for an end that will not come.
#include <QTimer>
#include <memory>

#include "shell/alert_player.h"

class TimedAlertPlayer : public AlertPlayer {
 public:
  TimedAlertPlayer();
  ~TimedAlertPlayer() override;

  // "Open", "Close", "Play", "Stop"; other commands do nothing.
  void Command(const QString& command) override;
  bool Playing() const { return timer_.isActive(); }

 protected:
  // The sound itself; the silent player has none.
  virtual void StartSound(const QString&) {}
  virtual void StopSound() {}

 private:
  void Play();
  void Stop();
  void EndPlay();

  QString opened_;
  bool notifyThisPlay_ = false;
  QTimer timer_;
};

// Keeps the timing and makes no sound (no audio device, no multimedia module, no desktop).
class SilentAlertPlayer : public TimedAlertPlayer {};

// The sound-effect player where a sound device exists, else the silent one.
std::shared_ptr<AlertPlayer> MakeAlertPlayer();
