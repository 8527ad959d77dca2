#pragma once
// The main window's persistent-alert state: the 1000 ms PersistTimer and the persist window
// while one is open. Attached to the main window (AttachedState).
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "shell/alerts/form_persist.h"

class AlertSignal : public QObject {
  Q_OBJECT
 public:
  explicit AlertSignal(QObject* owner);

  QTimer PersistTimer{this};  // a child, so the shutdown finds and stops it
  QPointer<formPersist> Persist;
};

// The file of sound index 1..7 in the program folder.
QString AlertSoundFile(int index);
