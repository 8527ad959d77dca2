#pragma once
// A WAV file of 16-bit PCM samples, one channel.
#include <QByteArray>
#include <QVector>
#include <cstdint>

namespace WavFile {

constexpr int kHeaderSize = 44;

QByteArray Encode(const QVector<int16_t>& samples, int sampleRate);

}  // namespace WavFile
