/*
 * Keeps the columns in one image, written straight into its scan lines and read back pixel by
 * pixel.
 */
#include "log_picture.h"

#include <algorithm>

#include "disposition_colors.h"
#include "log_grid.h"
#include "packet_map_file.h"

LogPicture::LogPicture(int unitCount)
    : image_(std::max(0, LogGrid::PictureWidth(unitCount)), LogGrid::kPictureHeight, QImage::Format_RGB32) {
  image_.fill(DispositionColors::kBackground);
}

void LogPicture::DrawUnitLog(int unit, const QByteArray& dispositions) {
  // The writes below are unchecked, so the whole column must fit: in a 200-pixel picture unit 3
  // would need 300 and is skipped.
  if (unit < 1 || LogGrid::PictureWidth(unit) > image_.width()) return;
  // Surplus bytes are ignored, which keeps the dashes inside their column.
  const int count = std::min<int>(dispositions.size(), kPacketMapSize);
  for (int packetNo = 0; packetNo < count; ++packetNo) {
    const QPoint origin = LogGrid::DashOrigin(unit, packetNo);
    const QRgb color = DispositionColors::ColorOf(static_cast<uint8_t>(dispositions[packetNo]));
    // Format_RGB32 stores each pixel as one QRgb, which this cast relies on.
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(origin.y()));
    std::fill_n(line + origin.x(), LogGrid::kDashLength, color);
  }
}

std::optional<QRgb> LogPicture::ColorAt(int x, int y) const {
  if (!image_.valid(x, y)) return std::nullopt;
  return image_.pixel(x, y);
}
