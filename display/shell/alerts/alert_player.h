#pragma once
// MMC, the main window's alert sound player, used the way a multimedia control is: set the
// file name, Close, Open, Play, Stop. A play started while Notify is set reports Done once it
// ends, always from the event loop (never inside the call that started it). Done comes at the
// file's duration from its header, with or without a sound device; a missing file is done at
// once. A notified play that is stopped or replaced still reports Done, so a persistent alert
// never waits for an end that will not come.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class AlertPlayer : public QObject {
  Q_OBJECT
 public:
  AlertPlayer();
  ~AlertPlayer() override;

  QString FileName;
  bool Notify = false;
  bool Wait = false;  // kept for the callers' settings; plays never block

  void Open();
  void Close();
  void Play();
  void Stop();

  bool Playing() const { return timer_.isActive(); }

 signals:
  void Done();

 protected:
  // The sound itself; the silent player has none.
  virtual void StartSound(const QString&) {}
  virtual void StopSound() {}

 private:
  void EndPlay();

  QString opened_;
  bool notifyThisPlay_ = false;
  QTimer timer_;
};

// A player that keeps the timing and makes no sound (no audio device, no multimedia module).
class SilentAlertPlayer : public AlertPlayer {
  Q_OBJECT
};

// The real player where a sound device exists, else the silent one.
std::unique_ptr<AlertPlayer> MakeAlertPlayer();
// Tests replace the player the main window makes; nullptr restores MakeAlertPlayer.
void SetAlertPlayerFactory(std::function<std::unique_ptr<AlertPlayer>()> factory);
std::unique_ptr<AlertPlayer> NewAlertPlayer();
