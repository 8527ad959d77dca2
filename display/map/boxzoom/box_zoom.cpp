// Box zoom: while Shift is down the transparent picP lies over the whole map browser, so the
// press, the drag and the release reach the display; the band picPP(0..3) follows the pointer
// and the release fits the map to the dragged box. A drag ends only at the button release,
// whether Shift is still down or not.
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "map/boxzoom/pointer_source.h"
#include "shell/form_main.h"

PointerSource& BoxZoomPointer() {
  static PointerSource source{[] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); },
                              [] { return QCursor::pos(); }};
  return source;
}

namespace {

// Hands picP's mouse events to the main window's handlers.
class ShiftCatcher : public QWidget {
 public:
  explicit ShiftCatcher(formMain* form) : QWidget(form), form_(form) {
    setObjectName(QStringLiteral("picP"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);
    hide();
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { form_->picP_MouseDown(); }
  void mouseMoveEvent(QMouseEvent*) override { form_->picP_MouseMove(); }
  void mouseReleaseEvent(QMouseEvent*) override { form_->picP_MouseUp(); }

 private:
  formMain* form_;
};

}  // namespace

void formMain::CreateBoxZoomControls() {
  if (picP) return;
  picP = new ShiftCatcher(this);
  for (size_t i = 0; i < picPP.size(); ++i) {
    picPP[i] = new QWidget(this);
    picPP[i]->setObjectName(QStringLiteral("picPP%1").arg(i));
    picPP[i]->setAutoFillBackground(true);
    picPP[i]->setPalette(QPalette(Qt::black));
    picPP[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    picPP[i]->hide();
  }
  tmrP = new QTimer(this);
  tmrP->setInterval(100);
  connect(tmrP, &QTimer::timeout, this, [this] { tmrP_Timer(); });
  tmrP->start();
}

QPoint formMain::BoxZoomPointerPos() const { return mapFromGlobal(BoxZoomPointer().globalPos()); }

void formMain::tmrP_Timer() {
  if (!picP) return;
  if (BoxZoomPointer().shiftDown()) {
    if (WB) picP->setGeometry(WB->geometry());
    if (picP->isHidden()) picP->show();
    picP->raise();
  } else if (!picP->isHidden() && picPP[0]->isHidden()) {
    picP->hide();
  }
}

void formMain::picP_MouseDown() {
  const QPoint p = BoxZoomPointerPos();
  for (QWidget* edge : picPP) {
    edge->setGeometry(p.x(), p.y(), 1, 1);
    edge->show();
    edge->raise();
  }
}

void formMain::picP_MouseMove() {
  if (picPP[0]->isHidden()) return;
  const QPoint p = BoxZoomPointerPos();
  const int ax = picPP[2]->x(), ay = picPP[0]->y();
  const int width = std::abs(p.x() - ax) + 1, height = std::abs(p.y() - ay) + 1;
  const int left = std::min(p.x(), ax), top = std::min(p.y(), ay);
  picPP[0]->setGeometry(left, ay, width, 1);
  picPP[1]->setGeometry(left, p.y(), width, 1);
  picPP[2]->setGeometry(ax, top, 1, height);
  picPP[3]->setGeometry(p.x(), top, 1, height);
}

void formMain::picP_MouseUp() {
  if (picPP[0]->isHidden()) return;
  picP_MouseMove();
  const int px = picPP[3]->x(), py = picPP[1]->y();
  const int ax = picPP[2]->x(), ay = picPP[0]->y();
  for (QWidget* edge : picPP) edge->hide();
  if (!BoxZoomPointer().shiftDown()) picP->hide();
  FitToBox({double(std::min(px, ax)), double(std::max(px, ax)), double(std::min(py, ay)), double(std::max(py, ay))},
           true);
}
