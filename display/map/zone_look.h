#pragma once
// How a zone looks, by its top level's alert flag, in one table: the program-folder image that
// tints a zone tile where no zone tile of a render exists, and that image's colour, which the
// build step make_tile_images writes. The page draws zone outlines in the same hues from its own
// table (ZONE_LOOK in map_page.js); no flag is ever read back from a colour.
#include <QtGui/qrgb.h>

struct ZoneLook {
  const char* tileImage;  // file name in the program folder
  QRgb tint;              // every pixel of that image
};

namespace ZoneLooks {

inline constexpr ZoneLook kAlerted{"Red.png", qRgba(255, 0, 0, 18)};
inline constexpr ZoneLook kNonAlert{"Grn.png", qRgba(0, 200, 0, 18)};
inline constexpr ZoneLook kAll[] = {kAlerted, kNonAlert};

constexpr const ZoneLook& Of(bool alerted) { return alerted ? kAlerted : kNonAlert; }

}  // namespace ZoneLooks
