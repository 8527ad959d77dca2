#pragma once
// The drawing of all units' columns, kept between repaints. Black where nothing is drawn.
#include <QImage>
#include <QRgb>
#include <optional>

class LogPicture {
 public:
  explicit LogPicture(int unitCount);

  // Paints every dash of unit (from 1) in the colour of its disposition byte, over whatever is
  // there. dispositions holds one byte per packet number; missing bytes are left undrawn.
  void DrawUnitLog(int unit, const QByteArray& dispositions);

  // The colour at a pixel; nothing outside the picture.
  std::optional<QRgb> ColorAt(int x, int y) const;

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};
