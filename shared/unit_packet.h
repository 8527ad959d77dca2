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
// AckList: the entries of the last five full packets, newest first.
//
// The one model of both: the unit's side builds packets and reads acknowledgements, the
// server's side reads packets and builds acknowledgements.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "dp_record.h"
#include "hash_code.h"

constexpr int kUnitPacketHeaderSize = 19;
constexpr int kMaxPacketSize = 32767;
constexpr int kAckEntrySize = 3;
constexpr int kMaxAckEntries = 5;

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

// The header of a datagram as it came, nothing checked yet: what the server's checks read.
struct UnitPacketHeader {
  int packetSize = 0;      // the header's length field: bytes after the HashHeader
  QByteArray unitIdBytes;  // 6 bytes
  QByteArray idHash;       // 4 bytes
  bool partial = false;
  int packetNo = 0;
  uint8_t passByte = 0;

  // The whole records PacketSize counts; bytes of a last, incomplete one are not read.
  int RecordCount() const { return (packetSize - 13) / kRecordSize; }
};

// nullopt when the datagram is shorter than the header.
std::optional<UnitPacketHeader> ReadUnitPacketHeader(QByteArrayView datagram);

// Where record i (from 0) of a packet starts.
constexpr qsizetype UnitRecordOffset(int i) { return kUnitPacketHeaderSize + qsizetype(i) * kRecordSize; }

// Clears the ReceivedMark of record i in place: the contact point reached the server.
void ClearReceivedMark(QByteArray& datagram, int i);

// A whole packet: nullopt when its hash, its length or PacketSize does not hold.
std::optional<UnitPacketFields> ParseUnitPacket(QByteArrayView datagram, const Hash::HashKeys& keys);

// Puts a full packet's entry (its PacketWord and PassByte) in front of ackList and keeps the
// kMaxAckEntries newest.
void PushAckEntry(QByteArray& ackList, QByteArrayView datagram);

struct AckReplyFields {
  bool longForm = true;
  QList<QByteArray> ackList;  // 3-byte entries, newest first
  QByteArray ssidList;        // long form only
};

// The framed AckReply; ackList holds its entries back to back, newest first.
QByteArray BuildAckReply(bool longForm, QByteArrayView ackList, QByteArrayView ssidList, const Hash::HashKeys& keys);

// Parses and checks an AckReply; nullopt when its hash or layout does not hold.
std::optional<AckReplyFields> ParseAckReply(const QByteArray& datagram, const Hash::HashKeys& keys);
