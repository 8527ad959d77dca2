#pragma once
// The alert sound player MMC: a file name, a "notify when done" flag and the commands "Open",
// "Play", "Stop", "Close". The real and the silent players belong to the alert sound code; the
// shell has a recorder for tests and a player that plays nothing.
#include <QString>
#include <QStringList>
#include <functional>

class AlertPlayer {
 public:
  virtual ~AlertPlayer() = default;
  virtual void SetFileName(const QString& fileName) { fileName_ = fileName; }
  const QString& FileName() const { return fileName_; }
  virtual void SetNotify(bool notify) { notify_ = notify; }
  bool Notify() const { return notify_; }
  virtual void Command(const QString& command) = 0;
  // Called when a notified play has ended.
  std::function<void()> onDone;

 private:
  QString fileName_;
  bool notify_ = false;
};

class NullAlertPlayer : public AlertPlayer {
 public:
  void Command(const QString&) override {}
};

// Keeps every command, with the Notify flag as it stood ("Stop" after "Notify=False").
class RecordingAlertPlayer : public AlertPlayer {
 public:
  void SetNotify(bool notify) override {
    AlertPlayer::SetNotify(notify);
    commands.append(notify ? QStringLiteral("Notify=True") : QStringLiteral("Notify=False"));
  }
  void Command(const QString& command) override { commands.append(command); }
  QStringList commands;
};
