#pragma once
// What several benchmarks share: the process's memory figures and a deeply nested zone chain.
#include <QByteArray>
#include <QFile>
#include <cstring>

namespace Bench {

// A kB figure of /proc/self/status ("VmHWM", "VmRSS").
inline long StatusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The zone lines (no type line) of one chain of triangles around 0,0, each the only subzone of
// the one before, written straight as the zone file holds them.
inline QByteArray DeepChainZones(int levels) {
  QByteArray bytes;
  bytes.reserve(qsizetype(levels) * 140);
  for (int level = 1; level <= levels; ++level) {
    const double r = 10.0 * (levels - level + 1) / levels;
    bytes += "1," + QByteArray::number(level) + ",\"\",\"Level " + QByteArray::number(level) +
             "\",\"SMTWTFS\",\"0000\",\"0000\"\r\n";
    bytes += "1," + QByteArray::number(-r, 'f', 12) + "," + QByteArray::number(-r, 'f', 12) + "\r\n";
    bytes += "1," + QByteArray::number(r, 'f', 12) + "," + QByteArray::number(-r, 'f', 12) + "\r\n";
    bytes += "0," + QByteArray::number(0.0, 'f', 12) + "," + QByteArray::number(r, 'f', 12) + "\r\n";
  }
  return bytes;
}

}  // namespace Bench
