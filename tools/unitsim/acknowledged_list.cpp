/*
 * Stores acknowledged packets as text and reads them back. Read refuses the whole file at the
 * first line whose fields do not add up, so a caller never gets a partial list.
 */
#include "acknowledged_list.h"

#include <QFile>
#include <QSaveFile>

namespace AcknowledgedList {

bool Write(const QString& path, const QList<AcknowledgedPacket>& packets) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const AcknowledgedPacket& packet : packets) {
    QByteArray records;
    for (const DPRecord& record : packet.records) records += record.Bytes();
    file.write(packet.unitId.toLatin1() + ' ' + QByteArray::number(packet.packetNo) + ' ' +
               QByteArray::number(packet.passByte) + ' ' + QByteArray::number(packet.records.size()) + ' ' +
               records.toHex().toUpper() + '\n');
  }
  // QSaveFile remembers a failed write: commit then returns false and a file already at the path
  // stays as it was.
  return file.commit();
}

std::optional<QList<AcknowledgedPacket>> Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QList<AcknowledgedPacket> packets;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The LF after the last packet leaves an empty piece at the end of the split.
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split(' ');
    // A packet without records still has five fields, since its line ends in a blank and the split
    // keeps the empty last one.
    if (fields.size() != 5) return std::nullopt;
    const QByteArray records = QByteArray::fromHex(fields[4]);
    const int count = fields[3].toInt();
    if (records.size() != count * kRecordSize) return std::nullopt;
    AcknowledgedPacket packet{
        QString::fromLatin1(fields[0]), fields[1].toInt(), static_cast<uint8_t>(fields[2].toInt()), {}};
    for (int i = 0; i < count; ++i) packet.records.append(DPRecord::Read(records, i * kRecordSize));
    packets.append(packet);
  }
  return packets;
}

}  // namespace AcknowledgedList
