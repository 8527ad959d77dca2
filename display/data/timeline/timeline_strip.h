#pragma once
// A time or data strip of the timeline: a picture that keeps its drawing (what is drawn on it
// stays until it is cleared) and is placed in twips inside the timeline frame.
#include <QColor>
#include <QImage>
#include <QWidget>

class TimelineStrip : public QWidget {
  Q_OBJECT
 public:
  TimelineStrip(QColor back, QWidget* parent);

  // Position and size in twips (15 to a pixel), as the layout computes them.
  void SetTwips(int left, int top, int width, int height);
  int LeftTw() const { return leftTw_; }
  int TopTw() const { return topTw_; }
  int WidthTw() const { return widthTw_; }
  int HeightTw() const { return heightTw_; }

  // Shows or hides the strip. A hidden strip keeps no drawing: with thousands of units most
  // rows lie outside the window, and each would hold its own image and slow every repaint.
  void SetInView(bool inView);

  // Erases the drawing to the back colour.
  void Clear();
  // Copies the w x h block at (0, 0) of image to (0, 0).
  void CopyBlock(const QImage& image, int w, int h);
  // A line between two points in twips, both ends drawn.
  void Line(int x1, int y1, int x2, int y2, QColor color);
  const QImage& Drawing() const { return drawing_; }

 signals:
  // The strip must be repainted from its row image (the original's paint event).
  void PaintRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void Changed();  // schedules a repaint, unless the paint itself drew
  void FitDrawing();

  QColor back_;
  bool painting_ = false;
  QImage drawing_;
  int leftTw_ = 0, topTw_ = 0, widthTw_ = 0, heightTw_ = 0;
};
