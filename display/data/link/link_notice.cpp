#include "data/link/link_notice.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "data/link/server_link_state.h"
#include "shell/event_boundary.h"
#include "shell/form_main.h"

namespace {

constexpr int kTop = 32;  // the row of the menu button, below the caption

class NoticeLabel : public QLabel {
 public:
  NoticeLabel(formMain& form) : QLabel(&form), form_(form) {
    setText(LinkNotice::Text());
    setWordWrap(false);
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

  void Place() {
    adjustSize();
    move(std::max(0, (form_.width() - width()) / 2), kTop);
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &form_ && event->type() == QEvent::Resize) Place();
    return false;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      AtEventBoundary([this] { form_.mnuViewReload_Click(); });
  }

 private:
  formMain& form_;
};

}  // namespace

namespace LinkNotice {

QString Text() {
  return QStringLiteral(
      "The data server closed the link, perhaps because another display connected to it. "
      "Reload to take it back.");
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
