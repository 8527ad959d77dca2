/*
 * Keeps a frameless tool window exactly as large as the label inside it. Text enters through
 * SetInfo, which resizes label and window together; pointer moves over the label leave through a
 * callback, in twips.
 */
#include "form_info.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "log_grid.h"

Form_Info::Form_Info(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), label_(new QLabel(this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  label_->setFrameShape(QFrame::Box);
  label_->setAutoFillBackground(true);
  // Without tracking, moves would arrive only while a mouse button is held.
  label_->setMouseTracking(true);
  label_->installEventFilter(this);
  label_->move(0, 0);
  label_->adjustSize();
  resize(0, label_->height());
}

void Form_Info::SetInfo(const QString& text) {
  // An unchanged text skips the resizing.
  if (label_->text() == text) return;
  label_->setText(text);
  Label_Info_Change();
}

void Form_Info::Label_Info_Change() {
  label_->adjustSize();
  resize(label_->size());
}

bool Form_Info::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseMove && onLabelMouseMove) {
    auto* move = static_cast<QMouseEvent*>(event);
    const QPoint pixel = move->position().toPoint();
    onLabelMouseMove(move->buttons(), move->modifiers(), pixel.x() * double(LogGrid::kTwipsPerPixel),
                     pixel.y() * double(LogGrid::kTwipsPerPixel));
  }
  // The move is not swallowed here, so the label still receives it after the callback.
  return QWidget::eventFilter(watched, event);
}
