#pragma once
// The main window's alert sound state: the player MMC, the 1000 ms PersistTimer and the persist
// window while one is open. Attached to the main window (AttachedState).
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "shell/alerts/alert_player.h"
#include "shell/alerts/form_persist.h"

class AlertSignal : public QObject {
  Q_OBJECT
 public:
  explicit AlertSignal(QObject* owner);

  AlertPlayer& Player();
  QTimer PersistTimer;
  QPointer<formPersist> Persist;
  QString MenuCaption;  // "Alert <mode> "<sound>"", as UpdateAlertMenus last set it

 private:
  std::unique_ptr<AlertPlayer> player_;
};

// The file of sound index 1..7 in the program folder.
QString AlertSoundFile(int index);
