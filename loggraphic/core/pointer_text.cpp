/*
 * Names the place under the pointer from two sources: the numbers come from the coordinates alone,
 * the disposition from the colour last drawn there, not from the packet map.
 */
#include "pointer_text.h"

#include "disposition_colors.h"

PointerTexts DescribePointer(const LogPicture& picture, double xTwips, double yTwips) {
  PointerTexts texts;
  texts.place = LogGrid::PlaceAt(xTwips, yTwips);
  // Left of or above the picture has no colour, though the division towards zero gives pixel 0 there.
  const int x = LogGrid::RoundTwips(xTwips);
  const int y = LogGrid::RoundTwips(yTwips);
  std::optional<QRgb> color;
  if (x >= 0 && y >= 0) color = picture.ColorAt(x / LogGrid::kTwipsPerPixel, y / LogGrid::kTwipsPerPixel);
  texts.disposition = color ? DispositionColors::TextOf(*color) : QString::fromLatin1(DispositionColors::kNoColorText);

  const QString unit = QString::number(texts.place.unit);
  const QString packetNo = QString::number(texts.place.packetNo);
  // At twips (75, 75), pixel (5, 5) is the black gap after packet 0's dash, so the caption is
  // "Unit = 1, PacketNo = 0" without a disposition.
  texts.caption = "Unit = " + unit + ", PacketNo = " + packetNo + texts.disposition;
  texts.info = " " + unit + " - " + packetNo + texts.disposition + " ";
  return texts;
}
