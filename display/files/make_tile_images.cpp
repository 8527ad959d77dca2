// Build step: writes the program folder's tile images, 256 x 256 PNG with alpha:
// "blank_x.png" (transparent: no track tile) and one faint tint per zone look (the zone tile
// under an alerted or a non-alert top level).
#include <QImage>
#include <QString>
#include <cstdio>
#include <vector>

#include "map/zone_look.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tile_images <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
  std::vector<std::pair<const char*, QRgb>> images{{"blank_x.png", qRgba(0, 0, 0, 0)}};
  for (const ZoneLook& look : ZoneLooks::kAll) images.emplace_back(look.tileImage, look.tint);
  for (const auto& [name, colour] : images) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(colour);
    if (!image.save(folder + QLatin1String(name), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}
