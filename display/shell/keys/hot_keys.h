#pragma once
// The main window's key preview and focus keeper. The preview is an application event filter
// that never eats a key: it acts on a key pressed in the main window itself (not in an editor,
// the persist window or a box), once (as it reaches the focus widget, not its copies sent on to
// the parents), and not on keys aimed inside the map browser, which keeps them.
//
// FocusGetter holds the keyboard focus; every 250 ms, and whenever it loses the focus, the
// keeper hands it back (queued, never inside a focus event, never raising the window), so the
// map browser or a button loses the keys within 250 ms; the pickers keep it while edited.
#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

class formMain;

// A check box that holds the focus and paints nothing.
class FocusGetterBox : public QCheckBox {
  Q_OBJECT
 public:
  FocusGetterBox(formMain& form);

 protected:
  void paintEvent(QPaintEvent*) override {}
  void focusOutEvent(QFocusEvent* event) override;

 private:
  formMain& form_;
};

class HotKeysState : public QObject {
  Q_OBJECT
 public:
  explicit HotKeysState(QObject* owner);
  ~HotKeysState() override;

  QPointer<FocusGetterBox> FocusGetter;
  QTimer tmrFocusGetter{this};  // a child, so the shutdown finds and stops it
  // Set when another window of the program closes: the next time the main window is active the
  // focus keeper takes the focus, from a picker too (re-enabling the window hands it one).
  bool reclaimAfterWindow = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void JustDeactivated(QWidget* window);
  void WindowHidden(QWidget* window);
  formMain* form_;
  QPointer<QWidget> justDeactivated_;
};
