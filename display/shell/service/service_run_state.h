#pragma once
// Whether a wrapper run is under way; while it is, the four Data Server items are disabled (a
// second run would empty the first one's log and mix the transcripts).
#include <QObject>

class ServiceRunState : public QObject {
  Q_OBJECT
 public:
  explicit ServiceRunState(QObject* owner) : QObject(owner) {}
  bool pending = false;
  void SetPending(bool value);
};
