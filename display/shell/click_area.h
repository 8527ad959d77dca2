#pragma once
// A plain widget of the window frame that hands its mouse presses, moves and releases on in
// global pixels: title buttons, the menu button, the sizer pieces. A lost grab counts as a
// release.
#include <QMouseEvent>
#include <QWidget>
#include <functional>

class ClickArea : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QPoint global)> onPress, onMove, onRelease;
  std::function<void()> onClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    pressed_ = true;
    grabMouse();
    if (onPress) onPress(e->globalPosition().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (onMove) onMove(e->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const bool inside = rect().contains(e->position().toPoint());
    Release(e->globalPosition().toPoint());
    if (inside && onClick) onClick();
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UngrabMouse && pressed_) Release(QCursor::pos());
    return QWidget::event(e);
  }

 private:
  void Release(QPoint global) {
    if (!pressed_) return;
    pressed_ = false;
    if (mouseGrabber() == this) releaseMouse();
    if (onRelease) onRelease(global);
  }
  bool pressed_ = false;
};
