#pragma once
// Whether a wrapper run is under way; while it is, the four Data Server commands are disabled
// (a second run would empty the first one's log and mix the transcripts).
#include <QObject>
#include <functional>

class ServiceRunState : public QObject {
  Q_OBJECT
 public:
  explicit ServiceRunState(QObject* owner) : QObject(owner) {}
  bool pending = false;
  // Called with the new enabled state of the Data Server items (the menu sets it up).
  static inline std::function<void(bool enabled)> enableItems;
  void SetPending(bool value) {
    pending = value;
    if (enableItems) enableItems(!value);
  }
};
