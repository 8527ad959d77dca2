/*
 * Reads a unit's packet map in full or not at all, and builds the paths where it lies.
 */
#include "packet_map_file.h"

#include <QFile>

PacketMapRead ReadPacketMap(const QString& path) {
  PacketMapRead result;
  // Set before any check, so each early return still carries a full-length map and a caller can
  // draw it without looking at the status.
  result.dispositions = QByteArray(kPacketMapSize, kDispositionUnset);

  QFile file(path);
  // Leaves the status at Missing and the length at -1.
  if (!file.exists()) return result;
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = PacketMapRead::Status::Unreadable;
    return result;
  }
  // Stored before the comparison, so WrongLength also reports the actual size.
  result.fileLength = file.size();
  if (result.fileLength != kPacketMapSize) {
    result.status = PacketMapRead::Status::WrongLength;
    return result;
  }
  // The server may cut or rewrite the file while we read: take it only when every byte came.
  QByteArray bytes = file.read(kPacketMapSize);
  if (bytes.size() != kPacketMapSize) {
    result.status = PacketMapRead::Status::Unreadable;
    return result;
  }
  result.dispositions = bytes;
  result.status = PacketMapRead::Status::Read;
  return result;
}

QString PacketMapFolder(const QString& dataPath, const QString& unitId) { return dataPath + "/Log_" + unitId; }

QString PacketMapPath(const QString& dataPath, const QString& unitId) {
  return PacketMapFolder(dataPath, unitId) + "/Log";
}
