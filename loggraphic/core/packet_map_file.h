#pragma once
// A unit's packet map, as the data server keeps it in <DataPath>/Log_<unit ID>/Log:
// exactly kPacketMapSize bytes, byte i the disposition of packet number i
// (0 / 1 full on pass 0 / 1, 254 partial, 255 not received).
// The log viewer only reads it: the file is opened read-only and never created or changed.
#include <QByteArray>
#include <QString>

inline constexpr int kPacketMapSize = 16384;
inline constexpr char kDispositionUnset = char(255);

struct PacketMapRead {
  enum class Status { Read, Missing, WrongLength, Unreadable };
  Status status = Status::Missing;
  qint64 fileLength = -1;   // -1 when the file could not be opened
  QByteArray dispositions;  // always kPacketMapSize bytes; all "Unset" unless Status::Read
};

// Anything but a readable file of exactly kPacketMapSize bytes reads as all "Unset".
PacketMapRead ReadPacketMap(const QString& path);

QString PacketMapPath(const QString& dataPath, const QString& unitId);
QString PacketMapFolder(const QString& dataPath, const QString& unitId);
