#include "data/link/link_notice.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "data/link/server_link_state.h"
#include "shell/event_boundary.h"
#include "shell/form_main.h"

namespace {

constexpr int kGap = 8;  // from the edges of the map area

class NoticeLabel : public QLabel {
 public:
  NoticeLabel(formMain& form) : QLabel(&form), form_(form) {
    setText(LinkNotice::Text());
    setWordWrap(true);
    setMargin(4);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 204));
    colours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(colours);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Reload"));
    form.installEventFilter(this);
    Place();
  }

  // At the foot of the map area, clear of the menu, the pickers and the zoom buttons; wrapped
  // when the window is narrower than the text.
  void Place() {
    const int room = std::max(100, form_.width() - 4 * kGap);
    const int wide = std::min(room, OneLineWidth());
    // As high as its lines at this width. The label bounds that height by the fixed size of the
    // last placing, so the bounds go first.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(wide, heightForWidth(wide));
    const int mapBottom = form_.frameTimeLine ? form_.frameTimeLine->y() : form_.height();
    move(std::max(0, (form_.width() - width()) / 2), std::max(0, mapBottom - height() - kGap));
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // After the window has laid itself out for its new size.
    if (watched == &form_ && event->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { Place(); });
    return false;
  }
  // Taken here, so that the press does not reach the window, whose click opens the menu.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      AtEventBoundary([this] { form_.mnuViewReload_Click(); });
  }

 private:
  int OneLineWidth() const { return fontMetrics().horizontalAdvance(text()) + 2 * (margin() + frameWidth()) + 2; }
  formMain& form_;
};

}  // namespace

namespace LinkNotice {

QString Text() {
  return QStringLiteral(
      "The data server closed the link, because another display connected to it or because it stopped. "
      "Reload to connect again.");
}

void Show(formMain& form) {
  if (!form.Link) return;
  if (!form.Link->notice) form.Link->notice = new NoticeLabel(form);
  static_cast<NoticeLabel*>(form.Link->notice.data())->Place();
  form.Link->notice->show();
}

void Hide(formMain& form) {
  if (form.Link && form.Link->notice) form.Link->notice->hide();
}

bool Shown(const formMain& form) { return form.Link && form.Link->notice && !form.Link->notice->isHidden(); }

}  // namespace LinkNotice
