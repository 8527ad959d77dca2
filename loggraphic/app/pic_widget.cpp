/*
 * Copies the exposed part of a picture it does not own to the screen, and hands pointer moves to a
 * callback in twips.
 */
#include "pic_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "log_grid.h"
#include "log_picture.h"

PicWidget::PicWidget(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  // Qt no longer clears the widget, so paintEvent must cover the whole exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicWidget::SetPicture(const LogPicture* picture) {
  // Only the pointer is kept: the picture must outlive its use here.
  picture_ = picture;
  update();
}

void PicWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::black);
  if (picture_) painter.drawImage(event->rect().topLeft(), picture_->Image(), event->rect());
}

void PicWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!onMouseMove) return;
  const QPoint pixel = event->position().toPoint();
  onMouseMove(event->buttons(), event->modifiers(), pixel.x() * double(LogGrid::kTwipsPerPixel),
              pixel.y() * double(LogGrid::kTwipsPerPixel));
}
