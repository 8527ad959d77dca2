/*
 * One event filter watches both the picker and its calendar's popup window, tells them apart by
 * the watched object and runs the matching handler, if one is set.
 */
#include "data/pickers/picker_events.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>

// The picker, as parent, deletes this filter with itself. Its calendar popup must already be
// enabled, or calendarWidget() returns null here.
PickerEvents::PickerEvents(QDateTimeEdit* picker, Handlers handlers)
    : QObject(picker), picker_(picker), popup_(picker->calendarWidget()->window()), handlers_(std::move(handlers)) {
  picker_->installEventFilter(this);
  popup_->installEventFilter(this);
}

bool PickerEvents::eventFilter(QObject* watched, QEvent* event) {
  const auto run = [](const std::function<void()>& f) {
    if (f) f();
  };
  if (watched == picker_) {
    // The calendar popup takes and gives back the focus; that is no focus change of the picker.
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    if (focus && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
        !static_cast<QWidget*>(popup_)->isVisible())
      run(event->type() == QEvent::FocusIn ? handlers_.gotFocus : handlers_.lostFocus);
  } else if (watched == popup_) {
    if (event->type() == QEvent::Show) run(handlers_.dropDown);
    if (event->type() == QEvent::Hide) run(handlers_.closeUp);
  }
  // False passes the event on, so both widgets still handle it themselves.
  return false;
}
