#pragma once
// Fast PNG writing of 32-bit ARGB images through libpng's simplified interface with its fast
// settings (no row filters, low zlib level), as palette indices when there are at most 256 colours: tiles are mostly
// transparent runs, so filtering and strong compression cost far more time than they save bytes.
#include <QByteArray>
#include <QImage>

namespace PngWriter {

// The PNG bytes of image; empty on failure.
QByteArray Encode(const QImage& image);

}  // namespace PngWriter
