#pragma once
// One simulated unit's packets: numbering, passes, partial previews, the packet in flight and
// what its acknowledgements say. No sockets here; the simulator moves the bytes.
//
// Numbering: PacketNo counts 0..16383 and starts again at 0 with the next pass; the PassByte of
// pass p is 255 - p (texts show PassByte Xor 255, the pass). With partialEvery = k, every k-th
// packet first goes out as a partial packet holding its first partialRecords records (it is
// answered but never acknowledged), then as the full packet under the same number.
//
// One packet is in flight at a time. A reply acknowledges the full packet in flight when the
// first entry of its AckList is that packet's PacketWord and PassByte (a full packet's own
// entry comes first in its reply; the other entries may be any unit's).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "hash_code.h"
#include "track_generator.h"
#include "unit_packet.h"

struct PacketPlan {
  int recordsPerPacket = 36;
  int partialEvery = 0;  // 0: no partial packets
  int partialRecords = 12;
  int packetCount = 0;  // 0: no limit
  int firstPacketNo = 0;
  uint8_t firstPassByte = 255;
};

struct OutgoingPacket {
  UnitPacketFields fields;
  QByteArray datagram;
  int sends = 0;
  int64_t lastSendMs = 0;
};

class UnitSession {
 public:
  UnitSession(QString unitId, int place, PacketPlan plan, TrackGenerator track, Hash::HashKeys keys);

  const QString& UnitId() const { return unitId_; }
  int Place() const { return place_; }
  bool Done() const;
  bool InFlight() const { return inFlight_.has_value(); }
  const OutgoingPacket& Packet() const { return *inFlight_; }

  // Puts the next packet in flight and returns it; nullopt when the plan is done or a packet
  // is already in flight.
  const OutgoingPacket* Start();
  void MarkSent(int64_t nowMs);

  enum class Reply { Acknowledged, PartialAnswered, Ignored };
  // anyReply: any datagram answers the packet in flight (for an echo peer).
  Reply OnReply(const QByteArray& datagram, bool anyReply);

  // Leaves the packet in flight for another send (true) or drops it after maxSends (false).
  bool RetryOrDrop(int maxSends);

 private:
  void BuildNextFull();

  QString unitId_;
  int place_;
  PacketPlan plan_;
  TrackGenerator track_;
  Hash::HashKeys keys_;
  int packetsBegun_ = 0;
  int packetNo_;
  uint8_t passByte_;
  std::optional<OutgoingPacket> inFlight_;
  std::optional<UnitPacketFields> pendingFull_;  // the full packet that follows a partial preview
};
