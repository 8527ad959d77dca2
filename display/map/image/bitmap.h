#pragma once
// cBitmap: one image (QImage, 32-bit ARGB) with the last status of its calls. Every failing
// status is recorded and reported to the session object Gdip when one is set; no member throws.
// A member acting on no image answers "Invalid Parameter" (2).
//
// Not built (they need native picture, stream, palette or property objects the display never
// uses): CreateFromHBitmap, CreateFromGraphics, CreateFromClone, CreateFromResource,
// CreateThumbFromImage, Handle, GetDelay, GetPropertyItem values, MakeTransparent, Picture,
// RotateFlip, SelectActiveFrame, SetTransColor, SetPalette, ReadPalette, LockBits, UnlockBits,
// BoundsRect, GuidFromString.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

#include "map/image/gdip.h"

class cBitmap {
 public:
  static constexpr int32_t kPixelFormat32bppARGB = 0x26200A;

  cBitmap();
  ~cBitmap() { Dispose(); }
  cBitmap(const cBitmap&) = delete;
  cBitmap& operator=(const cBitmap&) = delete;

  std::shared_ptr<cGDIP> Gdip;

  // Pixel memory is always the image's own; scan0 other than null is refused.
  int CreateFromScan0(int width, int height, int stride, int32_t pixelFormat, const void* scan0 = nullptr);
  int CreateFromStream(const QByteArray& bytes);
  int LoadFromFile(const QString& path);
  void Dispose();

  int CurErr() const { return lastStatus_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int32_t PixelFormat() const { return pixelFormat_; }
  int FrameCount() const { return frameCount_; }
  bool HasImage() const { return !image_.isNull(); }

  // The index of the encoder listing pattern (any letter case), or -1.
  int ExtensionExists(const QString& pattern) const;
  // The 16-byte identifier of an encoder; empty for an index out of range.
  QByteArray EncoderClsid(int index) const;

  uint32_t GetPixelLong(int x, int y);
  uint32_t GetPixelRaw(int x, int y) { return GetPixelLong(x, y); }
  void SetPixelLong(int x, int y, uint32_t argb);
  // The loop count of an animation; a still image has none (0).
  int GetLoopCount() const { return 0; }

  // compressionLevel: PNG's zlib level 0-9 (-1: the encoder's default); up to kFastPngLevel
  // the fast writer (no row filters) is used. Other encoders ignore it.
  static constexpr int kFastPngLevel = 3;
  int SaveToFile(const QString& path, const QByteArray& clsid, int compressionLevel = -1);
  // Fills bytes with the encoded image; returns the byte count (0 on failure).
  int SaveToStream(QByteArray& bytes, const QByteArray& clsid, int compressionLevel = -1);

  // The image itself, for fast whole-row writes.
  QImage& Image() { return image_; }

 private:
  int SetStatus(int status);
  int TakeImage(QImage image, int failStatus);
  bool Encode(QIODevice& device, const QByteArray& clsid, int compressionLevel);

  QImage image_;
  int lastStatus_ = 0;
  int32_t pixelFormat_ = 0;
  int frameCount_ = 0;
  int width_ = 0;
  int height_ = 0;
  QHash<QString, int> extensionMap_;  // lower-case pattern -> encoder index
};
