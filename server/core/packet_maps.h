#pragma once
// PacketMap: "<data>/Log_<unit ID>/Log", exactly 16384 bytes, byte i for PacketNo i:
//   255 never received, 254 last received as a partial packet,
//   0 or 1 last received in full (bit 0 of its PassByte).
// A map of any other length is rebuilt as "never received" before the mark.
#include <QSet>
#include <QString>
#include <optional>

#include "file_change.h"

class PacketMaps {
 public:
  static constexpr int kMapSize = 16384;
  static constexpr uint8_t kNeverReceived = 255;
  static constexpr uint8_t kPartial = 254;

  // With the store that writes the maps, a map is checked through it (see DataStore::Stat).
  explicit PacketMaps(QString dataFolder, class DataStore* store = nullptr);

  // Starts a batch of packets whose changes go to the store together.
  void BeginBatch() { rebuilt_.clear(); }
  // The change that marks the packet; nullopt when packetNo has no byte in the map. Creates
  // the folder "Log_<unit>" when missing; throws RunError when it cannot. A map rebuilt by an
  // earlier packet of the batch is marked in place: its rebuild goes to the store first.
  std::optional<FileChange> Mark(const QString& unitId, int packetNo, bool partial, uint8_t passByte);

  static QString RelPath(const QString& unitId) { return QStringLiteral("Log_") + unitId + QStringLiteral("/Log"); }

 private:
  QString dataFolder_;
  DataStore* store_;
  QSet<QString> rebuilt_;  // maps rebuilt by this batch
};
