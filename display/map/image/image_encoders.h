#pragma once
// The image encoders the classes can save with: one per format Qt can write, in a fixed order,
// each with a stable 16-byte identifier and its file-name patterns ("*.PNG").
#include <QByteArray>
#include <QStringList>
#include <vector>

struct ImageEncoder {
  QByteArray format;     // Qt's format name, "png"
  QByteArray clsid;      // 16 bytes, the same for a format in every run
  QStringList patterns;  // "*.PNG" and the format's other suffixes
};

// Built once per process; safe to read from any thread.
const std::vector<ImageEncoder>& ImageEncoders();
// The encoder of an identifier, or nullptr.
const ImageEncoder* EncoderOfClsid(const QByteArray& clsid);
