/*
 * Builds the encoder list once, on first use, from the formats Qt can write, and finds entries by
 * identifier.
 */
#include "map/image/image_encoders.h"

#include <QImageWriter>
#include <QUuid>

namespace {

// A name-based identifier: the same format gives the same 16 bytes in every run.
QByteArray StableClsid(const QByteArray& format) {
  // Changing this value changes every identifier, so ones kept from earlier would no longer match.
  static const QUuid kNamespace(QStringLiteral("{3b1f6d3e-52a4-4c5e-9d8a-7f1e2c0b9a41}"));
  return QUuid::createUuidV5(kNamespace, format).toRfc4122();
}

}  // namespace

const std::vector<ImageEncoder>& ImageEncoders() {
  static const std::vector<ImageEncoder> encoders = [] {
    std::vector<ImageEncoder> list;
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
      QStringList patterns{"*." + QString::fromLatin1(format).toUpper()};
      if (format == "jpeg")
        patterns << "*.JPG"
                 << "*.JPE";
      if (format == "tiff") patterns << "*.TIF";
      list.push_back({format, StableClsid(format), patterns});
    }
    return list;
  }();
  return encoders;
}

// The pointer stays valid for the rest of the run, as the static list is never changed after it is
// built.
const ImageEncoder* EncoderOfClsid(const QByteArray& clsid) {
  for (const ImageEncoder& e : ImageEncoders())
    if (e.clsid == clsid) return &e;
  return nullptr;
}
