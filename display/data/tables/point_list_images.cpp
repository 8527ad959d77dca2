/*
 * Draws the small heading and contact pictures of a list row by number, and picks those numbers
 * from the bits of the point's packed speed and heading word.
 */
#include "data/tables/point_list_images.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int kSize = 12;
const QColor kRingBlue(0, 0, 255), kRingRed(255, 0, 0);
}  // namespace

QImage PointListImage(int number) {
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(kSize / 2.0, kSize / 2.0);
  if (number >= 1 && number <= 16) {
    p.translate(centre);
    // Sixteen arrows, 22.5 degrees apart and clockwise from straight up: number 5 turns 90 degrees
    // and points right.
    p.rotate(22.5 * (number - 1));
    QPainterPath arrow;
    arrow.moveTo(0, -5.5);
    arrow.lineTo(4, -0.5);
    arrow.lineTo(1.2, -0.5);
    arrow.lineTo(1.2, 5.5);
    arrow.lineTo(-1.2, 5.5);
    arrow.lineTo(-1.2, -0.5);
    arrow.lineTo(-4, -0.5);
    arrow.closeSubpath();
    p.fillPath(arrow, Qt::black);
  } else if (number >= 17 && number <= 19) {
    p.setBrush(Qt::NoBrush);
    // 17 draws both rings with the red one inside, 18 the red one only, 19 the blue one only.
    if (number != 18) {
      p.setPen(QPen(kRingBlue, 1.5));
      p.drawEllipse(centre, 5, 5);
    }
    if (number != 19) {
      p.setPen(QPen(kRingRed, 1.5));
      p.drawEllipse(centre, number == 17 ? 3 : 5, number == 17 ? 3 : 5);
    }
  } else if (number == 21) {
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(2, 2), QPointF(10, 10));
    p.drawLine(QPointF(10, 2), QPointF(2, 10));
  }
  return image;
}

int HeadingImageNumber(int32_t speedHeading, double shownSpeed) {
  // The top four of the low 16 bits give the heading: 0x4000 / 4096 + 1 = 5.
  return shownSpeed < 2.0 ? 21 : int((speedHeading & 0xFFFF) / 4096) + 1;
}

// Two bits give 17 to 20; PointListImage has no drawing for 20 and leaves it white.
int ContactImageNumber(int32_t speedHeading) { return ((speedHeading / 1024) & 3) + 17; }
