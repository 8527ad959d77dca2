#pragma once
// Turns a date picker's widget events into the picker events of the main window: focus in
// and out, and the calendar popup showing (drop-down) and hiding (close-up). Value changes
// come from the picker's own signal, which program writes block.
#include <QObject>
#include <functional>

class QDateTimeEdit;

class PickerEvents : public QObject {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void()> gotFocus, lostFocus, dropDown, closeUp;
  };
  PickerEvents(QDateTimeEdit* picker, Handlers handlers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDateTimeEdit* picker_;
  QObject* popup_;
  Handlers handlers_;
};
