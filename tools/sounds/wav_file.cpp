#include "wav_file.h"

namespace WavFile {
namespace {

// WAV numbers are little-endian.
void PutU32(QByteArray& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(char((value >> shift) & 0xFF));
}

void PutU16(QByteArray& out, uint16_t value) {
  out.append(char(value & 0xFF));
  out.append(char(value >> 8));
}

}  // namespace

QByteArray Encode(const QVector<int16_t>& samples, int sampleRate) {
  const uint32_t dataBytes = uint32_t(samples.size()) * 2;
  QByteArray out;
  out.reserve(kHeaderSize + int(dataBytes));
  out.append("RIFF");
  PutU32(out, 36 + dataBytes);
  out.append("WAVEfmt ");
  PutU32(out, 16);                    // size of the format chunk
  PutU16(out, 1);                     // PCM
  PutU16(out, 1);                     // one channel
  PutU32(out, uint32_t(sampleRate));  // samples a second
  PutU32(out, uint32_t(sampleRate) * 2);
  PutU16(out, 2);  // bytes a sample frame
  PutU16(out, 16);
  out.append("data");
  PutU32(out, dataBytes);
  for (int16_t sample : samples) PutU16(out, uint16_t(sample));
  return out;
}

}  // namespace WavFile
