/*
 * Turns disposition bytes into colours through a table built on first use, and turns a colour read
 * back from the picture into its text.
 */
#include "disposition_colors.h"

namespace DispositionColors {

const std::array<QRgb, 256>& Table() {
  static const std::array<QRgb, 256> table = [] {
    std::array<QRgb, 256> colors;
    // Filling first gives bytes 2 to 253 the background colour, so they read back as an empty
    // text.
    colors.fill(kBackground);
    colors[0] = kFullPass0;
    colors[1] = kFullPass1;
    colors[254] = kPartial;
    colors[255] = kUnset;
    return colors;
  }();
  return table;
}

QString TextOf(QRgb color) {
  // Alpha is masked off on both sides, so only red, green and blue decide.
  switch (color & RGB_MASK) {
    case kBackground& RGB_MASK:
      return QString();
    case kUnset& RGB_MASK:
      return QStringLiteral(": Disposition = Unset");
    case kPartial& RGB_MASK:
      return QStringLiteral(": Disposition = Partial");
    case kFullPass1& RGB_MASK:
      return QStringLiteral(": Disposition = Full, Pass 1");
    case kFullPass0& RGB_MASK:
      return QStringLiteral(": Disposition = Full, Pass 0");
    default:
      return QString::fromLatin1(kNoColorText);
  }
}

}  // namespace DispositionColors
