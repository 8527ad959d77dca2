/*
 * Decides which packet a unit sends next and when it is settled. Start puts a packet in flight,
 * MarkSent counts its sends, and OnReply or RetryOrDrop takes it out again, after which Start may
 * be called for the next. A previewed packet waits in pendingFull_ while its partial is in flight.
 */
#include "unit_session.h"

namespace {
constexpr int kPacketsPerPass = 16384;

QByteArray AckEntry(const UnitPacketFields& fields) {
  QByteArray entry(3, '\0');
  WriteU16(entry.data(), static_cast<uint16_t>((fields.partial ? 0x8000 : 0) | (fields.packetNo & 0x7FFF)));
  entry[2] = static_cast<char>(fields.passByte);
  return entry;
}
}  // namespace

UnitSession::UnitSession(QString unitId, int place, PacketPlan plan, TrackGenerator track, Hash::HashKeys keys)
    : unitId_(std::move(unitId)),
      place_(place),
      plan_(plan),
      track_(std::move(track)),
      keys_(keys),
      packetNo_(plan.firstPacketNo % kPacketsPerPass),
      passByte_(plan.firstPassByte) {}

// pendingFull_ matters between the end of a partial and the start of its full packet, when nothing
// is in flight but the packet is still owed. Without a packet limit this is never true.
bool UnitSession::Done() const {
  return !inFlight_ && !pendingFull_ && plan_.packetCount > 0 && packetsBegun_ >= plan_.packetCount;
}

// Draws the records from the track once, so a preview holds the very records its full packet
// repeats. After number 16383 the next packet is 0 and the PassByte drops by one.
void UnitSession::BuildNextFull() {
  UnitPacketFields fields;
  fields.unitId = unitId_;
  fields.packetNo = packetNo_;
  fields.passByte = passByte_;
  for (int i = 0; i < plan_.recordsPerPacket; ++i) fields.records.append(track_.Next());
  if (++packetNo_ == kPacketsPerPass) {
    packetNo_ = 0;
    --passByte_;
  }
  ++packetsBegun_;
  // A preview must be shorter than the full packet: 12 of 36 qualifies, 36 of 36 goes out as full
  // at once.
  const bool preview = plan_.partialEvery > 0 && packetsBegun_ % plan_.partialEvery == 0 && plan_.partialRecords > 0 &&
                       plan_.partialRecords < fields.records.size();
  if (preview) {
    UnitPacketFields partial = fields;
    partial.partial = true;
    partial.records = fields.records.first(plan_.partialRecords);
    pendingFull_ = std::move(fields);
    inFlight_ = OutgoingPacket{partial, BuildUnitPacket(partial, keys_)};
  } else {
    inFlight_ = OutgoingPacket{fields, BuildUnitPacket(fields, keys_)};
  }
}

const OutgoingPacket* UnitSession::Start() {
  if (inFlight_) return nullptr;
  // Also reached when the partial was dropped unanswered, so the full packet goes out either way.
  // The returned pointer is good only until the packet leaves flight.
  if (pendingFull_) {
    inFlight_ = OutgoingPacket{*pendingFull_, BuildUnitPacket(*pendingFull_, keys_)};
    pendingFull_.reset();
  } else {
    if (plan_.packetCount > 0 && packetsBegun_ >= plan_.packetCount) return nullptr;
    BuildNextFull();
  }
  return &*inFlight_;
}

void UnitSession::MarkSent(int64_t nowMs) {
  if (!inFlight_) return;
  ++inFlight_->sends;
  inFlight_->lastSendMs = nowMs;
}

UnitSession::Reply UnitSession::OnReply(const QByteArray& datagram, bool anyReply) {
  if (!inFlight_) return Reply::Ignored;
  const bool partial = inFlight_->fields.partial;
  if (!anyReply) {
    const auto ack = ParseAckReply(datagram, keys_);
    if (!ack) return Reply::Ignored;
    // Comparing all three bytes also tells equal numbers of different passes apart.
    if (!partial && (ack->ackList.isEmpty() || ack->ackList.first() != AckEntry(inFlight_->fields)))
      return Reply::Ignored;
  }
  inFlight_.reset();
  return partial ? Reply::PartialAnswered : Reply::Acknowledged;
}

bool UnitSession::RetryOrDrop(int maxSends) {
  if (!inFlight_) return false;
  if (inFlight_->sends < maxSends) return true;
  inFlight_.reset();
  return false;
}
