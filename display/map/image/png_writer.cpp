#include "map/image/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace PngWriter {

namespace {

// An image of at most 256 colours as palette indices, one byte a pixel; false for more.
bool ToPalette(const QImage& image, std::vector<uint32_t>& palette, std::vector<uint8_t>& indices) {
  palette.clear();
  indices.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  uint32_t lastColour = 0;
  int lastIndex = -1;
  size_t at = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x, ++at) {
      const uint32_t colour = line[x];
      if (colour != lastColour || lastIndex < 0) {
        lastColour = colour;
        const auto found = std::find(palette.begin(), palette.end(), colour);
        if (found == palette.end()) {
          if (palette.size() == 256) return false;
          palette.push_back(colour);
          lastIndex = static_cast<int>(palette.size()) - 1;
        } else {
          lastIndex = static_cast<int>(found - palette.begin());
        }
      }
      indices[at] = static_cast<uint8_t>(lastIndex);
    }
  }
  return true;
}

QByteArray Write(png_image& png, const void* pixels, png_int_32 stride, const void* colormap) {
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, stride, colormap)) return {};
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, stride, colormap)) {
    png_image_free(&png);
    return {};
  }
  bytes.truncate(static_cast<qsizetype>(size));
  return bytes;
}

}  // namespace

QByteArray Encode(const QImage& source) {
  const QImage image =
      source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return {};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.flags = PNG_IMAGE_FLAG_FAST;
  // QImage's ARGB32 is B, G, R, A in memory on a little-endian machine, A, R, G, B otherwise;
  // a palette entry is one such pixel.
  const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  if (ToPalette(image, palette, indices)) {
    // A quarter of the bytes for zlib: the tiles hold a handful of colours.
    png.format = little ? PNG_FORMAT_BGRA_COLORMAP : PNG_FORMAT_ARGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(palette.size());
    return Write(png, indices.data(), static_cast<png_int_32>(image.width()), palette.data());
  }
  png.format = little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  // The row stride counts components (bytes here), not pixels.
  return Write(png, image.constBits(), static_cast<png_int_32>(image.bytesPerLine()), nullptr);
}

}  // namespace PngWriter
