/*
 * Loads, creates, reads, changes and saves a single 32-bit ARGB image. The loading and creating
 * calls end in TakeImage, which converts the pixels and sets size and format together; both saving
 * calls check the image and encoder first, then share Encode. Results pass through SetStatus, so
 * CurErr tells how the latest status-setting call went.
 */
#include "map/image/bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include "map/image/image_encoders.h"
#include "map/image/png_writer.h"

namespace {

// A PNG compression level as Qt's writer takes it: quality q gives zlib level (100 - q) * 9 / 91.
int PngQualityOfLevel(int level) { return level < 0 ? -1 : 100 - (level * 91 + 8) / 9; }

}  // namespace

cBitmap::cBitmap() {
  const auto& encoders = ImageEncoders();
  // From the last encoder to the first, so the first one listing a pattern keeps it.
  for (int i = static_cast<int>(encoders.size()) - 1; i >= 0; --i)
    for (const QString& pattern : encoders[i].patterns) extensionMap_.insert(pattern.trimmed().toLower(), i);
}

int cBitmap::SetStatus(int status) {
  lastStatus_ = status;
  if (status != GdipStatus::Ok && Gdip) Gdip->Error(status, QStringLiteral("cBitmap"));
  return status;
}

// A null image returns before any member changes, so a failed load leaves the previous image, its
// size and its format in place.
int cBitmap::TakeImage(QImage image, int failStatus) {
  if (image.isNull()) return SetStatus(failStatus);
  image_ = image.convertToFormat(QImage::Format_ARGB32);
  pixelFormat_ = kPixelFormat32bppARGB;
  width_ = image_.width();
  height_ = image_.height();
  return SetStatus(GdipStatus::Ok);
}

int cBitmap::CreateFromScan0(int width, int height, int stride, int32_t pixelFormat, const void* scan0) {
  // A stride of 0 is accepted; otherwise it must hold a row of 4-byte pixels, so width 10 needs at
  // least 40. It is only checked, since QImage picks its own row length.
  if (width <= 0 || height <= 0 || pixelFormat != kPixelFormat32bppARGB || scan0 || (stride != 0 && stride < width * 4))
    return SetStatus(GdipStatus::InvalidParameter);
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return SetStatus(GdipStatus::OutOfMemory);
  // A new QImage holds uninitialised memory; zero makes every pixel fully transparent.
  image.fill(0);
  return TakeImage(std::move(image), GdipStatus::OutOfMemory);
}

int cBitmap::CreateFromStream(const QByteArray& bytes) {
  return TakeImage(QImage::fromData(bytes), GdipStatus::UnknownImageFormat);
}

int cBitmap::LoadFromFile(const QString& path) {
  if (!QFile::exists(path)) return SetStatus(GdipStatus::FileNotFound);
  return TakeImage(QImage(path), GdipStatus::UnknownImageFormat);
}

void cBitmap::Dispose() {
  image_ = QImage();
  width_ = height_ = 0;
}

int cBitmap::ExtensionExists(const QString& pattern) const {
  return extensionMap_.value(pattern.trimmed().toLower(), -1);
}

QByteArray cBitmap::EncoderClsid(int index) const {
  const auto& encoders = ImageEncoders();
  if (index < 0 || index >= static_cast<int>(encoders.size())) return {};
  return encoders[index].clsid;
}

// Outside the image this returns 0, which is also a valid transparent pixel; only CurErr tells the
// two apart.
uint32_t cBitmap::GetPixelLong(int x, int y) {
  if (!image_.valid(x, y)) {
    SetStatus(GdipStatus::InvalidParameter);
    return 0;
  }
  SetStatus(GdipStatus::Ok);
  return reinterpret_cast<const uint32_t*>(image_.constScanLine(y))[x];
}

void cBitmap::SetPixelLong(int x, int y, uint32_t argb) {
  if (!image_.valid(x, y)) {
    SetStatus(GdipStatus::InvalidParameter);
    return;
  }
  // The non-const scanLine detaches first, so a QImage copy sharing these pixels keeps its old
  // ones.
  reinterpret_cast<uint32_t*>(image_.scanLine(y))[x] = argb;
  lastStatus_ = GdipStatus::Ok;
}

bool cBitmap::Encode(QIODevice& device, const QByteArray& clsid, int compressionLevel) {
  const ImageEncoder* encoder = EncoderOfClsid(clsid);
  if (!encoder) return false;
  if (encoder->format == "png" && compressionLevel >= 0 && compressionLevel <= kFastPngLevel) {
    const QByteArray png = PngWriter::Encode(image_);
    return !png.isEmpty() && device.write(png) == png.size();
  }
  QImageWriter writer(&device, encoder->format);
  // Level 6 becomes quality 39, which Qt turns back into 61 * 9 / 91 = 6; -1 stays -1, the
  // default.
  if (encoder->format == "png") writer.setQuality(PngQualityOfLevel(compressionLevel));
  return writer.write(image_);
}

int cBitmap::SaveToFile(const QString& path, const QByteArray& clsid, int compressionLevel) {
  // Checked before opening, because WriteOnly truncates a file already at that path.
  if (image_.isNull() || !EncoderOfClsid(clsid)) return SetStatus(GdipStatus::InvalidParameter);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return SetStatus(GdipStatus::Win32Error);
  if (!Encode(file, clsid, compressionLevel) || !file.flush()) {
    file.remove();  // never leave a torn image behind
    return SetStatus(GdipStatus::Win32Error);
  }
  return SetStatus(GdipStatus::Ok);
}

int cBitmap::SaveToStream(QByteArray& bytes, const QByteArray& clsid, int compressionLevel) {
  bytes.clear();
  // The comma records the status yet returns 0, since callers get a byte count here, not a status.
  if (image_.isNull() || !EncoderOfClsid(clsid)) return SetStatus(GdipStatus::InvalidParameter), 0;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!Encode(buffer, clsid, compressionLevel)) {
    bytes.clear();
    return SetStatus(GdipStatus::GenericError), 0;
  }
  SetStatus(GdipStatus::Ok);
  return static_cast<int>(bytes.size());
}
