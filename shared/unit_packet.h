#pragma once
// UnitPacket: what a mobile unit sends, one UDP datagram (offsets 0-based, big-endian):
//   0  6  HashHeader (short form) over bytes 6..end; bytes 4-5 are PacketSize = 13 + 14 * n
//   6  6  UnitID: 12 hex digits, two a byte
//  12  4  IDHash of the unit
//  16  2  PacketWord: bit 15 Partial, bits 0-14 PacketNo
//  18  1  PassByte
//  19 14n DPRecords, oldest first
//
// AckReply: HashHeader (short form) over the payload, then the payload:
//   long form:  1, count (0-5), AckList (3 bytes an entry: PacketWord + PassByte), SSIDList
//   short form: 0, AckList
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "dp_record.h"
#include "hash_code.h"

constexpr int kUnitPacketHeaderSize = 19;
constexpr int kMaxPacketSize = 32767;

struct UnitPacketFields {
  QString unitId;  // 12 hex digits
  bool partial = false;
  int packetNo = 0;  // 0..32767
  uint8_t passByte = 0;
  QList<DPRecord> records;
};

// The 6 bytes of a 12-hex-digit unit ID (either case); empty when it is not 12 hex digits.
QByteArray UnitIdBytes(const QString& unitId);

QByteArray BuildUnitPacket(const UnitPacketFields& fields, const Hash::HashKeys& keys);

struct AckReplyFields {
  bool longForm = true;
  QList<QByteArray> ackList;  // 3-byte entries, newest first
  QByteArray ssidList;        // long form only
};

// Parses and checks an AckReply; nullopt when its hash or layout does not hold.
std::optional<AckReplyFields> ParseAckReply(const QByteArray& datagram, const Hash::HashKeys& keys);
