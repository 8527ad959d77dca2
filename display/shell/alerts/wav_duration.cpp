#include "shell/alerts/wav_duration.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <limits>

std::optional<int> WavDurationMs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray riff = file.read(12);
  if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return std::nullopt;
  quint32 byteRate = 0;
  // Chunks: 4-byte id, 4-byte little-endian size, body padded to an even length.
  for (int guard = 0; guard < 64; ++guard) {
    const QByteArray head = file.read(8);
    if (head.size() < 8) return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
    if (head.startsWith("fmt ")) {
      const QByteArray fmt = file.read(std::min<quint32>(size, 16));
      if (fmt.size() < 12) return std::nullopt;
      byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
      file.seek(file.pos() + (size - fmt.size()) + (size & 1));
    } else if (head.startsWith("data")) {
      if (byteRate == 0) return std::nullopt;
      const quint64 available = static_cast<quint64>(std::max<qint64>(0, file.size() - file.pos()));
      // A damaged header (a byte rate of 1) must not give a duration past what a timer takes.
      const quint64 ms = std::min<quint64>(size, available) * 1000 / byteRate;
      return static_cast<int>(std::min<quint64>(ms, std::numeric_limits<int>::max()));
    } else {
      if (!file.seek(file.pos() + size + (size & 1))) return std::nullopt;
    }
  }
  return std::nullopt;
}
