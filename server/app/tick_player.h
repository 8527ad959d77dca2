#pragma once
#include <QObject>
#include <QString>

// Plays "Tick.wav" from its start. Without a desktop, audio or the file it stays silent; it
// never blocks and never reports an error.
class TickPlayer : public QObject {
 public:
  TickPlayer(const QString& file, bool desktop, QObject* parent = nullptr);
  void Play();

 private:
  QObject* effect_ = nullptr;
};
