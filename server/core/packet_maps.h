#pragma once
// PacketMap: "<data>/Log_<unit ID>/Log", exactly 16384 bytes, byte i for PacketNo i:
//   255 never received, 254 last received as a partial packet,
//   0 or 1 last received in full (bit 0 of its PassByte).
// A map of any other length is rebuilt as "never received" before the mark.
#include <QString>
#include <optional>

#include "file_change.h"

class PacketMaps {
 public:
  static constexpr int kMapSize = 16384;
  static constexpr uint8_t kNeverReceived = 255;
  static constexpr uint8_t kPartial = 254;

  // With the store that writes the maps, a map is checked through it (see DataStore::StatPath).
  explicit PacketMaps(QString dataFolder, class DataStore* store = nullptr);

  // The change that marks the packet; nullopt when packetNo has no byte in the map. Creates
  // the folder "Log_<unit>" when missing; throws RunError when it cannot.
  std::optional<FileChange> Mark(const QString& unitId, int packetNo, bool partial, uint8_t passByte);

  static QString RelPath(const QString& unitId) { return QStringLiteral("Log_") + unitId + QStringLiteral("/Log"); }

 private:
  QString dataFolder_;
  DataStore* store_;
};
