#include "screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// Puts a span of length size into [first, first + room), its start first when it cannot fit.
int Place(int start, int size, int first, int room) { return std::max(first, std::min(start, first + room - size)); }

bool Watched(const QWidget& w) {
  if (!w.isWindow()) return false;
  const Qt::WindowType type = w.windowType();
  if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
  // Hover windows that follow the pointer place themselves, as tool tips do.
  if (w.windowFlags() & Qt::WindowDoesNotAcceptFocus) return false;
  return !(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

const QScreen* ScreenOf(const QWidget& w) {
  if (const QScreen* s = QGuiApplication::screenAt(w.frameGeometry().center())) return s;
  return w.screen();
}

class ScreenKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && Watched(*w)) {
      FitWindowOnScreen(*w);
      // The window manager's frame arrives after the window maps.
      QPointer<QWidget> shown(w);
      for (int delayMs : {50, 400})
        QTimer::singleShot(delayMs, this, [shown] {
          if (shown && shown->isVisible() && Watched(*shown)) FitWindowOnScreen(*shown);
        });
    } else if (event->type() == QEvent::Resize && w->isVisible() && Watched(*w)) {
      const QScreen* screen = ScreenOf(*w);
      const QRect area = screen ? screen->availableGeometry() : QRect();
      const QSize frame = w->frameGeometry().size();
      // A move by the user past an edge is left alone; growing past the screen is not.
      if (area.isValid() && (frame.width() > area.width() || frame.height() > area.height()))
        QTimer::singleShot(0, w, [w] { FitWindowOnScreen(*w); });
    }
    return false;
  }
};

}  // namespace

QRect FitFrameOnScreen(const QRect& frame, const QSize& minimum, const QRect& area) {
  const int width = std::max(std::min(frame.width(), area.width()), minimum.width());
  const int height = std::max(std::min(frame.height(), area.height()), minimum.height());
  return QRect(Place(frame.left(), width, area.left(), area.width()),
               Place(frame.top(), height, area.top(), area.height()), width, height);
}

void FitWindowOnScreen(QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  if (!screen) return;
  const QRect frame = window.frameGeometry(), inner = window.geometry();
  const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
  const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QRect fitted = FitFrameOnScreen(frame, window.minimumSize() + extra, screen->availableGeometry());
  if (fitted == frame) return;
  if (fitted.size() != frame.size()) window.resize(fitted.size() - extra);
  window.move(fitted.topLeft());  // a window's position is its frame's
}

void KeepWindowsOnScreen() {
  static ScreenKeeper* keeper = nullptr;
  if (keeper || !qApp) return;
  keeper = new ScreenKeeper(qApp);
  qApp->installEventFilter(keeper);
}
