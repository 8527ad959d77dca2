/*
 * Keeps a strip's picture in an off-screen image, so that it can be shown again without repeating
 * the drawing calls. Clear, CopyBlock and Line change that image and end in Changed, which asks
 * for a repaint; paintEvent first lets a listener refresh the image through PaintRequested, then
 * copies it to the screen.
 */
#include "data/timeline/timeline_strip.h"

#include <QPainter>

TimelineStrip::TimelineStrip(QColor back, QWidget* parent) : QWidget(parent), back_(back) {
  setCursor(Qt::CrossCursor);
}

void TimelineStrip::SetTwips(int left, int top, int width, int height) {
  leftTw_ = left;
  topTw_ = top;
  widthTw_ = width;
  heightTw_ = height;
  setGeometry(left / 15, top / 15, std::max(width, 0) / 15, std::max(height, 0) / 15);
}

void TimelineStrip::SetInView(bool inView) {
  setVisible(inView);  // explicitly, so that showing the window does not show a strip out of view
  if (!inView) {
    drawing_ = QImage();
  } else if (drawing_.isNull()) {
    FitDrawing();
    drawing_.fill(back_);
  }
}

void TimelineStrip::resizeEvent(QResizeEvent*) { FitDrawing(); }

void TimelineStrip::FitDrawing() {
  if (isHidden() || drawing_.size() == size()) return;
  // At least 1 x 1, because a strip of zero width or height would otherwise get a null image. The
  // old picture stays at the top left.
  QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  grown.fill(back_);
  QPainter(&grown).drawImage(0, 0, drawing_);
  drawing_ = grown;
}

void TimelineStrip::Clear() {
  if (drawing_.isNull()) FitDrawing();
  if (drawing_.isNull()) return;
  drawing_.fill(back_);
  Changed();
}

void TimelineStrip::CopyBlock(const QImage& image, int w, int h) {
  if (w <= 0 || h <= 0 || image.isNull() || drawing_.isNull()) return;
  QPainter(&drawing_).drawImage(QPoint(0, 0), image, QRect(0, 0, w, h));
  Changed();
}

void TimelineStrip::Line(int x1, int y1, int x2, int y2, QColor color) {
  if (drawing_.isNull()) return;
  QPainter painter(&drawing_);
  painter.setPen(color);
  painter.drawLine(x1 / 15, y1 / 15, x2 / 15, y2 / 15);
  Changed();
}

void TimelineStrip::Changed() {
  // A listener that draws during paintEvent would otherwise schedule another paint each time,
  // without end.
  if (!painting_) update();
}

void TimelineStrip::paintEvent(QPaintEvent*) {
  painting_ = true;
  emit PaintRequested();
  painting_ = false;
  QPainter(this).drawImage(0, 0, drawing_);
}
